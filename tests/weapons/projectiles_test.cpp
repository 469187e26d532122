// The player's bullets, piercing shots and rockets in a real physics world.
#include "weapons/projectiles.h"

#include "weapons_fixture.h"

namespace lf::testing {
namespace {

// Adds a rocket to the shared projectiles. Its collider is solid, unlike the piercing shot's
// trigger, so it meets targets as a collision.
class ProjectilesTest : public WeaponsTest {
 protected:
  void SetUp() override {
    // This has to come first, as it makes the pool that the rocket is added to.
    WeaponsTest::SetUp();
    ObjectPool::current->objectPrefabs.push_back(Define("TestRocket", [](GameObject& o) {
      auto& rb = o.Add<Rigidbody>();
      CircleColliderDef c;
      c.radius = 0.2f;
      o.Add<CircleCollider>(c);
      auto& r = o.Add<Rocket>();
      r.moveSpeed = 10;
      r.damage = 3;
      r.rb = &rb;
    }));
  }
};

TEST_F(ProjectilesTest, ABulletFliesAlongItsFacingAndBurnsOutOnlyWithALifeTime) {
  GameObject* free = Fire("TestBullet", Vec2(0, 0), 90);  // heading 90: flies right
  // 30 frames of 1/60 s at speed 10 make 5 units.
  Frame(30);
  EXPECT_TRUE(free->activeSelf());
  EXPECT_NEAR(free->position2().x, 5.0f, 0.2f);
  EXPECT_NEAR(free->position2().y, 0.0f, 1e-3f);

  // Starts at y = 5, clear of the first bullet, which is still flying.
  GameObject* brief = Fire("TestBullet", Vec2(0, 5), 0);
  auto* b = brief->Get<BulletController>();
  b->useLifeTime = true;
  b->lifeTime = 0;
  // Fire has sent this message once already, before the life time was set. Sending it again starts
  // a flight that uses the new values.
  Send(brief, "EnableBullet", {}, Receiver::Required);
  Frame();
  EXPECT_FALSE(brief->activeSelf());  // the life goes below 0 at the first subtraction

  b->lifeTime = 0.25f;
  // The bullet switched itself off when it burned out, so it must be active again before its next
  // flight.
  brief->SetActive(true);
  Send(brief, "EnableBullet", {}, Receiver::Required);
  // 0.25 s is 15 frames. Checking after 14 and after 16 leaves a frame on each side for rounding.
  Frame(14);
  EXPECT_TRUE(brief->activeSelf());
  Frame(2);
  EXPECT_FALSE(brief->activeSelf());
}

TEST_F(ProjectilesTest, ABulletEndsOnEveryContactButSparesThePlayerAndSplitters) {
  struct Case {
    std::string_view tag;
    int damage;
  };
  // Sparing means no damage only: the shot ends and plays its impact on all four tags.
  const Case cases[] = {{tags::kEnemy, 1}, {tags::kWall, 1}, {tags::kPlayer, 0}, {tags::kTower, 0}};
  float y = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag));
    GameObject& target = Target(Vec2(3, y), c.tag);
    size_t impacts = Events("sound").size();
    GameObject* shot = Fire("TestBullet", Vec2(0, y), 90);
    Frame(30);
    EXPECT_FALSE(shot->activeSelf());
    EXPECT_EQ(Damage(target), c.damage);
    EXPECT_EQ(Events("sound").size(), impacts + 1);
    EXPECT_NE(Events("sound").back().find("Impact"), std::string::npos);
    // Rows 3 apart keep targets of radius 0.5 out of the next shot's path.
    y += 3;
  }
  EXPECT_GE(Copies("ShotHit"), 1u);
}

TEST_F(ProjectilesTest, APiercingShotDamagesEachOnceAndStopsAtAWall) {
  GameObject& a = Target(Vec2(2, 0));
  GameObject& b = Target(Vec2(4, 0));
  GameObject& player = Target(Vec2(6, 0), tags::kPlayer);
  GameObject& wall = Box(Vec2(9, 0), Vec2(1, 4));
  GameObject* shot = Fire("TestPenetrator", Vec2(0, 0), 90);
  // After 30 frames the shot is near x = 5, past both enemies but short of the player and the
  // wall.
  Frame(30);
  EXPECT_TRUE(shot->activeSelf());  // it passed through
  Frame(60);
  EXPECT_FALSE(shot->activeSelf());
  EXPECT_EQ(Damage(a), 2);
  EXPECT_EQ(Damage(b), 2);
  EXPECT_EQ(Damage(player), 0);
  EXPECT_EQ(Damage(wall), 2);  // a damageable wall takes the hit before the shot stops
  // The wall's near face is at 9 - 0.5 = 8.5.
  EXPECT_NEAR(shot->position2().x, 8.5f, 0.5f);
  // The list of objects already hurt must be empty when a flight ends. A reused copy would
  // otherwise pass through the same enemy without harm, and the total of 4 below would stay at 2.
  EXPECT_TRUE(shot->Get<PenetratorBullet>()->objectsDamaged.empty());
  EXPECT_NE(Events("sound").back().find("Impact"), std::string::npos);

  // A new flight damages the same enemy again.
  Fire("TestPenetrator", Vec2(0, 0), 90);
  Frame(20);
  EXPECT_EQ(Damage(a), 4);
}

TEST_F(ProjectilesTest, APiercingShotMeetingTheSameEnemyTwiceInAFlightHurtsItOnce) {
  GameObject& enemy = Target(Vec2(2, 0));
  GameObject* shot = Fire("TestPenetrator", Vec2(0, 0), 90);
  Frame(20);                                          // through it
  // The shot is at about x = 3.3 by now, and 30 frames back take it to about -1.7, right through
  // the enemy at 2.
  shot->Get<Rigidbody>()->SetVelocity(Vec2(-10, 0));  // and back through it, in the same flight
  Frame(30);
  EXPECT_LT(shot->position2().x, 1);
  EXPECT_EQ(Damage(enemy), 2);
}

TEST_F(ProjectilesTest, ARocketBlastHurtsAllAroundButThePlayer) {
  GameObject& hit = Target(Vec2(6, 0));
  // The rocket touches the first target at about x = 6 - 0.5 - 0.2 = 5.3. From there this one is
  // about 4.1 away and the far one about 7, on either side of the blast's reach.
  GameObject& near = Target(Vec2(6, 4));  // within 5 of the rocket at the contact
  GameObject& player = Target(Vec2(4.5f, 1), tags::kPlayer);
  GameObject& tower = Target(Vec2(5, -2), tags::kTower);
  GameObject& far = Target(Vec2(6, -7));
  GameObject* rocket = Fire("TestRocket", Vec2(0, 0), 90);
  // Ends with the rocket, so the camera is checked while it still shakes.
  for (int i = 0; i < 60 && rocket->activeSelf(); i++) Frame();
  EXPECT_FALSE(rocket->activeSelf());
  EXPECT_TRUE(engine->camera().shaking());
  EXPECT_EQ(Damage(hit), 3);
  EXPECT_EQ(Damage(near), 3);
  EXPECT_EQ(Damage(player), 0);
  EXPECT_EQ(Damage(tower), 0);
  EXPECT_EQ(Damage(far), 0);
  EXPECT_EQ(Copies("RocketBoom"), 1u);
  EXPECT_NE(Events("sound").back().find("Explosion"), std::string::npos);
}

TEST_F(ProjectilesTest, ARocketTouchingASplitterNeitherExplodesNorStops) {
  GameObject& tower = Target(Vec2(0, -20), tags::kTower);
  GameObject* rocket = Fire("TestRocket", Vec2(0, 0), 90);
  Collision c;
  c.other = &tower;
  // The contact is handed over directly and no frame runs, so the result comes from this call
  // alone. The tower stands far off to stay out of it.
  rocket->Get<Rocket>()->OnCollisionEnter(c);
  EXPECT_TRUE(rocket->activeSelf());
  EXPECT_EQ(Copies("RocketBoom"), 0u);
}

}  // namespace
}  // namespace lf::testing
