// The vehicle's controls: dead zones, headings, driving speed, firing and the pause key.
#include "player/player_controller.h"

#include <cmath>

#include "support/game_fixture.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/animation.h"
#include "engine/render/particles.h"
#include "menus/pause_menu.h"

namespace lf::testing {
namespace {

/// Stands in for the turret's gun controller: remembers what it was told this frame.
class ShootRecorder : public Component {
  LF_COMPONENT(ShootRecorder)
 public:
  // The messages arrive by name, so these strings have to match the ones the player controller
  // sends to its turret object.
  static void RegisterMessages(MessageTable<ShootRecorder>& m) {
    m.On("StartShooting", &ShootRecorder::StartShooting);
    m.On("StopShooting", &ShootRecorder::StopShooting);
  }
  void StartShooting() {
    starts++;
    shooting = true;
  }
  void StopShooting() {
    stops++;
    shooting = false;
  }
  // Both counts run on for the whole test and are never reset, while `shooting` holds only the
  // latest message. Their sum therefore tells how many messages came in, whichever kind they were.
  int starts = 0, stops = 0;
  bool shooting = false;
};

class PlayerControllerTest : public GameTest {
 protected:
  // No frame is run here after the build, so the first Frame() in a test is the vehicle's first.
  // The exact message counts below depend on that.
  void SetUp() override {
    GameTest::SetUp();
    scene().Build([&] {
      GameObject& menuObject = scene().CreateObject("PauseMenuController");
      menu = &menuObject.Add<PauseMenuController>();
      scene().CreateObject("PauseMenu", &menuObject);

      GameObject& root = scene().CreateObject("Player");
      root.SetTag("Player");
      pc = &root.Add<PlayerController>();
      pc->rb = &root.Add<Rigidbody>();
      root.Add<CircleCollider>();
      pc->anim = &root.Add<Animator>();
      // Body and turret are siblings under the root, so turning one does not carry the other along
      // and their headings can be checked separately.
      GameObject& body = scene().CreateObject("PlayerBody", &root);
      GameObject& turret = scene().CreateObject("PlayerTurret", &root);
      recorder = &turret.Add<ShootRecorder>();
      GameObject& dust = scene().CreateObject("Dust", &body);
      pc->dustParticles = &dust.Add<ParticleSystem>();
      // Left off so that dust seen playing in the stick test was started by driving and not by the
      // scene's start.
      pc->dustParticles->playOnAwake = false;
      pc->playerBody = body.handle();
      pc->playerTurret = turret.handle();
    });
  }
  // An injected stick holds until the next call, so one call can drive many frames. Leaving out
  // `right` centres that stick.
  void Sticks(Vec2 left, Vec2 right = {}) {
    engine->input().InjectStick(0, left);
    engine->input().InjectStick(1, right);
  }
  float BodyHeading() const { return pc->playerBody.Get()->rotation(); }
  float TurretHeading() const { return pc->playerTurret.Get()->rotation(); }
  Vec2 Velocity() const { return pc->rb->velocity(); }
  float SpeedParam() const { return pc->anim->GetFloat("Speed"); }

  PauseMenuController* menu = nullptr;
  PlayerController* pc = nullptr;
  ShootRecorder* recorder = nullptr;
};

TEST_F(PlayerControllerTest, WithNoInputTheVehicleStandsUnrotatedAndTheGunsAreStopped) {
  // Checked before any Frame(): the controller has to be registered as soon as the scene is built.
  EXPECT_EQ(PlayerController::current, pc);
  Frame();
  EXPECT_EQ(BodyHeading(), 0);
  EXPECT_EQ(TurretHeading(), 0);
  EXPECT_EQ(Velocity(), Vec2());
  EXPECT_EQ(SpeedParam(), 0);
  EXPECT_EQ(recorder->stops, 1);
  EXPECT_EQ(recorder->starts, 0);
}

TEST_F(PlayerControllerTest, TheLeftStickTurnsPastItsDeadZoneAndDrivesPastTwice) {
  struct Case {
    const char* what;
    Vec2 stick;
    // Degrees from straight down, growing counterclockwise: right is 90, up 180, left 270, and so
    // the diagonal (1, 1) is 135.
    float heading;  // expected body heading (the previous one stays at or under 0.1)
    float speed;    // expected speed
    // The stick's length, not capped as the speed is: (1, 1) gives 1.414 here but still drives at
    // 5, not 7.07. It is 0 whenever the vehicle halts, even with the stick at 0.2.
    float speedParam;
  };
  const float s = 5;  // speedMultiplier
  const Case cases[] = {
      {"straight right", {1, 0}, 90, s, 1},
      {"at the dead zone keeps the heading", {0, 0.1f}, 90, 0, 0},
      {"0.15 turns without moving", {0, 0.15f}, 180, 0, 0},
      {"exactly 0.2 turns and still halts", {-0.2f, 0}, 270, 0, 0},
      {"half way", {0, -0.5f}, 0, 2.5f, 0.5f},
      {"full diagonal", {1, 1}, 135, s, std::sqrt(2.0f)},
  };
  // One vehicle goes through the cases in order, so they can't be shuffled freely: the second
  // expects the 90 left by the first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sticks(c.stick);
    Frame();
    float expected = c.heading;
    // The remainder brings the difference into -180 to 180, so a heading reported as -90 also
    // matches 270.
    EXPECT_NEAR(std::remainder(BodyHeading() - expected, 360.0f), 0, 1e-3f);
    EXPECT_NEAR(Velocity().Length(), c.speed, 1e-4f);
    EXPECT_NEAR(SpeedParam(), c.speedParam, 1e-5f);
    // A halted vehicle has no direction to compare, so only the dust is checked for it.
    if (c.speed > 0) {
      // The vehicle drives along its body's downward axis, which points along the stick.
      Vec2 dir = c.stick.Normalized();
      EXPECT_NEAR(Vec2::Dot(Velocity().Normalized(), dir), 1, 1e-5f);
      EXPECT_TRUE(pc->dustParticles->isPlaying());
    } else {
      EXPECT_FALSE(pc->dustParticles->isEmitting());
    }
  }
}

TEST_F(PlayerControllerTest, DrivingRightForASecondCoversSpeedMultiplierUnits) {
  Frame();
  Vec2 start = pc->gameObject().position2();
  Sticks({1, 0});
  // 60 steps of 1/60 s at speed 5 make 5 units. One step is about 0.083, so the tolerance of 0.1
  // forgives a single step more or less.
  Frame(61);  // the velocity set in a frame moves the body from the next step on
  EXPECT_NEAR(pc->gameObject().position2().x - start.x, 5.0f, 0.1f);
  EXPECT_NEAR(pc->gameObject().position2().y, start.y, 1e-3f);
}

TEST_F(PlayerControllerTest, TheRightStickAimsAndFiresOnlyPastItsDeadZone) {
  Sticks({}, {0.2f, 0});
  Frame();
  EXPECT_TRUE(recorder->shooting);
  EXPECT_NEAR(TurretHeading(), 90, 1e-4f);
  Sticks({}, {0, 0.1f});  // exactly 0.1: stops, heading kept
  Frame();
  EXPECT_FALSE(recorder->shooting);
  EXPECT_NEAR(TurretHeading(), 90, 1e-4f);
  Sticks({}, {});  // released: the turret keeps its heading, the guns stop that frame
  Frame();
  EXPECT_FALSE(recorder->shooting);
  EXPECT_NEAR(TurretHeading(), 90, 1e-4f);
  // Three frames ran: one start, then two stops.
  EXPECT_EQ(recorder->starts + recorder->stops, 3);  // one message every frame
}

TEST_F(PlayerControllerTest, AHeldFireShootsAlongTheTurretAndOnlyTheBoundOneDoes) {
  Input& in = engine->input();
  Sticks({}, {0.5f, 0});  // aim right, then let go: the turret keeps that heading
  Frame();
  Sticks({}, {});
  Frame();
  ASSERT_FALSE(recorder->shooting);
  // The pointer to the right of the vehicle, as the turret already faces.
  in.InjectMouseMove(engine->camera().WorldToScreen(pc->gameObject().position2() + Vec2(5, 0)));
  ASSERT_TRUE(in.InjectHold("MouseLeft", true));  // the default Fire
  Frame();
  EXPECT_TRUE(recorder->shooting);
  EXPECT_NEAR(TurretHeading(), 90, 1e-3f);
  ASSERT_TRUE(in.InjectHold("MouseLeft", false));
  Frame();
  EXPECT_FALSE(recorder->shooting);

  ActionBinding space;
  ASSERT_TRUE(Input::ParseBinding("+key:Space", space));
  in.SetBinding(Input::Action("Fire"), InputDevice::KeyboardMouse, space);
  ASSERT_TRUE(in.InjectHold("MouseLeft", true));
  Frame();
  EXPECT_FALSE(recorder->shooting) << "the old binding still fires";
  // The mouse is let go first, so that the shot below can only come from Space.
  ASSERT_TRUE(in.InjectHold("MouseLeft", false));
  ASSERT_TRUE(in.InjectHold("Space", true));
  Frame();
  EXPECT_TRUE(recorder->shooting);
  EXPECT_NEAR(TurretHeading(), 90, 1e-3f);
}

TEST_F(PlayerControllerTest, PauseFreezesTheControlsAndThePauseKeyFlipsIt) {
  Frame();
  engine->input().InjectPress("Pause");
  Frame();
  EXPECT_TRUE(menu->isPaused);
  // The total is compared because `shooting` alone would not show a repeated stop message.
  int messages = recorder->starts + recorder->stops;
  Sticks({1, 0}, {1, 0});
  Frame(3);
  EXPECT_EQ(BodyHeading(), 0);
  EXPECT_EQ(recorder->starts + recorder->stops, messages);  // the guns keep their state
  engine->input().InjectPress("Pause");
  Frame();
  EXPECT_FALSE(menu->isPaused);
  // The sticks pushed during the pause are still held, so this further frame turns the body and
  // fires without new input.
  Frame();
  EXPECT_NEAR(BodyHeading(), 90, 1e-4f);
  EXPECT_TRUE(recorder->shooting);
}

TEST_F(PlayerControllerTest, AfterDeathNothingIsReadNotEvenPause) {
  Frame();
  // Set directly, after one live frame with centred sticks, so the heading of 0 and the absence of
  // starts show that the later input was ignored. Stop messages are not checked.
  pc->isDead = true;
  Sticks({1, 0}, {1, 0});
  engine->input().InjectPress("Pause");
  Frame(2);
  EXPECT_FALSE(menu->isPaused);
  EXPECT_EQ(BodyHeading(), 0);
  EXPECT_EQ(recorder->starts, 0);
}

}  // namespace
}  // namespace lf::testing
