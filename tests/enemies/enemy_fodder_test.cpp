// The fodder enemy: the eight-way heading rule at its boundary bearings, its speed, and
// what each way of dying pays.
#include "enemies/enemy_fodder.h"

#include <cmath>

#include "support/damage_counter.h"
#include "support/loop_fixture.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui.h"
#include "pickups/pickup.h"
#include "pickups/pickup_dropper.h"
#include "player/player_controller.h"
#include "score/score_controller.h"

namespace lf {
namespace {

using testing::DamageCounter;

// Tests the heading rule as a plain function over a table of bearings, then a live fodder in a
// scene with a player who stands still at (10, 10). SetUp runs one frame, so the fodder has had
// its first run before a test changes a field or sends damage. The death tests read the score,
// splatter, drops and kill events, and contacts are handed straight to the collision handler
// without physics.
struct Heading {
  const char* name;
  Vec2 toPlayer;
  Vec2 expected;
};

class EightWayRule : public ::testing::TestWithParam<Heading> {};

TEST_P(EightWayRule, RoundsEachComponentOfTheUnitDirectionHalvesToEven) {
  const Heading& h = GetParam();
  EXPECT_EQ(EnemyFodderController::EightWay(h.toPlayer), h.expected) << h.name;
}

// Degrees run counterclockwise from +x. The length of 7 makes the rule normalise first: rounding
// the raw components would give values well beyond 1.
Vec2 Bearing(float degrees) { return Vec2(std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad)) * 7; }

// At 29 degrees the sine is 0.485 and rounds to 0; at 31 it is 0.515 and rounds to 1 while the
// cosine still rounds to 1, so the heading turns diagonal. A zero vector must yield no heading.
INSTANTIATE_TEST_SUITE_P(
    Bearings, EightWayRule,
    ::testing::Values(Heading{"East", Bearing(0), {1, 0}}, Heading{"Below30", Bearing(29), {1, 0}},
                      // A y component of exactly 0.5 rounds to 0: the 30 degree boundary runs east.
                      Heading{"Exactly30", Vec2(0.8660254f, 0.5f) * 4, {1, 0}}, Heading{"Above30", Bearing(31), {1, 1}},
                      Heading{"NorthEast", Bearing(45), {1, 1}}, Heading{"Below60", Bearing(59), {1, 1}},
                      Heading{"Exactly60", Vec2(0.5f, 0.8660254f) * 4, {0, 1}}, Heading{"North", Bearing(90), {0, 1}},
                      Heading{"West", Bearing(180), {-1, 0}},
                      Heading{"Exactly150", Vec2(-0.8660254f, 0.5f) * 4, {-1, 0}},
                      Heading{"SouthWest", Bearing(-135), {-1, -1}}, Heading{"South", Bearing(-90), {0, -1}},
                      Heading{"OnThePlayer", Vec2(0, 0), {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Guards the Exactly rows above. If normalising gave a hair less than 0.5, they would pass without
// ever trying the tie.
TEST(EightWayRuleInputs, TheBoundaryCasesReallyNormaliseToAHalf) {
  EXPECT_EQ((Vec2(0.8660254f, 0.5f) * 4).Normalized().y, 0.5f);
  EXPECT_EQ((Vec2(0.5f, 0.8660254f) * 4).Normalized().x, 0.5f);
}

class EnemyFodderTest : public testing::LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    GameObject& hud = scene().CreateObject("Score");
    hud.Add<UIText>();
    score = &hud.Add<ScoreController>();
    pickupTemplate = {"Pickup_ArmorSmall", [](GameObject& root) { root.Add<Pickup>(); }};
    dropper = &scene().CreateObject("PickupDropper").Add<PickupDropper>();
    dropper->pickups.push_back(&pickupTemplate);
    GameObject& vehicle = scene().CreateObject("Player");
    vehicle.SetTag("Player");
    vehicle.SetPosition(Vec2(10, 10));
    player = &vehicle.Add<PlayerController>();
    player->SetEnabled(false);  // stands still; only its position is read
    hits = &vehicle.Add<DamageCounter>();
    GameObject& f = scene().CreateObject("EnemyFodder");
    f.SetTag("Enemy");
    body = &f.Add<Rigidbody>();
    fodder = &f.Add<EnemyFodderController>();
    Frame();
  }

  ScoreController* score = nullptr;
  // A member and not a local of SetUp, because the dropper keeps its address for the whole test.
  Template pickupTemplate;
  PickupDropper* dropper = nullptr;
  PlayerController* player = nullptr;
  DamageCounter* hits = nullptr;
  Rigidbody* body = nullptr;
  EnemyFodderController* fodder = nullptr;
};

TEST_F(EnemyFodderTest, RunsDiagonallyAtTheStraightSpeedAndFacesItsRun) {
  RunSeconds(0.2f);
  EXPECT_EQ(fodder->targetDirection, Vec2(1, 1));
  // The heading (1, 1) is 1.41 long, so it has to be normalised before the speed is applied: about
  // 2.12 on each axis, 3 in all.
  EXPECT_NEAR(body->velocity().Length(), 3.0f, 1e-4f);
  // The sprite's downward axis leads, and (0, -1) turned by 135 degrees points up and to the
  // right.
  EXPECT_NEAR(fodder->gameObject().rotation(), 135.0f, 1e-3f);
}

TEST_F(EnemyFodderTest, WithoutRotateBehaviourItRunsTheSameWayUnturned) {
  // Cleared only after SetUp's frame; the rotation of 0 below also shows that this first frame did
  // not turn the fodder.
  fodder->rotateBehaviour = false;
  RunSeconds(0.2f);
  EXPECT_EQ(fodder->targetDirection, Vec2(1, 1));
  EXPECT_EQ(fodder->gameObject().rotation(), 0.0f);
}

struct DeathCase {
  const char* name;
  int amount;
  bool rewarded;
};

class FodderDeath : public EnemyFodderTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(FodderDeath, AnyAmountKillsOnlyTheRemovalAmountPaysNothing) {
  const DeathCase& c = GetParam();
  // With a certain drop, a missing pickup means the reward was withheld and not that luck was bad.
  dropper->powerUpChancePercent = 100;
  Send(&fodder->gameObject(), "TakeDamage", int32_t(c.amount));
  EXPECT_FALSE(fodder->gameObject().activeSelf());
  EXPECT_EQ(ActiveCopies("Splatter"), 1u);
  // 110 is 100 points times the 1.1 checked below, so the multiplier steps up before the kill is
  // paid.
  EXPECT_EQ(score->currentScore, c.rewarded ? 110 : 0);
  EXPECT_EQ(score->scoreMultiplier, c.rewarded ? 1.1f : 1.0f);
  EXPECT_EQ(ActiveCopies("Pickup_ArmorSmall"), c.rewarded ? 1u : 0u);
  auto kills = Events("kill");
  ASSERT_EQ(kills.size(), 1u);
  EXPECT_NE(kills[0].find(c.rewarded ? "\"reward\":true" : "\"reward\":false"), std::string::npos);
}

// Zero and a negative amount kill and pay as well: the size of a hit does not matter unless it is
// 9999.
INSTANTIATE_TEST_SUITE_P(Amounts, FodderDeath,
                         ::testing::Values(DeathCase{"One", 1, true}, DeathCase{"Zero", 0, true},
                                           DeathCase{"Negative", -5, true}, DeathCase{"Removal", 9999, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemyFodderTest, TouchingTheVehicleOrASplitterHurtsItAndEndsTheFodderWithoutReward) {
  struct Case {
    const char* tag;
    bool hurts;
  } cases[] = {{"Player", true}, {"Tower", true}, {"Wall", false}, {"Enemy", false}};
  for (const Case& c : cases) {
    // One fodder serves all the cases, and a harmful touch switches it off, so it is revived
    // before the next.
    fodder->gameObject().SetActive(true);
    GameObject& other = scene().CreateObject(c.tag);
    other.SetTag(c.tag);
    DamageCounter& counter = other.Add<DamageCounter>();
    Collision contact;
    contact.other = &other;
    fodder->OnCollisionEnter(contact);
    EXPECT_EQ(counter.total, c.hurts ? 10 : 0) << c.tag;
    EXPECT_EQ(fodder->gameObject().activeSelf(), !c.hurts) << c.tag;
  }
  // Read after all four touches, so neither of the two that ended the fodder may have paid or
  // moved the multiplier.
  EXPECT_EQ(score->currentScore, 0);
  EXPECT_EQ(score->scoreMultiplier, 1.0f);
}

}  // namespace
}  // namespace lf
