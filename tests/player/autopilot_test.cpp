// The autopilot's judgement from what lies around the vehicle: flee and aim at enemies,
// keep off hazards, go for pickups when it is safe, and restart after a game over.
#include "player/autopilot.h"

#include "../score/loop_fixture.h"
#include "core/types.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"
#include "pickups/pickup.h"
#include "player/player_controller.h"

namespace lf {
namespace {

// Checks where the autopilot steers and aims, given what lies around a point. The tests place
// tagged, layered circles around the origin, and all but the last ask Decide there for a move and
// an aim, so no frame has to run. The last one runs frames and reads the result off the player
// controller's sticks. Layer names are set before any object exists because Thing looks its layer
// up by name.
class AutopilotTest : public testing::LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    PhysicsLayers::Set({"Default", "TransparentFX", "IgnoreRaycast", "Player", "Enemy", "EnemyShot", "Hazard",
                        "Pickup"});
    GameObject& vehicle = scene().CreateObject("Player");
    vehicle.SetTag("Player");
    // Disabled, but still reachable through playerInstance, so a test can set its health and the
    // last test can switch it on.
    vehicle.Add<PlayerController>().SetEnabled(false);
    vehicle.Add<CircleCollider>();
    pilot = &scene().CreateObject("Autopilot").Add<Autopilot>();
  }
  void TearDown() override {
    LoopFixture::TearDown();
    // The layer names are static state that outlives the fixture, so they are put back for later
    // tests.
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
  // Beyond the firing range; a zero aim is how Decide says to hold fire.
  Thing("Enemy", "Enemy", Vec2(13.5f, 0));
  EXPECT_EQ(pilot->Decide(Vec2(0, 0)).aim, Vec2());
}

TEST_F(AutopilotTest, GoesForAPickupButNotIntoAPit) {
  GameObject& pickup = Thing("", "Pickup", Vec2(0, 5));
  pickup.Add<Pickup>();
  Autopilot::Decision d = pilot->Decide(Vec2(0, 0));
  EXPECT_GT(d.move.y, 0.5f);
  // With radius 0.4 the pit covers y from 0.5 to 1.3, between the vehicle and the pickup at 5.
  Thing("", "Hazard", Vec2(0, 0.9f));  // a pit right on the way
  d = pilot->Decide(Vec2(0, 0));
  EXPECT_LT(d.move.y, 0.0f);
}

TEST_F(AutopilotTest, LeavesHealthLyingWhenTheVehicleIsWellAndTakesWeapons) {
  GameObject& health = Thing("", "Pickup", Vec2(0, 5));
  health.Add<Pickup>().type = PickupType::HealthSmall;
  PlayerController::playerInstance->health = 100;
  EXPECT_LT(pilot->Decide(Vec2(0, 0)).move.y, 0.5f);
  PlayerController::playerInstance->health = 40;
  EXPECT_GT(pilot->Decide(Vec2(0, 0)).move.y, 0.5f);
  // Same object, same place, full health: only the type differs from the first check.
  health.Get<Pickup>()->type = PickupType::Laser;
  PlayerController::playerInstance->health = 100;
  EXPECT_GT(pilot->Decide(Vec2(0, 0)).move.y, 0.5f);
}

TEST_F(AutopilotTest, DrivesThroughTheInputOnly) {
  Thing("Enemy", "Enemy", Vec2(-3, 0));
  Frame(2);
  PlayerController* p = PlayerController::playerInstance;
  p->SetEnabled(true);
  Frame(2);
  EXPECT_GT(p->leftStick.x, 0.5f);
  EXPECT_LT(p->rightStick.x, -0.5f);
  p->SetEnabled(false);
}

}  // namespace
}  // namespace lf
