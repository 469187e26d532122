// Turrets as the game builds them: the demon turret's facing and first shot, what a hit
// on a turret pays, the flame emitters' switch and burn, and the arc of the aiming heads.
#include "enemies/turrets.h"

#include <cmath>

#include "enemies_fixture.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particles.h"

namespace lf::testing {
namespace {

// Timing tests here step whole frames until something happens or game time reaches 10, so a turret
// that never fires fails the bounds below instead of hanging the run.
class TurretTest : public EnemiesFixture {
 protected:
  /// A placed turret item: the root on the cell's corner, the turret in its centre.
  GameObject& Place(const char* templateName, Vec2 corner) {
    // Root and turret share the template's name. Callers move the root but get back the child,
    // which sits half a unit in on both axes: a corner at (2, 3) puts the turret at (2.5, 3.5).
    // The child must exist, because the result of the lookup is dereferenced unchecked.
    GameObject* root = scene().Instantiate(templateName);
    root->SetPosition(corner);
    return *root->FindChild(templateName);
  }
  size_t LiveBullets() { return ActiveCopies("EnemyBullet"); }
};

TEST_F(TurretTest, TheDemonTurretFacesThePlayerExactlyEveryFrame) {
  GameObject& turret = Place("DemonTurret", Vec2(-0.5f, -0.5f));  // the turret at the origin
  // An unrotated turret points down, which is why 90 is added: a player at (0, -8) gives -90 + 90
  // = 0, and one at (5, 5) gives 45 + 90 = 135.
  const Vec2 spots[] = {{0, -8}, {5, 5}, {-3, 7}, {-6, -1}, {0.001f, 9}};
  for (Vec2 at : spots) {
    MovePlayer(at);
    Frame();
    const Vec2 d = at - turret.position2();
    // The comparison is exact, so the constant and the order of the operations matter. An
    // equivalent formula could differ in the last bit and fail.
    EXPECT_EQ(turret.rotation(), std::atan2(d.y, d.x) * 57.29578f + 90) << at.x << "," << at.y;
  }
}

TEST_F(TurretTest, NeverSentGoItFiresFirstAfterThreeSecondsFromItsFirePointStraightAtThePlayer) {
  // The turret's centre is (0.5, 0.5), level with the player, so a straight shot has no vertical
  // speed.
  MovePlayer(Vec2(6.5f, 0.5f));  // due east of the turret
  GameObject& turret = Place("DemonTurret", Vec2(0, 0));
  while (LiveBullets() == 0 && Time::time() < 10) Frame();
  // The bounds are on absolute game time. The shot belongs to the first frame later than 3 s, and
  // the extra half frame above leaves room for rounding in the summed frame times.
  EXPECT_GT(Time::time(), 3.0f);
  EXPECT_LE(Time::time(), 3.0f + dt * 1.5f);
  EXPECT_EQ(Sounds("TurretShoot"), 1u);
  EXPECT_TRUE(turret.FindChild("MuzzleFlash")->activeSelf());
  GameObject* bullet = nullptr;
  // A fired bullet is a root of the scene, not a child of the turret. Inactive copies carry the
  // same name, hence the test for active ones.
  for (GameObject* o : scene().Roots())
    if (o->name() == "EnemyBullet" && o->activeInHierarchy()) bullet = o;
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(bullet->rotation(), turret.rotation());
  const Vec2 v = bullet->Get<Rigidbody>()->velocity();
  EXPECT_NEAR(v.y, 0, 1e-4f);
  EXPECT_GT(v.x, 0);
  EXPECT_LT((bullet->position2() - turret.FindChild("FirePoint")->position2()).Length(), 1e-4f);
  // The next one three seconds on.
  const float first = Time::time();
  while (LiveBullets() < 2 && Sounds("TurretShoot") < 2 && Time::time() < 10) Frame();
  // The loop above also watches the sound count because the first bullet may be gone before the
  // second is fired, in which case two would never be live at once.
  EXPECT_GT(Time::time(), first + 3);
  EXPECT_LE(Time::time(), first + 3 + dt * 1.5f);
}

TEST_F(TurretTest, AfterGoTheFirstShotComesThreeToSixSecondsLater) {
  GameObject& turret = Place("DemonTurret", Vec2(0, 0));
  // Five seconds covers the unprompted shot just after 3 s, so Go meets a turret that already has
  // a shot time to replace.
  RunSeconds(5);
  const size_t before = Sounds("TurretShoot");
  const float go = Time::time();
  Send(&turret, "Go");
  // Go puts the last shot up to 3 s into the future, and the usual 3 s gap counts from there. With
  // a wait of 1.2 s the shot comes just after go + 4.2.
  const float wait = turret.Get<DemonTurretController>()->timeOfLastShot - go;
  EXPECT_GE(wait, 0.0f);
  EXPECT_LE(wait, 3.0f);
  EXPECT_FALSE(turret.FindChild("MuzzleFlash")->activeSelf());
  while (Sounds("TurretShoot") == before && Time::time() < go + 10) Frame();
  EXPECT_GT(Time::time(), go + wait + 3);
  EXPECT_LE(Time::time(), go + wait + 3 + dt * 1.5f);
}

TEST_F(TurretTest, ItsOwnBulletLeavesItUnhurtAndReachesThePlayer) {
  GameObject& vehicle = player->gameObject();
  vehicle.SetLayer(PhysicsLayers::IndexOf("Player"));
  vehicle.Add<Rigidbody>();
  vehicle.Add<CircleCollider>();
  DamageCounter& hurt = vehicle.Add<DamageCounter>();
  // Five units straight below the turret's centre at (0.5, 0.5).
  MovePlayer(Vec2(0.5f, -4.5f));
  GameObject& turret = Place("DemonTurret", Vec2(0, 0));
  // Long enough for the shot fired just after 3 s to arrive and too short for the next, due after
  // 6 s, so the total of 15 is the damage of a single bullet.
  RunSeconds(4.5f);
  EXPECT_TRUE(turret.activeInHierarchy());
  EXPECT_FALSE(turret.markedForRemoval());
  EXPECT_EQ(hurt.total, 15);
}

struct TurretKill {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  // Names the template and, with "Controller" added, the kind expected in the kill event.
  const char* turret;
  int amount;
  const char* leaves;
};

class TurretKills : public TurretTest, public ::testing::WithParamInterface<TurretKill> {};

TEST_P(TurretKills, AnyHitRemovesItForAMultiplierStepAndFiveHundred) {
  const TurretKill& c = GetParam();
  // With a drop certain whenever one is asked for, finding no pickup proves that turrets do not
  // ask, rather than that the roll failed.
  dropper->powerUpChancePercent = 100;
  GameObject& turret = Place(c.turret, Vec2(2, 3));
  Frame();
  // The turret is destroyed in the coming frame and the reference to it then dangles. The handle
  // can still be asked, and answers null.
  const ObjectHandle handle = turret.handle();
  const Vec2 at = turret.position2();
  Send(&turret, "TakeDamage", int32_t(c.amount));
  Send(&turret, "TakeDamage", int32_t(c.amount));  // a second hit in the same frame pays nothing
  EXPECT_TRUE(turret.markedForRemoval());
  // The multiplier goes up before the points are paid: 1 + 0.1, then 500 * 1.1 = 550. Paying first
  // would give 500, and a second paid hit would raise the multiplier to 1.2.
  EXPECT_EQ(score->scoreMultiplier, 1.1f);
  EXPECT_EQ(score->currentScore, 550);  // 500 at the multiplier its own kill raised
  EXPECT_EQ(ActiveCopies("Pickup_ArmorSmall"), 0u) << "turrets drop nothing";
  EXPECT_EQ(ActiveCopies(c.leaves), 1u);
  for (GameObject* o : scene().Roots())
    if (o->name() == c.leaves && o->activeInHierarchy()) {
      EXPECT_EQ(o->position2(), at);
    }
  const auto kills = Events("kill");
  ASSERT_EQ(kills.size(), 1u);
  // The event reports the base 500, not the 550 added to the score.
  EXPECT_NE(kills[0].find(std::string("\"kind\":\"") + c.turret + "Controller\",\"points\":500"), std::string::npos)
      << kills[0];
  Frame();
  EXPECT_EQ(handle.Get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Hits, TurretKills,
                         ::testing::Values(TurretKill{"DemonOne", "DemonTurret", 1, "Splatter"},
                                           TurretKill{"DemonRemoval", "DemonTurret", 9999, "Splatter"},
                                           TurretKill{"SpinnerOne", "FlameSpinner", 1, "SmallExplosion"},
                                           TurretKill{"SpinnerRemoval", "FlameSpinner", 9999, "SmallExplosion"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TurretTest, TheSpinnerStartsAtARandomTurnAndTurnsAtItsSpeed) {
  GameObject& a = Place("FlameSpinner", Vec2(0, 0));
  GameObject& b = Place("FlameSpinner", Vec2(5, 0));
  b.Get<FlameSpinnerController>()->rotationSpeed = -30;
  Frame();
  // Angles and clock are read together, so the turn is compared with the time that really passed,
  // even if the run overshoots 2 s by part of a frame.
  const float a0 = a.localRotation(), b0 = b.localRotation(), t0 = Time::time();
  EXPECT_NE(a0, b0);
  EXPECT_GE(a0, 0.0f);
  EXPECT_LE(a0, 360.0f);
  RunSeconds(2);
  const float elapsed = Time::time() - t0;
  // The angles are expected to run on unwrapped. Over 2 s the second spinner turns about -60
  // degrees, and wrapping into 0..360 would put the difference out by a whole turn.
  EXPECT_NEAR(a.localRotation() - a0, 5 * elapsed, 1e-3f);
  EXPECT_NEAR(b.localRotation() - b0, -30 * elapsed, 1e-2f);
}

// ---- Flames ------------------------------------------------------------------------------

class FlameTest : public TurretTest {
 protected:
  /// A carrier with a solid body and a flame thrower pointing at +x.
  GameObject& Carrier(Vec2 at, bool startFiring) {
    GameObject& c = scene().CreateObject("Segment");
    c.SetLayer(PhysicsLayers::IndexOf("Enemy"));
    c.SetPosition(at);
    c.Add<CircleCollider>().radius = 0.5f;
    carrierHits = &c.Add<DamageCounter>();
    GameObject& nozzle = scene().CreateObject("Nozzle", &c);
    nozzle.SetLocalRotation(90);  // its downward axis along +x
    flame = &content::AddFlameThrower(nozzle, "Flame", 2.6f, startFiring);
    return c;
  }
  // Sets the layer but no tag; the layer's name also serves as the object's name.
  GameObject& Victim(Vec2 at, const char* layer) {
    GameObject& v = scene().CreateObject(layer);
    v.SetLayer(PhysicsLayers::IndexOf(layer));
    v.SetPosition(at);
    v.Add<CircleCollider>().radius = 0.5f;
    return v;
  }
  DamageCounter* carrierHits = nullptr;
  FlameTurret* flame = nullptr;
};

TEST_F(FlameTest, FlamesBurnWhatTheyReachForFiveAPieceButNeverTheirCarrier) {
  Carrier(Vec2(0, 0), true);
  DamageCounter& burnt = Victim(Vec2(1.8f, 0), "Player").Add<DamageCounter>();
  RunSeconds(2);
  EXPECT_GT(burnt.hits, 3);
  // The number of hits is left open, so the total is checked against the count: each hit must be
  // worth exactly 5.
  EXPECT_EQ(burnt.total, 5 * burnt.hits);
  EXPECT_EQ(carrierHits->hits, 0);
}

TEST_F(FlameTest, AFlameThatDoesNotStartAtOnceWaitsForStartFiringAndStopsOnStopFiring) {
  Carrier(Vec2(0, 0), false);
  DamageCounter& burnt = Victim(Vec2(1.8f, 0), "Wall").Add<DamageCounter>();
  RunSeconds(1);
  ParticleSystem* ps = flame->gameObject().Get<ParticleSystem>();
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_EQ(burnt.hits, 0);
  Send(&flame->gameObject(), "StartFiring", {}, Receiver::Required);
  RunSeconds(1);
  EXPECT_TRUE(ps->isEmitting());
  EXPECT_GT(burnt.hits, 0);
  Send(&flame->gameObject(), "StopFiring", {}, Receiver::Required);
  // Particles already in flight can still burn after the stop. This second lets them die out
  // before the count is taken.
  RunSeconds(1);
  const int after = burnt.hits;
  RunSeconds(1);
  EXPECT_EQ(burnt.hits, after);
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(FlameTest, TheFlameHasNoTagTestAnyReportedObjectIsSentFive) {
  Carrier(Vec2(0, 0), false);
  for (const char* tag : {"Enemy", "Wall", "Turret", "Player"}) {
    GameObject& o = scene().CreateObject(tag);
    o.SetTag(tag);
    DamageCounter& c = o.Add<DamageCounter>();
    // The handler is called directly while the flame is off, so each object receives exactly one
    // report.
    flame->OnParticleCollision(o);
    EXPECT_EQ(c.total, 5) << tag;
  }
}

// ---- Aiming heads ------------------------------------------------------------------------

struct ClampCase {
  float parent, myAngle, expected;
};

TEST(ClampAngle, KeepsTheAngleWithinTheArcAboutItsParent) {
  // Results lie in 0..360, so the lower limit of -45 about a parent of 0 comes back as 315. The
  // limit chosen need not be the nearer one: 170 is 125 degrees from 45 and 145 from 315, and
  // yields 315.
  const ClampCase cases[] = {
      {0, 10, 10},   {0, 90, 45},   {0, 170, 315}, {0, 180, 315},  {0, 270, 315},
      {0, 330, 330}, {0, -45, 315}, {90, 0, 45},   {90, 150, 135}, {90, 200, 135},
  };
  for (const ClampCase& c : cases)
    EXPECT_EQ(RotateTowardsPlayer::ClampAngle(c.myAngle, -45, 45, c.parent), c.expected)
        << "parent " << c.parent << ", angle " << c.myAngle;
}

// Limits are compared after wrapping, so -180 and 180 become the same heading, as do 0 and 360.
// Such a pair pins the head to one angle and does not free it to turn all the way round.
TEST(ClampAngle, LimitsOfAWholeTurnCollapseToOneAngle) {
  for (float a : {0.0f, 10.0f, 179.0f, 181.0f, 270.0f, -90.0f}) {
    EXPECT_EQ(RotateTowardsPlayer::ClampAngle(a, -180, 180, 0), 180.0f) << a;
    EXPECT_EQ(RotateTowardsPlayer::ClampAngle(a, 0, 360, 0), 0.0f) << a;
    EXPECT_EQ(RotateTowardsPlayer::ClampAngle(a, 0, 0, 30), 30.0f) << a;
  }
}

// Wraps into 0..360, negatives included: -10 - 360 * -1 = 350. Blended angles are compared through
// it because they may be a whole turn apart and still mean the same heading.
float Turn(float degrees) { return degrees - 360 * std::floor(degrees / 360); }

TEST(BlendRotation, TurnsTheShortWayByTheFraction) {
  EXPECT_NEAR(Turn(RotateTowardsPlayer::BlendRotation(10, 50, 0.5f)), 30, 1e-3f);
  // Shifting by 180 before the wrap and back after it gives a range of -180..180, so a result a
  // hair below 0 reads as about 0 and not as almost 360.
  EXPECT_NEAR(Turn(RotateTowardsPlayer::BlendRotation(340, 20, 0.5f) + 180) - 180, 0, 1e-3f);  // across 0
  EXPECT_NEAR(Turn(RotateTowardsPlayer::BlendRotation(20, 80, 0)), 20, 1e-3f);
  EXPECT_NEAR(Turn(RotateTowardsPlayer::BlendRotation(20, 80, 3)), 80, 1e-3f);  // the fraction is limited to 1
}

TEST_F(TurretTest, AHeadApproachesThePlayerWithinItsArcAndStopsAtTheLimit) {
  GameObject& base = scene().CreateObject("Base");
  base.SetRotation(90);
  GameObject& head = scene().CreateObject("Head", &base);
  RotateTowardsPlayer& aim = head.Add<RotateTowardsPlayer>();
  aim.minDegrees = -45;
  aim.maxDegrees = 45;
  MovePlayer(Vec2(10, 1));  // heading about 95.7, inside 45..135
  const float wanted = std::atan2(1.0f, 10.0f) * 57.29578f + 90;
  Frame();
  const float firstStep = head.rotation() - 90;
  EXPECT_GT(firstStep, 0);
  EXPECT_NEAR(firstStep, (wanted - 90) * dt, 0.01f) << "a frame time's share of the turn";
  // Each frame covers a fraction dt of what is left, so the gap of 5.7 degrees shrinks by a factor
  // of e per second. It needs about five seconds to come within 0.05.
  RunSeconds(10);
  EXPECT_NEAR(head.rotation(), wanted, 0.05f);
  MovePlayer(Vec2(0, 10));  // straight above: heading 180, past the upper limit
  RunSeconds(12);
  EXPECT_NEAR(head.rotation(), 135, 0.05f);
}

}  // namespace
}  // namespace lf::testing
