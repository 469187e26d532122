// The enemies' projectiles: what a hit does to each kind of object, the fireball's fade
// through its last second, and that enemy fire never meets enemies or itself.
#include "enemies/enemy_bullet.h"

#include "enemies_fixture.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"

namespace lf::testing {
namespace {

// Tries both kinds of enemy shot in two ways. The hit table hands a collision straight to the
// shot's handler, without physics, and reads the damage, effect and sound; the other tests run
// frames to watch flight, fade and real contacts. A shot comes from the pool and is launched by
// EnableBullet, which takes its heading and lifetime as they stand at that moment. A test that
// changes either one afterwards must therefore send the message again.
class EnemyShotTest : public EnemiesFixture {
 protected:
  // Position and rotation are set before EnableBullet because the launch turns the current
  // rotation into a velocity.
  GameObject& Shot(const char* templateName, Vec2 at, float rotation) {
    GameObject* o = pool->Instantiate(templateName);
    o->SetPosition(at);
    o->SetRotation(rotation);
    Send(o, "EnableBullet", {}, Receiver::Required);
    return *o;
  }
  // Without a DamageCounter the object has nothing to answer a hit with, which stands for scenery
  // that ignores damage.
  GameObject& Target(const char* tag, bool answers) {
    GameObject& o = scene().CreateObject(std::string("Target") + tag);
    o.SetTag(tag);
    if (answers) counter = &o.Add<DamageCounter>();
    return o;
  }
  // Works for either shot: the component it lacks comes back null and is skipped. Calling the
  // handler directly also bypasses the layer rules, so a hit on an enemy can be tried although
  // real shots pass enemies by.
  void Hit(GameObject& shot, GameObject& target) {
    Collision c;
    c.other = &target;
    if (auto* b = shot.Get<EnemyBullet>()) b->OnCollisionEnter(c);
    if (auto* f = shot.Get<FireballBullet>()) f->OnCollisionEnter(c);
  }
  // Set by Target only for an object that answers. It is still null in the deaf case, so it must
  // not be read there.
  DamageCounter* counter = nullptr;
};

struct HitCase {
  const char* name;
  const char* shot;
  const char* tag;
  bool answers;
  int expected;  // damage the target takes
};

class EnemyShotHits : public EnemyShotTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(EnemyShotHits, EveryHitBurstsAndEndsTheFlightWhateverItDealt) {
  const HitCase& c = GetParam();
  GameObject& shot = Shot(c.shot, Vec2(3, 4), 0);
  GameObject& target = Target(c.tag, c.answers);
  Hit(shot, target);
  if (c.answers) {
    EXPECT_EQ(counter->total, c.expected);
  }
  EXPECT_FALSE(shot.activeSelf());
  EXPECT_EQ(ActiveCopies("ShotHit"), 1u);
  ASSERT_EQ(Sounds("Impact"), 1u);
  // The target is never placed, so 3 and 4 in the trace can only be the shot's own position.
  EXPECT_NE(Events("sound")[0].find("\"x\":3,\"y\":4"), std::string::npos) << Events("sound")[0];
}

// The 0 of BulletOnDeafObject is never compared, as there is no counter to read; that row only
// proves that the shot still bursts and ends. The zeros in the fireball rows are compared.
INSTANTIATE_TEST_SUITE_P(Targets, EnemyShotHits,
                         ::testing::Values(HitCase{"BulletOnPlayer", "EnemyBullet", "Player", true, 15},
                                           HitCase{"BulletOnSplitter", "EnemyBullet", "Tower", true, 15},
                                           HitCase{"BulletOnWall", "EnemyBullet", "Wall", true, 15},
                                           HitCase{"BulletOnEnemy", "EnemyBullet", "Enemy", true, 15},
                                           HitCase{"BulletOnDeafObject", "EnemyBullet", "Wall", false, 0},
                                           HitCase{"FireballOnPlayer", "Fireball", "Player", true, 0},
                                           HitCase{"FireballOnSplitter", "Fireball", "Tower", true, 0},
                                           HitCase{"FireballOnWall", "Fireball", "Wall", true, 1},
                                           HitCase{"FireballOnEnemy", "Fireball", "Enemy", true, 1},
                                           HitCase{"FireballOnTurret", "Fireball", "Turret", true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemyShotTest, BothFlyAlongTheirDownwardAxisFromFirstRunAndFromEveryRelaunch) {
  for (const char* name : {"EnemyBullet", "Fireball"}) {
    // The downward axis (0, -1) turned by 90 degrees becomes (1, 0), and turned by 180 degrees
    // becomes (0, 1).
    GameObject& shot = Shot(name, Vec2(0, 10), 90);  // facing +x
    Frame();
    const Rigidbody* rb = shot.Get<Rigidbody>();
    const float speed = name[0] == 'E' ? shot.Get<EnemyBullet>()->moveSpeed : shot.Get<FireballBullet>()->moveSpeed;
    EXPECT_NEAR(rb->velocity().x, speed, 1e-4f) << name;
    EXPECT_NEAR(rb->velocity().y, 0, 1e-4f) << name;
    shot.SetRotation(180);  // facing +y
    Send(&shot, "EnableBullet", {}, Receiver::Required);
    // No frame runs between the message and this check, so a relaunch has to set the velocity
    // itself.
    EXPECT_NEAR(rb->velocity().y, speed, 1e-4f) << name;
  }
}

struct FadeCase {
  float lifeLeft;
  float fraction;  // of the way from white to the dim colour
};

TEST(FireballFade, WhiteUntilTheLastSecondThenASmoothstepToTheDimColour) {
  const Color dim = FireballBullet::kDimColor;
  // The fraction is 3t² - 2t³ with t = 1 - lifeLeft. With 0.75 s left, t = 0.25 gives 0.1875 -
  // 0.03125 = 0.15625, which is 1 - 0.84375. Outside the last second t is held to 0 or 1, so 3 s
  // left is white and -1 is fully dim.
  const FadeCase cases[] = {{3, 0}, {1, 0}, {0.75f, 1 - 0.84375f}, {0.5f, 0.5f}, {0.25f, 0.84375f}, {0, 1}, {-1, 1}};
  for (const FadeCase& c : cases)
    EXPECT_EQ(FireballBullet::FadeColor(c.lifeLeft), Color::Lerp(Color::White(), dim, c.fraction)) << c.lifeLeft;
}

TEST_F(EnemyShotTest, AFireballOfThreeSecondsIsWhiteForTwoThenFadesAndGoesOut) {
  GameObject& ball = Shot("Fireball", Vec2(0, 10), 0);
  FireballBullet* f = ball.Get<FireballBullet>();
  f->lifeTime = 3;
  // Shot has already launched the ball with its template lifetime, so the new 3 s count only after
  // a second launch.
  Send(&ball, "EnableBullet", {}, Receiver::Required);
  const SpriteRenderer* sr = f->sr.Get();
  ASSERT_NE(sr, nullptr);
  // 1.1 s are left here, just short of the fade. The next run brings the total to 2.5 s, halfway
  // through it, and the last one to 3.05 s, past the end.
  RunSeconds(1.9f);
  EXPECT_EQ(sr->color, Color::White());
  RunSeconds(0.6f);  // about half a second into the last one
  EXPECT_TRUE(ball.activeSelf());
  EXPECT_EQ(sr->color, FireballBullet::FadeColor(f->currentLifeTime));
  EXPECT_LT(sr->color.a, 0.9f);
  RunSeconds(0.55f);
  EXPECT_FALSE(ball.activeSelf());
}

TEST_F(EnemyShotTest, AShortFireballStartsHalfFadedAndAZeroOneGoesOutAtOnce) {
  GameObject& half = Shot("Fireball", Vec2(0, 10), 0);
  half.Get<FireballBullet>()->lifeTime = 0.5f;
  Send(&half, "EnableBullet", {}, Receiver::Required);
  Frame();
  // One frame has used up dt of the half second, and the fade follows the time left, not the share
  // of life spent: a short life begins partway through it.
  EXPECT_EQ(half.Get<SpriteRenderer>()->color, FireballBullet::FadeColor(0.5f - dt));
  RunSeconds(0.5f);
  EXPECT_FALSE(half.activeSelf());

  GameObject& none = Shot("Fireball", Vec2(5, 10), 0);
  none.Get<FireballBullet>()->lifeTime = 0;
  Send(&none, "EnableBullet", {}, Receiver::Required);
  // Even with no life at all the ball is put out by a frame, so one has to run before the check.
  Frame();
  EXPECT_FALSE(none.activeSelf());
}

TEST_F(EnemyShotTest, ARelaunchedFireballIsWhiteAgainWithItsFullLife) {
  GameObject& ball = Shot("Fireball", Vec2(0, 10), 0);
  FireballBullet* f = ball.Get<FireballBullet>();
  RunSeconds(f->lifeTime - 0.5f);
  EXPECT_NE(f->sr.Get()->color, Color::White());
  Send(&ball, "EnableBullet", {}, Receiver::Required);
  EXPECT_EQ(f->sr.Get()->color, Color::White());
  EXPECT_EQ(f->currentLifeTime, f->lifeTime);
  // Exact equality holds because the clock does not move between the message and this line.
  EXPECT_EQ(f->startTime, Time::time());
}

TEST_F(EnemyShotTest, EnemyFireMeetsThePlayerAndWallsButNeitherEnemiesNorItself) {
  const int shot = PhysicsLayers::IndexOf("EnemyShot");
  EXPECT_TRUE(PhysicsLayers::Collides(shot, PhysicsLayers::IndexOf("Player")));
  EXPECT_TRUE(PhysicsLayers::Collides(shot, PhysicsLayers::IndexOf("Wall")));
  EXPECT_FALSE(PhysicsLayers::Collides(shot, PhysicsLayers::IndexOf("Enemy")));
  EXPECT_FALSE(PhysicsLayers::Collides(shot, shot));
}

// Two bullets fired through each other and past an enemy body reach the wall behind.
TEST_F(EnemyShotTest, BulletsCrossEachOtherAndPassAnEnemyToReachTheWall) {
  GameObject& wall = scene().CreateObject("Wall");
  wall.SetLayer(PhysicsLayers::IndexOf("Wall"));
  wall.SetPosition(Vec2(0, 20));
  BoxColliderDef box;
  box.size = Vec2(20, 1);
  wall.Add<BoxCollider>(box);
  DamageCounter& wallHits = wall.Add<DamageCounter>();
  GameObject& enemy = scene().CreateObject("Enemy");
  enemy.SetLayer(PhysicsLayers::IndexOf("Enemy"));
  enemy.SetPosition(Vec2(0, 15));
  enemy.Add<Rigidbody>();
  enemy.Add<CircleCollider>();
  DamageCounter& enemyHits = enemy.Add<DamageCounter>();
  // Both bullets climb at 45 degrees and reach (0, 15) together, on top of the enemy and of each
  // other. They meet the wall's lower edge, y = 19.5, at x = 4.5 and -4.5, well inside its half
  // width of 10.
  Shot("EnemyBullet", Vec2(-3, 12), 135);  // up and to the right, across x = 0 at y = 15
  Shot("EnemyBullet", Vec2(3, 12), -135);  // up and to the left
  RunSeconds(2);
  EXPECT_EQ(enemyHits.hits, 0);
  // Two hits of 15. A bullet stopped by the other one or by the enemy would leave 15 or less.
  EXPECT_EQ(wallHits.total, 30);
}

}  // namespace
}  // namespace lf::testing
