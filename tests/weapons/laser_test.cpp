// The laser's beam, the splitters' fan of copies, and beam chains between splitters.
#include "weapons/laser.h"

#include <cmath>

#include "weapons_fixture.h"

namespace lf::testing {
namespace {

using LaserTest = WeaponsTest;

float Wrap(float deg) {
  float d = std::fmod(deg, 360.0f);
  return d < 0 ? d + 360 : d;
}

TEST_F(LaserTest, TheBeamHurtsTheFirstThingOnItsRayOnceAndLastsOneFrame) {
  Frame();
  GameObject& first = Target(Vec2(4, 0), tags::kPlayer);  // no exception by tag
  GameObject& behind = Target(Vec2(8, 0));
  GameObject* shot = Fire("TestLaser", Vec2(0, 0), 90);
  EXPECT_EQ(Damage(first), 1);
  EXPECT_EQ(Damage(behind), 0);
  LineRenderer* line = shot->Get<LineRenderer>();
  EXPECT_EQ(line->GetPosition(0), Vec2(0, 0));
  EXPECT_NEAR(line->GetPosition(1).x, 3.5f, 0.05f);
  EXPECT_EQ(Copies("LaserHit"), 1u);
  Frame();
  EXPECT_FALSE(shot->activeSelf());
  EXPECT_EQ(Damage(first), 1);
}

TEST_F(LaserTest, ARayThatMeetsNothingDrawsAFixedBeamAndHurtsNothing) {
  Frame();
  GameObject* shot = Fire("TestLaser", Vec2(1, 1), 0);  // heading 0: down the screen
  LineRenderer* line = shot->Get<LineRenderer>();
  EXPECT_NEAR(line->GetPosition(1).y, 1 - kBeamMissLength, 1e-3f);
  EXPECT_EQ(Copies("LaserHit"), 0u);
}

TEST_F(LaserTest, TheLaserPassesOverPickupsEffectsHazardsAndTheVehicle) {
  PhysicsLayers::Set({"Default", "TransparentFX", "IgnoreRaycast", "Player", "PlayerShot", "Enemy", "EnemyShot", "Wall",
                      "Hazard", "Pickup", "Splitter", "Effect", "PlayerArea"});
  const char* passed[] = {"Pickup", "Effect", "Hazard", "PlayerArea", "Player", "EnemyShot"};
  float x = 2;
  for (const char* layer : passed) {
    GameObject& o = Target(Vec2(x, 0));
    o.SetLayer(PhysicsLayers::IndexOf(layer));
    x += 1.5f;
  }
  GameObject& enemy = Target(Vec2(x + 1, 0));
  enemy.SetLayer(PhysicsLayers::IndexOf("Enemy"));
  Frame();
  Fire("TestLaser", Vec2(0, 0), 90);
  EXPECT_EQ(Damage(enemy), 1);
}

TEST_F(LaserTest, ASplitFansTheShotOutAt45DegreesFromOneUnitOut) {
  GameObject& splitter = Splitter(Vec2(3, 0));
  Frame();
  GameObject* shot = Fire("TestBullet", Vec2(0, 0), 90);  // moving right
  for (int i = 0; i < 30 && shot->activeSelf() && Copies("TestBullet") == 1; i++) Frame();
  ASSERT_EQ(Copies("TestBullet"), 3u);  // the entering shot came back as the first copy
  EXPECT_EQ(Copies("Biforcation"), 1u);
  auto& list = ObjectPool::current->pooledObjects;
  size_t index = 0;
  for (size_t i = 0; i < ObjectPool::current->objectPrefabs.size(); i++)
    if (ObjectPool::current->objectPrefabs[i]->name == "TestBullet") index = i;
  const float expected[3] = {135, 45, 90};
  for (int k = 0; k < 3; k++) {
    GameObject* copy = list[index][size_t(k)].Get();
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_NEAR(Wrap(copy->rotation()), expected[k], 1e-3f) << k;
    Vec2 start = splitter.position2() + Vec2(1, 0).Rotated(expected[k] - 90);
    EXPECT_NEAR(Vec2::Distance(copy->position2(), start), 0, 1e-4f) << k;
  }
  Frame(60);  // the copies fly away and are not split again
  EXPECT_EQ(Copies("TestBullet"), 3u);
}

TEST_F(LaserTest, OnlyPlayerBulletsSplit) {
  Define("UntaggedBullet", [](GameObject& o) { BuildBullet(o, false); });
  ObjectPool::current->objectPrefabs.push_back(Templates::Find("UntaggedBullet"));
  Splitter(Vec2(3, 0));
  Frame();
  GameObject* shot = Fire("UntaggedBullet", Vec2(0, 0), 90);
  Frame(60);
  EXPECT_EQ(Copies("UntaggedBullet"), 1u);
  EXPECT_GT(shot->position2().x, 5);
}

TEST_F(LaserTest, APiercingShotSplitsIntoThreeOfItsKind) {
  Splitter(Vec2(3, 0));
  Frame();
  Fire("TestPenetrator", Vec2(0, 0), 90);
  Frame(30);
  EXPECT_EQ(Copies("TestPenetrator"), 3u);
}

TEST_F(LaserTest, TheLaserLightsASplitterWhoseBeamsLightTheNext) {
  // Laser from the left into A at (4, 0); A's straight-on beam goes right into B at
  // (10, 0); B's straight beam hits the enemy at (16, 0), its side beams go up and down.
  GameObject& a = Splitter(Vec2(4, 0));
  GameObject& b = Splitter(Vec2(10, 0));
  GameObject& enemy = Target(Vec2(16, 0));
  GameObject& player = Target(Vec2(10 + 5, 5), tags::kPlayer);  // on B's +45 beam
  Frame();
  engine->Frame(0.1f);  // past the first damage interval

  Fire("TestLaser", Vec2(0, 0), 90);
  EXPECT_EQ(a.Get<SplitShots>()->ShootersHitThisFrame.size(), 1u);
  Frame();  // A and B step
  EXPECT_TRUE(a.Get<SplitShots>()->ShootersHitThisFrame.empty());
  EXPECT_GE(Copies("LaserObject"), 6u);  // three beams from each
  EXPECT_EQ(Damage(enemy), 1);
  EXPECT_EQ(Damage(player), 0);
  EXPECT_TRUE(b.Get<SplitShots>()->ShootersHitThisFrame.empty());
}

TEST_F(LaserTest, TwoShootersShareOneDamagePassAndBeamsHurtAtMostEvery50ms) {
  GameObject& s = Splitter(Vec2(0, 0));
  GameObject& enemy = Target(Vec2(6, 0));
  // The left shooter's straight-on beam and the lower-left one's -45 degree beam both
  // run right along y = 0 into the enemy.
  GameObject& left = scene().CreateObject("ShooterLeft");
  left.SetPosition(Vec2(-5, 0));
  GameObject& below = scene().CreateObject("ShooterBelow");
  below.SetPosition(Vec2(-6, -6));
  Frame();
  engine->Frame(0.1f);
  auto* split = s.Get<SplitShots>();

  split->HitByLaser(left.handle());
  split->HitByLaser(left.handle());  // once per shooter
  split->HitByLaser(below.handle());
  EXPECT_EQ(split->ShootersHitThisFrame.size(), 2u);
  size_t beams = Copies("LaserObject");
  Frame();
  EXPECT_EQ(Copies("LaserObject"), beams + 6);
  EXPECT_EQ(Damage(enemy), 2);  // both shooters' beams reach it, in the one pass

  // Lit every frame, it still hurts only once every 0.05 s: every other frame of 1/32 s.
  int before = Damage(enemy);
  for (int i = 0; i < 12; i++) {
    split->HitByLaser(left.handle());
    engine->Frame(0.03125f);
  }
  EXPECT_EQ(Damage(enemy) - before, 6);
}

}  // namespace
}  // namespace lf::testing
