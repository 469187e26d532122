// The dropper's chance: how it grows, what a roll needs, and what resets it.
#include "pickups/pickup_dropper.h"

#include "support/loop_fixture.h"
#include "pickups/pickup.h"

namespace lf {
namespace {

// The tests write powerUpChancePercent directly instead of waiting for it to grow.
// SpawnPickupWithChance rolls against it and zeroes it on a drop, while SpawnPickup skips the roll
// and leaves it alone. The dropper's list holds pointers, so the template is a member that lives
// as long as the fixture.
class PickupDropperTest : public testing::LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    pickupTemplate = {"Pickup_HealthSmall",
                      [](GameObject& root) { root.Add<Pickup>().type = PickupType::HealthSmall; }};
    dropper = &scene().CreateObject("PickupDropper").Add<PickupDropper>();
    dropper->pickups.push_back(&pickupTemplate);
  }
  size_t Pickups() { return ActiveCopies("Pickup_HealthSmall"); }

  Template pickupTemplate;
  PickupDropper* dropper = nullptr;
};

TEST_F(PickupDropperTest, ChanceGrowsOnePointPerSecondOfGameTimeAndStandsStillWhilePaused) {
  Frame(60);
  EXPECT_NEAR(dropper->powerUpChancePercent, 1.0f, 1e-3f);
  Time::SetTimeScale(0);
  // At the running pace these frames would add 2 points. A single one would add about 0.017, well
  // over the tolerance, so even one frame counted during the pause fails the test.
  Frame(120);
  EXPECT_NEAR(dropper->powerUpChancePercent, 1.0f, 1e-3f);
}

// With both flags false the case must give some drops and some failures over the 200 rolls.
struct ChanceCase {
  const char* name;
  float chance;
  bool alwaysDrops;
  bool neverDrops;
};

class ChanceTable : public PickupDropperTest, public ::testing::WithParamInterface<ChanceCase> {};

TEST_P(ChanceTable, RollAgainstTheChance) {
  const ChanceCase& c = GetParam();
  int drops = 0;
  for (int i = 0; i < 200; i++) {
    // Set again for each roll, since a drop zeroes it and the later rolls would then all fail. No
    // frame runs in the loop, so the chance can't grow and exact comparison works.
    dropper->powerUpChancePercent = c.chance;
    if (dropper->SpawnPickupWithChance(Vec3(1, 2, 0))) {
      drops++;
      EXPECT_EQ(dropper->powerUpChancePercent, 0.0f);
    } else {
      EXPECT_EQ(dropper->powerUpChancePercent, c.chance);  // a failed roll changes nothing
    }
  }
  if (c.alwaysDrops) {
    EXPECT_EQ(drops, 200);
  }
  if (c.neverDrops) {
    EXPECT_EQ(drops, 0);
  }
  // At 51 passes in 100, 200 equal results in a row are practically impossible, so this holds
  // without a fixed random seed.
  if (!c.alwaysDrops && !c.neverDrops) {
    EXPECT_GT(drops, 0);
    EXPECT_LT(drops, 200);
  }
}

// A roll must be below the chance to pass: 50.2 lets 0 to 50 through, while a chance of exactly 99
// would still fail on a roll of 99.
INSTANTIATE_TEST_SUITE_P(Chances, ChanceTable,
                         ::testing::Values(ChanceCase{"Zero", 0.0f, false, true},    // no roll is below 0
                                           ChanceCase{"Half", 50.2f, false, false},  // 51 of 100 rolls pass
                                           ChanceCase{"AboveTheHighestRoll", 99.01f, true, false},  // 99
                                           ChanceCase{"OverAHundred", 150.0f, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickupDropperTest, ThreeCallsInOneFrameAtFullChanceGiveOnePickup) {
  dropper->powerUpChancePercent = 100;
  int made = 0;
  // The first call succeeds and zeroes the chance; the other two roll against 0 because no game
  // time passes between them.
  for (int i = 0; i < 3; i++)
    if (dropper->SpawnPickupWithChance(Vec3(0, 0, 0))) made++;
  EXPECT_EQ(made, 1);
  EXPECT_EQ(Pickups(), 1u);
  EXPECT_EQ(dropper->powerUpChancePercent, 0.0f);
}

TEST_F(PickupDropperTest, CertainDropLeavesTheChanceAndIsPlacedUnrotated) {
  dropper->powerUpChancePercent = 37.5f;
  GameObject* p = dropper->SpawnPickup(Vec3(3, -4, 0));
  ASSERT_NE(p, nullptr);
  // 37.5 is neither 0 nor 100, so both a reset and a forced full chance would show here.
  EXPECT_EQ(dropper->powerUpChancePercent, 37.5f);
  EXPECT_EQ(p->position2(), Vec2(3, -4));
  EXPECT_EQ(p->rotation(), 0.0f);
  auto drops = Events("pickup_drop");
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_NE(drops[0].find("\"certain\":true"), std::string::npos);
  EXPECT_NE(drops[0].find("\"type\":\"HealthSmall\""), std::string::npos);
}

TEST_F(PickupDropperTest, EntriesAreDrawnInProportionToHowOftenTheyAreListed) {
  Template rare{"Pickup_Grinder", [](GameObject& root) { root.Add<Pickup>().type = PickupType::Grinder; }};
  // Three of four entries are common, so about 300 and 100 of the 400 drops are expected. The
  // bounds below accept 51 to 133 rare ones, wide enough for chance but too narrow for an even
  // split of 200 each.
  dropper->pickups = {&pickupTemplate, &pickupTemplate, &pickupTemplate, &rare};
  for (int i = 0; i < 400; i++) dropper->SpawnPickup(Vec3());
  size_t common = Pickups(), rares = ActiveCopies("Pickup_Grinder");
  EXPECT_EQ(common + rares, 400u);
  EXPECT_GT(common, 2 * rares);
  EXPECT_GT(rares, 50u);
}

}  // namespace
}  // namespace lf
