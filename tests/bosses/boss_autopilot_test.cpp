// The autopilot against the bosses: it shoots what can be hurt (a live segment, not the
// snake's head, a wreck or a segment still piled on the head, nor a tank already
// exploding) and keeps its distance from the tank's edge, not from its centre.
#include "autopilot/autopilot.h"

#include "support/loop_fixture.h"
#include "bosses/snake_boss.h"
#include "bosses/tank_boss.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"
#include "player/player_controller.h"

namespace lf {
namespace {

class BossAutopilotTest : public testing::LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    PhysicsLayers::Set(
        {"Default", "TransparentFX", "IgnoreRaycast", "Player", "Enemy", "EnemyShot", "Hazard", "Pickup", "Splitter"});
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
  GameObject& Enemy(Vec2 at, const char* layer = "Enemy") {
    GameObject& o = scene().CreateObject("Enemy");
    o.SetTag("Enemy");
    o.SetLayer(PhysicsLayers::IndexOf(layer));
    o.SetPosition(at);
    o.Add<CircleCollider>().radius = 0.5f;
    return o;
  }
  SnakeBossPiece& Segment(Vec2 at, bool moved, bool dead) {
    SnakeBossPiece& p = Enemy(at, "Splitter").Add<SnakeBossPiece>();
    p.SetEnabled(false);  // placed by hand; only what it is counts
    p.hasMoved = moved;
    p.isDead = dead;
    return p;
  }
  static float Bearing(Vec2 aim) { return std::atan2(aim.y, aim.x) * kRadToDeg; }

  Autopilot* pilot = nullptr;
};

TEST_F(BossAutopilotTest, AimsAtALiveSegmentPastTheHeadWrecksAndSleepingSegments) {
  Enemy(Vec2(2, 0), "Splitter").Add<SnakeBossController>().SetEnabled(false);  // the head, nearest
  Segment(Vec2(0, 2.5f), false, false);                                        // still piled up: cannot be hurt yet
  Segment(Vec2(-3, 0), true, true);                                            // a wreck
  Segment(Vec2(0, -4), true, false);                                           // the one worth shooting
  const Autopilot::Decision d = pilot->Decide(Vec2(0, 0));
  EXPECT_NEAR(Bearing(d.aim), -90.0f, 1e-3f);
}

TEST_F(BossAutopilotTest, ShootsPastTheHeadAtASegmentItDoesNotShieldAndCirclesWhenAllAreShielded) {
  Enemy(Vec2(3, 0), "Splitter").Add<SnakeBossController>().SetEnabled(false);  // the head
  Segment(Vec2(4.2f, 0.1f), true, false);  // right behind it: shots would hit the head
  Autopilot::Decision d = pilot->Decide(Vec2(0, 0));
  EXPECT_NEAR(Bearing(d.aim), Bearing(Vec2(4.2f, 0.1f)), 1e-3f) << "nothing better: still aims";
  EXPECT_GT(std::fabs(d.move.y), 0.3f) << "and works round to the side";
  Segment(Vec2(3.5f, 3), true, false);  // farther off the line, in the clear
  d = pilot->Decide(Vec2(0, 0));
  EXPECT_NEAR(Bearing(d.aim), Bearing(Vec2(3.5f, 3)), 1e-3f);
}

TEST_F(BossAutopilotTest, HoldsFireAtAnExplodingTankButStillKeepsAway) {
  GameObject& tank = Enemy(Vec2(4, 0));
  tank.Get<CircleCollider>()->radius = 2.2f;
  TankBossController& t = tank.Add<TankBossController>();
  t.SetEnabled(false);
  Autopilot::Decision d = pilot->Decide(Vec2(0, 0));
  EXPECT_NEAR(Bearing(d.aim), 0.0f, 1e-3f);
  t.isDead = true;
  d = pilot->Decide(Vec2(0, 0));
  EXPECT_EQ(d.aim, Vec2());
  EXPECT_LT(d.move.x, -0.5f);
}

TEST_F(BossAutopilotTest, KeepsItsDistanceFromABigEnemysEdge) {
  // Six units off, a small enemy would be no worry; the tank's edge is 3.8 units off.
  GameObject& tank = Enemy(Vec2(6, 0));
  tank.Get<CircleCollider>()->radius = 2.2f;
  const Autopilot::Decision d = pilot->Decide(Vec2(0, 0));
  EXPECT_LT(d.move.x, -0.5f);
}

}  // namespace
}  // namespace lf
