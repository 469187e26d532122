// The shotgunner as the game builds it: its shot cycle paced by the cocking and firing
// clips, the volley's cone, the hits it takes and what its death pays.
#include "enemies/shotgunner.h"

#include <cmath>

#include "enemies_fixture.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/render/animation.h"
#include "engine/render/sprite_renderer.h"

namespace lf::testing {
namespace {

class ShotgunnerTest : public EnemiesFixture {
 protected:
  void SetUp() override {
    EnemiesFixture::SetUp();
    MovePlayer(Vec2(0, -30));  // far below: it faces south, (0, -1)
    guy = pool->Instantiate("DoomGuy");
    guy->SetPosition(Vec2(0, 0));
    doom = guy->Get<DoomGuyController>();
  }
  /// Frames until the next "Reload" (the start of a cycle); the game time it came at.
  float UntilCycle(float limit = 20) {
    const size_t before = Sounds("Reload");
    const float end = Time::time() + limit;
    while (Sounds("Reload") == before && Time::time() < end) Frame();
    return Time::time();
  }
  std::vector<GameObject*> LiveBullets() {
    std::vector<GameObject*> out;
    for (GameObject* o : scene().Roots())
      if (o->name() == "EnemyBullet" && o->activeInHierarchy()) out.push_back(o);
    return out;
  }

  GameObject* guy = nullptr;
  DoomGuyController* doom = nullptr;
};

TEST_F(ShotgunnerTest, TheFirstCycleComesFiveToTenSecondsAfterGoThenEveryFive) {
  Frame();
  for (int life = 0; life < 3; life++) {
    const float go = Time::time();
    Send(guy, "Go");
    const float wait = doom->timeOfLastShot - go;
    EXPECT_GE(wait, 0.0f);
    EXPECT_LE(wait, 5.0f);
    const float first = UntilCycle();
    EXPECT_GT(first, go + 5 + wait);
    EXPECT_LE(first, go + 5 + wait + dt * 1.5f);
    const float second = UntilCycle();
    EXPECT_GT(second, first + 5);
    EXPECT_LE(second, first + 5 + dt * 1.5f);
  }
}

TEST_F(ShotgunnerTest, NeverSentGoItCocksInItsFirstFrameAfterFiveSeconds) {
  const float first = UntilCycle();
  EXPECT_GT(first, 5.0f);
  EXPECT_LE(first, 5.0f + dt * 1.5f);
}

TEST_F(ShotgunnerTest, ItStandsThroughTheClipsAndFiresFiveBulletsWithinTwentyDegreesOfItsFacing) {
  Frame();
  Send(guy, "Go");
  RunSeconds(0.2f);
  const Rigidbody* rb = guy->Get<Rigidbody>();
  EXPECT_NEAR(rb->velocity().y, -2, 1e-4f);  // walking south
  EXPECT_NEAR(guy->rotation(), 0, 1e-3f);

  UntilCycle();
  Animator* anim = guy->Get<Animator>();
  EXPECT_TRUE(doom->shooting);
  EXPECT_TRUE(anim->GetBool("cock"));
  const Vec2 firePoint = guy->FindChild("FirePoint")->position2();
  // The cocking clip calls Cock(), which starts the firing clip, which calls Shoot().
  while (LiveBullets().empty() && doom->shooting) {
    Frame();
    EXPECT_EQ(rb->velocity(), Vec2()) << "it stands while it cocks and aims";
  }
  EXPECT_FALSE(doom->shooting);
  EXPECT_FALSE(anim->GetBool("cock"));
  EXPECT_FALSE(anim->GetBool("shoot"));
  EXPECT_EQ(Sounds("Shotgun"), 1u);
  EXPECT_TRUE(guy->FindChild("MuzzleFlash")->activeSelf());
  const std::vector<GameObject*> bullets = LiveBullets();
  ASSERT_EQ(bullets.size(), 5u);
  float lowest = 360, highest = -360;
  for (GameObject* b : bullets) {
    // Fired after this frame's physics step: still at the fire point.
    EXPECT_LT((b->position2() - firePoint).Length(), 1e-4f);
    float off = b->rotation() - guy->rotation();
    off -= 360 * std::round(off / 360);
    EXPECT_LE(std::fabs(off), 20.0f + 1e-3f);
    lowest = std::min(lowest, off);
    highest = std::max(highest, off);
  }
  EXPECT_GT(highest - lowest, 1.0f) << "each bullet draws its own angle";
  Frame();
  EXPECT_NEAR(rb->velocity().Length(), 2, 1e-4f) << "walking again after the shot";
}

TEST_F(ShotgunnerTest, SixHitsKillEachRestartingTheFlashTheKillPaysOnceWithTwoChances) {
  Frame();
  Send(guy, "Go");
  SpriteRenderer* sr = guy->Get<SpriteRenderer>();
  for (int i = 0; i < 5; i++) {
    RunSeconds(0.2f);
    Send(guy, "TakeDamage", int32_t(1));
    // Red, and already one step of the blend back to white.
    EXPECT_EQ(sr->color, Color::Lerp(Color(1, 0, 0, 1), Color::White(), 2 * dt)) << "hit " << i + 1;
    EXPECT_TRUE(guy->activeSelf());
  }
  EXPECT_EQ(doom->health, 1);
  dropper->powerUpChancePercent = 100;
  Send(guy, "TakeDamage", int32_t(1));
  EXPECT_FALSE(guy->activeSelf());
  EXPECT_EQ(score->currentScore, 1100);  // 1000 at the multiplier its own kill raised
  EXPECT_EQ(score->scoreMultiplier, 1.1f);
  EXPECT_EQ(ActiveCopies("Splatter"), 1u);
  EXPECT_EQ(ActiveCopies("Pickup_ArmorSmall"), 1u) << "a success resets the chance: one pickup at most";
  const auto kills = Events("kill");
  ASSERT_EQ(kills.size(), 1u);
  EXPECT_NE(kills[0].find("\"kind\":\"DoomGuyController\",\"points\":1000"), std::string::npos) << kills[0];

  // Taken again from the pool: a new life, white and at full health.
  GameObject* again = pool->Instantiate("DoomGuy");
  ASSERT_EQ(again, guy);
  Send(guy, "Go");
  EXPECT_EQ(doom->health, 6);
  EXPECT_EQ(sr->color, Color::White());
}

TEST_F(ShotgunnerTest, TheSecondChanceCanDropWhenTheFirstMisses) {
  Frame();
  // Find a seed whose first roll misses a 50 % chance and whose second one hits.
  for (uint64_t seed = 1;; seed++) {
    Random probe(0);
    Random::SeedAll(seed);
    probe = Random::Game();
    if (probe.Range(0, 100) >= 50 && probe.Range(0, 100) < 50) break;
  }
  dropper->powerUpChancePercent = 50;
  Send(guy, "TakeDamage", int32_t(6));
  EXPECT_EQ(ActiveCopies("Pickup_ArmorSmall"), 1u);
}

TEST_F(ShotgunnerTest, TheRemovalAmountTakesItWithoutRewardAndTouchHurtsOnlySplitters) {
  Frame();
  for (const char* tag : {"Player", "Tower", "Wall"}) {
    GameObject& other = scene().CreateObject(tag);
    other.SetTag(tag);
    DamageCounter& c = other.Add<DamageCounter>();
    Collision contact;
    contact.other = &other;
    doom->OnCollisionEnter(contact);
    EXPECT_EQ(c.total, std::string(tag) == "Tower" ? 10 : 0) << tag;
    EXPECT_TRUE(guy->activeSelf()) << tag;
  }
  dropper->powerUpChancePercent = 100;
  Send(guy, "TakeDamage", int32_t(9999));
  EXPECT_FALSE(guy->activeSelf());
  EXPECT_EQ(score->currentScore, 0);
  EXPECT_EQ(score->scoreMultiplier, 1.0f);
  EXPECT_EQ(ActiveCopies("Pickup_ArmorSmall"), 0u);
  EXPECT_EQ(ActiveCopies("Splatter"), 1u);
  ASSERT_EQ(Events("kill").size(), 1u);
  EXPECT_NE(Events("kill")[0].find("\"reward\":false"), std::string::npos);
}

}  // namespace
}  // namespace lf::testing
