// The autopilot's judgement from what lies around the vehicle: flee and aim at enemies,
// keep off hazards, go for pickups when it is safe, and restart after a game over.
#include "autopilot/autopilot.h"

#include "support/loop_fixture.h"
#include "core/types.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"
#include "enemies/gnasty.h"
#include "hazards/hazards.h"
#include "pickups/pickup.h"
#include "player/player_controller.h"

namespace lf {
namespace {

class AutopilotTest : public testing::LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    PhysicsLayers::Set(
        {"Default", "TransparentFX", "IgnoreRaycast", "Player", "Enemy", "EnemyShot", "Hazard", "Pickup"});
    GameObject& vehicle = scene().CreateObject("Player");
    vehicle.SetTag("Player");
    vehicle.Add<PlayerController>().SetEnabled(false);
    vehicle.Add<CircleCollider>();
    pilot = &scene().CreateObject("Autopilot").Add<Autopilot>();
  }
  void TearDown() override {
    LoopFixture::TearDown();
    PhysicsLayers::Reset();
  }
  GameObject& Thing(const char* tag, const char* layer, Vec2 at) {
    GameObject& o = scene().CreateObject(tag);
    o.SetTag(tag);
    o.SetLayer(PhysicsLayers::IndexOf(layer));
    o.SetPosition(at);
    o.Add<CircleCollider>().radius = 0.4f;
    return o;
  }
  // A pit as the layers place it: its lower-left corner on the cell's corner.
  GameObject& Pit(int x, int y) {
    GameObject& o = scene().CreateObject("Pit");
    o.SetLayer(PhysicsLayers::IndexOf("Hazard"));
    o.SetPosition(Vec2(float(x), float(y)));
    BoxColliderDef def;
    def.size = Vec2(0.7f, 0.7f);
    def.offset = Vec2(0.5f, 0.5f);
    def.isTrigger = true;
    o.Add<BoxCollider>(def);
    o.Add<PitController>().SetEnabled(false);
    return o;
  }
  Autopilot* pilot = nullptr;
};

TEST_F(AutopilotTest, BacksAwayFromAnEnemyAndAimsAtIt) {
  Thing("Enemy", "Enemy", Vec2(3, 0));
  Autopilot::Decision d = pilot->Decide(Vec2(0, 0));
  EXPECT_LT(d.move.x, -0.5f);
  EXPECT_NEAR(d.aim.x, 1.0f, 1e-4f);
  EXPECT_NEAR(d.aim.y, 0.0f, 1e-4f);
}

TEST_F(AutopilotTest, HoldsFireWhenNothingIsInRange) {
  Thing("Enemy", "Enemy", Vec2(13.5f, 0));
  EXPECT_EQ(pilot->Decide(Vec2(0, 0)).aim, Vec2());
}

TEST_F(AutopilotTest, GoesForAPickupRoundARowOfPitsOnTheWay) {
  GameObject& pickup = Thing("", "Pickup", Vec2(0.5f, 6.5f));
  pickup.Add<Pickup>();
  const Vec2 me(0.5f, 0.5f);
  Autopilot::Decision d = pilot->Decide(me);
  EXPECT_EQ(pilot->goalCell(), NavGrid::CellAt(Vec2(0.5f, 6.5f)));
  EXPECT_GT(d.move.y, 0.9f) << "straight at it while the way is open";

  for (int x = -2; x <= 2; x++) Pit(x, 3);  // a row of pits right across the way
  d = pilot->Decide(me);
  EXPECT_EQ(pilot->goalCell(), NavGrid::CellAt(Vec2(0.5f, 6.5f)));
  ASSERT_GT(pilot->routeLength(), 0);
  for (int i = 0; i < pilot->routeLength(); i++) {
    const int c = pilot->routeCell(i);
    EXPECT_FALSE(NavGrid::Y(c) == 3 && std::abs(NavGrid::X(c)) <= 2) << "the route runs over a pit at step " << i;
  }
  EXPECT_EQ(pilot->routeCell(pilot->routeLength() - 1), pilot->goalCell());
  EXPECT_LT(d.move.y, 0.9f) << "it turns off the straight line";
}

TEST_F(AutopilotTest, LeavesHealthLyingWhenTheVehicleIsWellAndTakesWeapons) {
  GameObject& health = Thing("", "Pickup", Vec2(0.5f, 5.5f));
  health.Add<Pickup>().type = PickupType::HealthSmall;
  const int there = NavGrid::CellAt(Vec2(0.5f, 5.5f));
  PlayerController::current->health = 100;
  pilot->Decide(Vec2(0.5f, 0.5f));
  EXPECT_NE(pilot->goalCell(), there);
  PlayerController::current->health = 40;
  EXPECT_GT(pilot->Decide(Vec2(0.5f, 0.5f)).move.y, 0.9f);
  EXPECT_EQ(pilot->goalCell(), there);
  health.Get<Pickup>()->type = PickupType::Laser;
  PlayerController::current->health = 100;
  EXPECT_GT(pilot->Decide(Vec2(0.5f, 0.5f)).move.y, 0.9f);
  EXPECT_EQ(pilot->goalCell(), there);
}

TEST_F(AutopilotTest, DrivesThroughTheInputOnly) {
  Thing("Enemy", "Enemy", Vec2(-3, 0));
  Frame(2);
  PlayerController* p = PlayerController::current;
  p->SetEnabled(true);
  Frame(2);
  EXPECT_GT(p->leftStick.x, 0.5f);
  EXPECT_LT(p->rightStick.x, -0.5f);
  p->SetEnabled(false);
}

// Leading: the aim point is where the target will be when a shot fired now gets there.
TEST(AutopilotLead, AimsWhereTheShotMeetsTheTarget) {
  struct Case {
    const char* name;
    Vec2 at, velocity;
    float speed;
    bool leads;
  };
  const Case cases[] = {
      {"still", {6, 0}, {0, 0}, 18, false},
      {"crossing", {6, 0}, {0, 3}, 18, true},
      {"coming", {8, 2}, {-4, 0}, 11, true},
      {"beam", {6, 0}, {0, 3}, 0, false},
      {"too fast to catch", {6, 0}, {30, 0}, 18, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec2 aim = Autopilot::Lead(Vec2(0, 0), c.at, c.velocity, c.speed);
    if (!c.leads) {
      EXPECT_EQ(aim, c.at);
      continue;
    }
    // The target's time to the aim point equals the shot's.
    const float t = (aim - c.at).Length() / c.velocity.Length();
    EXPECT_NEAR(aim.Length() / c.speed, t, 1e-3f);
    EXPECT_GT(Vec2::Dot(aim - c.at, c.velocity), 0);
  }
}

// Gnasty kills at a touch and hunts the vehicle: the plan keeps to cells it can reach
// first, the goal lies farther off than where the vehicle stands, and the first move is
// away.
TEST_F(AutopilotTest, RunsFromADeadlyHunterAndShootsAtIt) {
  GameObject& gnasty = Thing("Enemy", "Enemy", Vec2(4, 0.5f));
  gnasty.Get<CircleCollider>()->radius = 1.35f;
  gnasty.Add<GnastyController>().SetEnabled(false);
  const Vec2 me(0.5f, 0.5f);
  const Autopilot::Decision d = pilot->Decide(me);
  ASSERT_GE(pilot->goalCell(), 0);
  EXPECT_GT((NavGrid::Centre(pilot->goalCell()) - Vec2(4, 0.5f)).Length(), 3.5f + 2);
  EXPECT_LT(d.move.x, -0.3f);
  EXPECT_GT(d.aim.x, 0.9f);
}

// A beginner's aim wanders by a few degrees; the best aims true.
TEST_F(AutopilotTest, ABeginnersAimWandersAndTheBestAimsTrue) {
  Thing("Enemy", "Enemy", Vec2(6, 0));
  pilot->skill = 1;
  EXPECT_NEAR(pilot->Decide(Vec2(0, 0)).aim.y, 0.0f, 1e-5f);
  pilot->skill = 0;
  float widest = 0;
  for (int i = 0; i < 40; i++) {
    Frame(30);  // the error is drawn anew every 0.4 s of game time
    widest = std::fmax(widest, std::fabs(pilot->Decide(Vec2(0, 0)).aim.y));
  }
  EXPECT_GT(widest, 0.05f);
  EXPECT_LT(widest, 0.3f);  // within 16 degrees
}

}  // namespace
}  // namespace lf
