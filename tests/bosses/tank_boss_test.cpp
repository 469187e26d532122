// The tank boss built from its real template: crushing, damage and immunity, the arm's
// volleys through its animator and the object pool, the hundred explosions on their
// circle, and the finale with its certain pickup.
#include "bosses/tank_boss.h"

#include <cmath>

#include "boss_fixture.h"
#include "content/templates/bosses.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/animation.h"
#include "engine/render/sprite_renderer.h"

namespace lf {
namespace {

using testing::DamageCounter;
using testing::LaunchCounter;

class TankBossTest : public testing::BossFixture {
 protected:
  void SetUp() override {
    BossFixture::SetUp();
    content::RegisterBossTemplates();
  }

  TankBossController& MakeTank(Vec2 at = Vec2(0, 8), float speed = 1) {
    GameObject* o = scene().Instantiate("TankBoss");
    EXPECT_NE(o, nullptr);
    o->SetPosition(at);
    TankBossController& tank = *o->Get<TankBossController>();
    tank.speed = speed;
    arm = o->FindChild("Pivot")->FindChild("Arm")->Get<BossArmController>();
    arm->bullet = &poolTemplates[3];  // the counting stand-in, held by the pool
    Frame();
    return tank;
  }

  /// A solid, dynamic thing with a damage counter (a player, an enemy).
  DamageCounter& MakeVictim(Vec2 at, bool trigger = false) {
    DamageCounter* counter = nullptr;
    scene().Build([&] {
      GameObject& o = scene().CreateObject("Victim");
      o.SetPosition(at);
      o.Add<Rigidbody>();
      CircleColliderDef c;
      c.radius = 0.4f;
      c.isTrigger = trigger;
      o.Add<CircleCollider>(c);
      counter = &o.Add<DamageCounter>();
    });
    return *counter;
  }

  void Hit(TankBossController& t, int amount) { Send(&t.gameObject(), "TakeDamage", int32_t(amount)); }

  BossArmController* arm = nullptr;
};

TEST_F(TankBossTest, FindsItsFourChildSpritesByPath) {
  TankBossController& tank = MakeTank();
  GameObject& pivot = *tank.gameObject().FindChild("Pivot");
  EXPECT_EQ(tank.sr.Get(), tank.gameObject().Get<SpriteRenderer>());
  EXPECT_EQ(tank.bodysr.Get(), pivot.FindChild("Body")->Get<SpriteRenderer>());
  EXPECT_EQ(tank.headsr.Get(), pivot.FindChild("Head")->Get<SpriteRenderer>());
  EXPECT_EQ(tank.armsr.Get(), pivot.FindChild("Arm")->Get<SpriteRenderer>());
  EXPECT_EQ(tank.dragonsr.Get(), pivot.FindChild("DragonPivot")->FindChild("Dargon")->Get<SpriteRenderer>());
}

// Anything solid that reaches the tank's area gets the removal amount, once, alive or
// dying; an area the hull drives into (a pit's, the grinder's ring round the vehicle) is
// not something entering and gets nothing.
TEST_F(TankBossTest, WhateverSolidEntersTheAreaIsCrushedAliveOrExploding) {
  for (bool dying : {false, true}) {
    TankBossController& tank = MakeTank(Vec2(0, 8), 0);
    if (dying) {
      tank.health = 1;
      Hit(tank, 1);
      ASSERT_TRUE(tank.isDead);
    }
    DamageCounter& solid = MakeVictim(Vec2(0, 8 - 2.3f));
    DamageCounter& ring = MakeVictim(Vec2(0, 8 - 3.0f), true);
    solid.gameObject().Get<Rigidbody>()->SetVelocity(Vec2(0, 3));
    ring.gameObject().Get<Rigidbody>()->SetVelocity(Vec2(0, 3));
    RunSeconds(0.5f);
    EXPECT_EQ(solid.hits, 1) << (dying ? "dying" : "alive");
    EXPECT_EQ(solid.last, 9999);
    EXPECT_EQ(ring.hits, 0);
    tank.gameObject().Destroy();
    solid.gameObject().Destroy();
    ring.gameObject().Destroy();
    Frame();
  }
}

TEST_F(TankBossTest, OrdinaryDamageFlashesAllFiveSpritesAndTheRemovalAmountIsIgnored) {
  TankBossController& tank = MakeTank();
  Hit(tank, 9999);
  EXPECT_EQ(tank.health, 100);
  Hit(tank, 3);
  EXPECT_EQ(tank.health, 97);
  const Color flashed = Color::Lerp(Color::Red(), Color::White(), 2 * kDt);
  for (SpriteRenderer* s : {tank.sr.Get(), tank.bodysr.Get(), tank.headsr.Get(), tank.armsr.Get(), tank.dragonsr.Get()})
    EXPECT_EQ(s->color, flashed);
  RunSeconds(0.6f);
  EXPECT_EQ(tank.sr->color, Color::White());
  EXPECT_EQ(tank.dragonsr->color, Color::White());
}

TEST_F(TankBossTest, TheKillingHitPaysNothingAndLaterShotsDoNothing) {
  TankBossController& tank = MakeTank();
  tank.health = 2;
  Hit(tank, 1);
  Hit(tank, 5);
  EXPECT_TRUE(tank.isDead);
  EXPECT_EQ(tank.health, -4);
  EXPECT_EQ(score->currentScore, 0);
  EXPECT_EQ(tank.sr->color, Color::White());
  EXPECT_EQ(tank.bodysr->color, Color::White());
  EXPECT_EQ(Count("BossDeath1"), 1u);
  const auto kills = Events("kill");
  ASSERT_EQ(kills.size(), 1u);
  EXPECT_NE(kills[0].find("\"kind\":\"TankBossController\""), std::string::npos);
  EXPECT_EQ(Field(kills[0], "points"), 0);
  Hit(tank, 5);
  EXPECT_EQ(tank.health, -4);
  EXPECT_EQ(Events("kill").size(), 1u);
  EXPECT_EQ(tank.sr->color, Color::White()) << "no flash after death";
}

TEST_F(TankBossTest, DrivesAlongItsFrontTurningByTheFrameTimeAndOnTheSpotWithSpeedZero) {
  TankBossController& tank = MakeTank(Vec2(10, 8), 0);
  const float before = tank.gameObject().rotation();
  Frame();
  const Vec2 d = player->gameObject().position2() - tank.gameObject().position2();
  const float wanted = std::atan2(d.y, d.x) * kRadToDeg + 90;
  float delta = std::remainder(wanted - before, 360.0f);
  EXPECT_NEAR(tank.gameObject().rotation(), before + delta * kDt, 1e-3f);
  RunSeconds(1);
  EXPECT_EQ(tank.gameObject().position2(), Vec2(10, 8)) << "speed 0 never moves";
  tank.speed = 1;
  Frame();
  const Vec2 v = tank.rb->velocity();
  EXPECT_NEAR(v.x, tank.gameObject().down().x, 1e-5f);
  EXPECT_NEAR(v.y, tank.gameObject().down().y, 1e-5f);
}

// The arm's animator fires every volley: "Shoot" sets "IsShooting" on the first frame
// past 2 s, the clip calls FireBullet and DoneShooting, and each shot is a pooled copy.
TEST_F(TankBossTest, TheArmFiresAVolleyOfThreeFromThePoolEveryTwoSeconds) {
  MakeTank(Vec2(0, 8), 0);
  Animator& anim = *arm->anim;
  std::vector<float> volleys;
  int seen = 0;
  bool wasShooting = false;
  while (Time::time() < 9) {
    Frame();
    const bool shooting = anim.GetBool("IsShooting");
    if (shooting && !wasShooting) volleys.push_back(Time::time());
    wasShooting = shooting;
    if (LaunchCounter::total != seen) {
      EXPECT_EQ(LaunchCounter::total - seen, 3) << "three at once";
      seen = LaunchCounter::total;
    }
  }
  ASSERT_GE(volleys.size(), 3u);
  EXPECT_GT(volleys[0], 2.0f);
  EXPECT_LE(volleys[0], 2.0f + kDt * 1.01f);
  for (size_t i = 1; i < volleys.size(); i++) {
    EXPECT_GT(volleys[i] - volleys[i - 1], 2.0f);
    EXPECT_LE(volleys[i] - volleys[i - 1], 2.0f + kDt * 1.01f);
  }
  // Every volley but perhaps the last, still winding up, has fired its three.
  EXPECT_EQ(LaunchCounter::total % 3, 0);
  EXPECT_GE(LaunchCounter::total / 3, int(volleys.size()) - 1);
  EXPECT_LE(LaunchCounter::total / 3, int(volleys.size()));
  EXPECT_EQ(pool->CopyCount(kBullet), 3u) << "projectiles go back to the pool and are taken again";
}

TEST_F(TankBossTest, EachShotLeavesItsFirePointAlongItsRotation) {
  TankBossController& tank = MakeTank(Vec2(0, 8), 0);
  tank.gameObject().SetRotation(30);
  arm->FireBullet();  // as the clip does, with the arm at rest
  GameObject* points[] = {arm->firePoint1.Get(), arm->firePoint2.Get(), arm->firePoint3.Get()};
  std::vector<GameObject*> shots = PoolCopies(kBullet);
  ASSERT_EQ(shots.size(), 3u);
  for (int i = 0; i < 3; i++) {
    ASSERT_NE(points[i], nullptr);
    const LaunchCounter& shot = *shots[size_t(i)]->Get<LaunchCounter>();
    EXPECT_EQ(shot.launchedAt, points[i]->position2()) << i;
    EXPECT_NEAR(shot.launchedRotation, points[i]->rotation(), 1e-4f) << i;
  }
  EXPECT_EQ(Count("BossTrident"), 1u);
}

TEST_F(TankBossTest, AHundredExplosionsOnTheCircleThenTheFinaleWithACertainPickup) {
  dropper->powerUpChancePercent = -1e9f;
  TankBossController& tank = MakeTank(Vec2(2, 6), 0);
  const ObjectHandle handle = tank.gameObject().handle();
  tank.health = 1;
  Hit(tank, 1);
  const size_t scoresBefore = Events("score").size();
  ASSERT_TRUE(RunUntil([&] { return !handle.Valid(); }, 20));
  const auto scores = Events("score");
  ASSERT_EQ(scores.size() - scoresBefore, 100u);
  double previous = -1;
  int expected = 0;
  float m = 1;
  for (size_t i = scoresBefore; i < scores.size(); i++) {
    EXPECT_EQ(Field(scores[i], "points"), 400);
    const double t = Field(scores[i], "t");
    if (previous >= 0) {
      EXPECT_GE(t - previous, 0.05 - 1e-5) << i;  // each waits 0.05 s of game time
    }
    previous = t;
    m += 0.1f;
    expected += ScoreController::ScaledPoints(400, m);
  }
  EXPECT_EQ(score->currentScore, expected);

  // Two sparks per explosion on the radius-3 circle, then fifty within the square of the finale.
  std::vector<GameObject*> sparks = PoolCopies("ShotHit");
  ASSERT_EQ(sparks.size(), 250u);
  for (size_t i = 0; i < sparks.size(); i++) {
    const Vec2 off = sparks[i]->position2() - Vec2(2, 6);
    if (i < 200) {
      EXPECT_NEAR(off.Length(), 3.0f, 1e-4f) << i;
    } else {
      EXPECT_LE(std::fabs(off.x), 3.0f + 1e-5f) << i;
      EXPECT_LE(std::fabs(off.y), 3.0f + 1e-5f) << i;
    }
  }
  // The finale comes in the frame after the hundredth explosion.
  const auto defeated = Events("boss_defeated");
  ASSERT_EQ(defeated.size(), 1u);
  EXPECT_NE(defeated[0].find("\"kind\":\"TankBossController\""), std::string::npos);
  EXPECT_NEAR(Field(defeated[0], "t") - previous, kDt, 1e-4);
  EXPECT_EQ(Count("Pickup_HealthSmall"), 1u);
  EXPECT_GE(sounds->CopyCount("Impact"), 50u);
}

}  // namespace
}  // namespace lf
