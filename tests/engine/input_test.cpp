// Input mapping: controllers through the actions (dead zone, buttons), keys, injected
// input, the mouse's right stick, stored bindings and the capture that remaps them.
#include "engine/input/input.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/input_actions.h"
#include "engine/bit_cast.h"
#include "engine/engine.h"
#include "engine/input/action_record.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "support/headless_engine.h"

namespace lf {
namespace {

// The tests read actions both by these ids and by name ("LeftStickHorizontal"), so both ways of
// asking are exercised.
const ActionId kLH = ToId(Actions::LeftStickHorizontal), kLV = ToId(Actions::LeftStickVertical);
const ActionId kRH = ToId(Actions::RightStickHorizontal), kRV = ToId(Actions::RightStickVertical);
const ActionId kFire = ToId(Actions::Fire), kPause = ToId(Actions::Pause);

// Gives each test its own headless engine. The clock and the preferences are global, so they are
// reset first; otherwise time and stored bindings would carry over from the test before.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Prefs::Reset();
    engine = testing::MakeHeadlessEngine();
  }
  void TearDown() override {
    engine.reset();
    Prefs::Reset();
  }
  // Looked up anew on each call, because some tests replace the engine halfway and a kept
  // reference would dangle.
  Input& input() { return engine->input(); }
  // A step is always 1/60 s, so frame counts below stand for times: 24 frames are 0.4 s.
  void Frame() { engine->Frame(1 / 60.f); }
  /// A finger's event at a point of the canvas (touch places are given in 0..1 of it).
  void Finger(Uint32 type, int64_t id, Vec2 canvasPoint) {
    const Vec2 canvas = engine->renderer().canvasSize();
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = canvasPoint.x / canvas.x;
    e.tfinger.y = canvasPoint.y / canvas.y;
    input().HandleEvent(e);
  }
  // The other fields stay zero, so no modifier is held. Tests hand the event straight to
  // HandleEvent, without SDL's queue.
  static SDL_Event KeyEvent(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    return e;
  }
  /// The recorder reads every action in one pass: it must give exactly what the reads one
  /// by one give (the axes to the bit).
  void ExpectCaptureMatchesReads() {
    // One capture is compared with many single reads of the same moment, so no frame and no event
    // may come between them.
    const ActionFrame f = ActionFrame::Capture(input());
    for (int i = 0; i < Input::actionCount(); i++) {
      const ActionId a{int16_t(i)};
      const std::string& name = Input::Info(a).name;
      // Compared as raw bits: 0 and -0 are equal as floats but would fail here, and a recording
      // must not lose that difference.
      EXPECT_EQ(BitCast<uint32_t>(f.axes[size_t(i)]), BitCast<uint32_t>(input().GetAxis(a)))
          << name << ": " << f.axes[size_t(i)] << " vs " << input().GetAxis(a);
      // Bit i belongs to action number i: action 3 is read from the bit worth 8. The shift binds
      // tighter than the &, so no brackets are needed around it.
      EXPECT_EQ((f.held >> i & 1u) != 0, input().GetButton(a)) << name;
      EXPECT_EQ((f.down >> i & 1u) != 0, input().GetButtonDown(a)) << name;
    }
  }
  std::unique_ptr<Engine> engine;
};

// ---- A virtual controller ------------------------------------------------------------

class VirtualControllerTest : public InputTest {
 protected:
  // The pad is attached before the base class builds the engine, and the frame at the end lets the
  // input find it. Tests can therefore set axes and buttons right away.
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    // SDL takes a plain function pointer, so the lambda below can capture nothing and reaches the
    // fixture through this field. The pointer stays good because TearDown detaches the pad before
    // the fixture is gone.
    desc.userdata = this;
    desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
      static_cast<VirtualControllerTest*>(self)->rumble = {low, high};
      return 0;
    };
    deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(deviceIndex, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(deviceIndex);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    InputTest::SetUp();
    Frame();  // the controller is picked up
  }
  void TearDown() override {
    // Undoes SetUp from the end: the engine goes first, so it no longer uses the controller when
    // the joystick is closed, detached and the subsystem shut down.
    InputTest::TearDown();
    if (joystick) SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(deviceIndex);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  }
  void SetAxis(SDL_GameControllerAxis a, float v) {
    // A trigger's 0..1 is the whole raw range of the virtual axis.
    if (a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) v = v * 2 - 1;
    // A stick's 1 becomes 32767 and its -1 becomes -32767, so both ways are equally long. A
    // trigger at 0.9 has become 0.8 by now and is sent as 26214; at rest it is sent as -32767.
    SDL_JoystickSetVirtualAxis(joystick, int(a), Sint16(std::lround(v * 32767.0f)));
  }
  void SetButton(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joystick, int(b), down ? 1 : 0);
  }

  int deviceIndex = -1;
  SDL_Joystick* joystick = nullptr;
  // The low and high motor levels of the last rumble call. SDL passes unsigned values, so -1 can
  // only mean that no call has come.
  std::pair<int, int> rumble{-1, -1};
};

TEST_F(VirtualControllerTest, VibrationDrivesEachMotorByLevel) {
  input().GetPlayer(0).SetVibration(0, 0.5f, 0.2f);
  // Half of 65535 is 32767.5, so the tolerance of 1 accepts rounding either way.
  EXPECT_NEAR(rumble.first, 32767, 1);
  EXPECT_EQ(rumble.second, 0);
  input().SetVibration(1, 1.0f, 0.1f);  // the low motor keeps running beside it
  EXPECT_NEAR(rumble.first, 32767, 1);
  EXPECT_EQ(rumble.second, 65535);
  // Back to the marker, so that a call made for player 1 would show.
  rumble = {-1, -1};
  input().GetPlayer(1).SetVibration(0, 1, 1);  // nobody's controller
  EXPECT_EQ(rumble.first, -1);
}

TEST_F(VirtualControllerTest, IsPickedUpWithoutEvents) { EXPECT_EQ(input().controllerCount(), 1); }

TEST_F(VirtualControllerTest, SticksReadThroughTheActionsPastARadialDeadZone) {
  struct Case {
    float deflection, expected;
  };
  // Inside or on the 0.15 dead zone nothing; beyond it rescaled so full deflection is 1.
  const Case cases[] = {{0.1f, 0}, {0.15f, 0}, {0.2f, (0.2f - 0.15f) / 0.85f}, {0.6f, 0.45f / 0.85f}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deflection);
    SetAxis(SDL_CONTROLLER_AXIS_LEFTX, c.deflection);
    SetAxis(SDL_CONTROLLER_AXIS_RIGHTY, c.deflection);  // SDL's y runs down
    Frame();
    // One frame checks both sticks with the same deflection: 0.6 should read 0.45 / 0.85, about
    // 0.529, and the right stick the same with its sign turned. The tolerance covers the rounding
    // to whole raw steps.
    EXPECT_NEAR(input().GetAxis(kLH), c.expected, 2e-4f);
    EXPECT_NEAR(input().GetAxis(kRV), -c.expected, 2e-4f);
    // The axes that were not pushed must be exactly 0: the rescaling may change a stick's length
    // but not its direction.
    EXPECT_EQ(input().GetAxis(kLV), 0);
    EXPECT_EQ(input().GetAxis(kRH), 0);
  }
}

TEST_F(VirtualControllerTest, TheDeadZoneIsRadialNotPerAxis) {
  // 0.12 on each axis is 0.17 long: past the dead zone, so both axes read.
  SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0.12f);
  SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -0.12f);
  Frame();
  Vec2 v = input().GetPlayer(0).GetAxis2D("LeftStickHorizontal", "LeftStickVertical");
  EXPECT_GT(v.x, 0);
  EXPECT_GT(v.y, 0);
  EXPECT_NEAR(v.x, v.y, 1e-4f);
  // The length is about 0.170, which leaves 0.020 past the zone and reads as about 0.023. With a
  // zone on each axis both would read 0, as 0.12 is below 0.15.
  EXPECT_NEAR(v.Length(), (std::sqrt(2 * 0.12f * 0.12f) - 0.15f) / 0.85f, 1e-3f);
}

TEST_F(VirtualControllerTest, StartPressesPauseOnceWhileHeld) {
  SetButton(SDL_CONTROLLER_BUTTON_START, true);
  Frame();
  EXPECT_TRUE(input().GetButtonDown(kPause));
  EXPECT_TRUE(input().AnyKeyOrButtonDown());
  Frame();
  EXPECT_FALSE(input().GetButtonDown(kPause));
  EXPECT_TRUE(input().GetButton(kPause));
  EXPECT_FALSE(input().AnyKeyOrButtonDown());
  SetButton(SDL_CONTROLLER_BUTTON_START, false);
  // The release gets a frame of its own. Without it the input could see one unbroken hold, and the
  // second press would not count as a new one.
  Frame();
  EXPECT_FALSE(input().GetButton(kPause));
  SetButton(SDL_CONTROLLER_BUTTON_START, true);
  Frame();
  EXPECT_TRUE(input().GetButtonDown(kPause));
}

TEST_F(VirtualControllerTest, AHeldDpadRepeatsMenuStepsAfterADelay) {
  const ActionId down = Input::UI(UIAction::Down);
  SetButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  std::vector<int> steps;  // frames (1-based) in which "UIDown" went down
  for (int frame = 1; frame <= 60; frame++) {
    Frame();
    if (input().GetButtonDown(down)) steps.push_back(frame);
  }
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps[0], 1);
  ASSERT_GE(steps.size(), 2u);
  // The delay is 24 frames, so the second step is due about frame 25. The bounds leave a frame on
  // either side for the rounding of summed frame times.
  EXPECT_GE(steps[1], 24);  // nothing more for 0.4 s
  EXPECT_LE(steps[1], 26);
  // Six frames apart from frame 25 on, steps fall on 25, 31, 37, 43, 49 and 55. With the first one
  // that makes 7 in 60 frames.
  EXPECT_GE(steps.size(), 7u);  // then every 0.1 s
  EXPECT_LE(steps.size(), 9u);
  SetButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  Frame();
  Frame();
  EXPECT_FALSE(input().GetButtonDown(down));
}

TEST_F(VirtualControllerTest, TheRecordersReadMatchesEveryActionReadAloneWithAController) {
  // Sticks past and inside the dead zone, the trigger's fire along the right stick and
  // without it, a held d-pad repeating menu steps: each frame read both ways.
  SetButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  // The inputs change with periods of 8, 10, 6 and 7 frames, so they meet in many combinations: in
  // frame 3 both sticks are pushed while the trigger is already let go. Forty frames also outlast
  // the d-pad's delay of 24, so repeated steps are compared too.
  for (int frame = 0; frame < 40; frame++) {
    SetAxis(SDL_CONTROLLER_AXIS_LEFTX, frame % 8 < 4 ? 0.7f : 0.05f);
    SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -0.4f);
    SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, frame % 10 < 5 ? 0.8f : 0);
    SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, frame % 6 < 3 ? 0.9f : 0);
    SetButton(SDL_CONTROLLER_BUTTON_START, frame % 7 == 0);
    Frame();
    SCOPED_TRACE("frame " + std::to_string(frame));
    ExpectCaptureMatchesReads();
  }
}

TEST_F(VirtualControllerTest, TriggerIsFireAndOnlyPlayerZeroIsDriven) {
  SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9f);
  Frame();
  EXPECT_TRUE(input().GetPlayer(0).GetButtonDown(kFire));
  // The same pull read through player 1 gives nothing, although both players are asked of one
  // input object.
  EXPECT_FALSE(input().GetPlayer(1).GetButton(kFire));
  // A trigger is an axis, so fire needs a threshold: 0.9 counts as pressed, and falling back to
  // 0.3 must end the press even though the trigger is not fully let go.
  SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.3f);
  Frame();
  EXPECT_FALSE(input().GetButton(kFire));
}

TEST_F(VirtualControllerTest, UnplugAndPlugAgain) {
  SDL_JoystickClose(joystick);
  // Cleared so that TearDown does not close the same handle a second time should the test end
  // before a new pad is opened.
  joystick = nullptr;
  SDL_JoystickDetachVirtual(deviceIndex);
  Frame();
  EXPECT_EQ(input().controllerCount(), 0);
  input().SetVibration(0, 1, 0.2f);  // nothing to rumble: no effect, no failure
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  // Both members take the new pad's values, because TearDown closes and detaches whatever they
  // name. This pad has no rumble callback, so vibration cannot be observed on it.
  deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
  joystick = SDL_JoystickOpen(deviceIndex);
  Frame();
  EXPECT_EQ(input().controllerCount(), 1);
  SetAxis(SDL_CONTROLLER_AXIS_LEFTX, -1);
  Frame();
  EXPECT_NEAR(input().GetAxis(kLH), -1, 1e-4f);
}

TEST_F(VirtualControllerTest, CaptureTakesAStickWithTheDirectionPushed) {
  input().BeginCapture(kLV, InputDevice::Controller);
  Frame();
  // The stick rested for one frame after the capture began, so this push arrives as a change that
  // the capture can notice.
  SetAxis(SDL_CONTROLLER_AXIS_RIGHTY, -0.9f);  // pushed up
  Frame();
  ASSERT_EQ(input().captureState(), CaptureState::Done);
  const ActionBinding& b = input().capturedBinding();
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(b.sources[0].kind, InputSource::Kind::PadAxis);
  EXPECT_EQ(b.sources[0].code, SDL_CONTROLLER_AXIS_RIGHTY);
  input().SetBinding(kLV, InputDevice::Controller, b);
  Frame();
  // SDL reports up as negative, so the captured binding must carry the reversed direction. Past a
  // dead zone of 0.15, a push of 0.9 leaves 0.75 / 0.85, about 0.88, hence the bound of 0.8.
  EXPECT_GT(input().GetAxis(kLV), 0.8f);  // up reads as up
}

// ---- Keys, injection, mouse ----------------------------------------------------------

TEST_F(InputTest, KeysDriveTheLeftStickAndOppositeKeysCancel) {
  struct Case {
    std::vector<SDL_Scancode> held;
    Vec2 expected;
  };
  const Case cases[] = {
      {{SDL_SCANCODE_D}, {1, 0}},
      {{SDL_SCANCODE_LEFT}, {-1, 0}},
      {{SDL_SCANCODE_W, SDL_SCANCODE_UP}, {0, 1}},  // two keys one way still read 1
      {{SDL_SCANCODE_S, SDL_SCANCODE_A}, {-1, -1}},
      {{SDL_SCANCODE_D, SDL_SCANCODE_LEFT}, {0, 0}},
  };
  for (const Case& c : cases) {
    for (SDL_Scancode k : c.held) input().HandleEvent(KeyEvent(k, true));
    // Read without a frame in between: key events take effect at once. Keys are not shortened to
    // length 1 either, as S with A reads (-1, -1), which is about 1.41 long.
    EXPECT_EQ(input().GetPlayer(0).GetAxis2D(kLH, kLV), c.expected);
    EXPECT_EQ(input().GetAxis(kRH), 0);
    for (SDL_Scancode k : c.held) input().HandleEvent(KeyEvent(k, false));
    // Lets the releases settle, so the next case starts with no key pressed or held.
    Frame();
  }
}

TEST_F(InputTest, IjklIsTheRightStick) {
  input().HandleEvent(KeyEvent(SDL_SCANCODE_J, true));
  input().HandleEvent(KeyEvent(SDL_SCANCODE_I, true));
  EXPECT_EQ(input().GetPlayer(0).GetAxis2D(kRH, kRV), Vec2(-1, 1));
}

TEST_F(InputTest, InjectedSticksHoldUntilChanged) {
  input().InjectStick(0, {0.5f, -0.25f});
  input().InjectStick(1, {0, 1});
  for (int i = 0; i < 3; i++) {
    Frame();
    // Compared exactly: injected sticks pass through no dead zone, which would have rescaled 0.5
    // and -0.25.
    EXPECT_EQ(input().GetPlayer(0).GetAxis2D("LeftStickHorizontal", "LeftStickVertical"), Vec2(0.5f, -0.25f));
    EXPECT_EQ(input().GetAxis(kRV), 1);
  }
  // Rest is a value like any other here: an injected stick has to be set to zero, as it does not
  // run out by itself.
  input().InjectStick(0, {});
  Frame();
  EXPECT_EQ(input().GetAxis(kLH), 0);
}

TEST_F(InputTest, InjectedPressesAndKeysLastOneFrame) {
  // An injected press waits for the next frame, whereas an event given to HandleEvent counts in
  // the frame already running.
  input().InjectPress("Pause");
  Frame();
  EXPECT_TRUE(input().GetPlayer(0).GetButtonDown("Pause"));
  EXPECT_TRUE(input().AnyKeyOrButtonDown());
  Frame();
  EXPECT_FALSE(input().GetButtonDown(kPause));
  EXPECT_FALSE(input().AnyKeyOrButtonDown());

  ASSERT_TRUE(input().InjectKey("P"));  // P is a pause key
  Frame();
  EXPECT_TRUE(input().GetButtonDown(kPause));
  ASSERT_TRUE(input().InjectKey("D"));
  Frame();
  EXPECT_EQ(input().GetAxis(kLH), 1);
  Frame();
  EXPECT_EQ(input().GetAxis(kLH), 0);
  EXPECT_FALSE(input().InjectKey("NoSuchKey"));
}

TEST_F(InputTest, AnyKeyOrButtonDownOnlyInTheFrameOfThePress) {
  EXPECT_FALSE(input().AnyKeyOrButtonDown());
  input().InjectAny();
  Frame();
  EXPECT_TRUE(input().AnyKeyOrButtonDown());
  Frame();
  EXPECT_FALSE(input().AnyKeyOrButtonDown());
  // No frame follows before the check, since an event belongs to the frame in which it arrives.
  input().HandleEvent(KeyEvent(SDL_SCANCODE_Q, true));  // a key bound to nothing counts too
  EXPECT_TRUE(input().AnyKeyOrButtonDown());
  Frame();
  EXPECT_FALSE(input().AnyKeyOrButtonDown());  // still held, but not pressed this frame
}

TEST_F(InputTest, TwoTapsOfAKeyWithinOneFrameAreTwoPresses) {
  const ActionId down = Input::UI(UIAction::Down);
  Frame();
  for (int tap = 0; tap < 2; tap++) {  // 12 ms apart: both arrive before the next frame
    input().HandleEvent(KeyEvent(SDL_SCANCODE_DOWN, true));
    input().HandleEvent(KeyEvent(SDL_SCANCODE_DOWN, false));
  }
  // Each tap gets a frame of its own: the first shows at once, the second is kept for the next
  // frame, and the one after is clear. A single flag for each key would melt both into one press,
  // and a quick double step in a menu would move only once.
  EXPECT_TRUE(input().GetButtonDown(down));
  Frame();
  EXPECT_TRUE(input().GetButtonDown(down)) << "the second tap was lost";
  Frame();
  EXPECT_FALSE(input().GetButtonDown(down));
}

TEST_F(InputTest, TheWindowsOwnKeysAreNoAnyKey) {
  struct Case {
    const char* what;
    SDL_Scancode key;
    Uint16 mod;
    bool any;
  };
  // Alt+Enter and Enter send the same scancode, so only the modifier tells the window's shortcut
  // from a key the player meant for the game.
  const Case cases[] = {{"F11", SDL_SCANCODE_F11, KMOD_NONE, false},
                        {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, false},
                        {"Alt", SDL_SCANCODE_LALT, KMOD_LALT, false},
                        {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, true},
                        {"Space", SDL_SCANCODE_SPACE, KMOD_NONE, true}};
  for (const Case& c : cases) {
    // Starts a new frame first, or the press from the case before would still count.
    Frame();
    SDL_Event e = KeyEvent(c.key, true);
    e.key.keysym.mod = c.mod;
    input().HandleEvent(e);
    EXPECT_EQ(input().AnyKeyOrButtonDown(), c.any) << c.what;
    input().HandleEvent(KeyEvent(c.key, false));
  }
}

TEST_F(InputTest, TheMouseAimsTheTurretAndFiresWhileTheButtonIsHeld) {
  // Away from the world's centre on purpose. The target lies at (3, 2), so an aim wrongly measured
  // from (0, 0) would give about (0.83, 0.55) and not straight up.
  Vec2 origin(3, -2);
  input().SetAimOrigin(origin);
  Vec2 target = origin + Vec2(0, 4);  // straight up from the vehicle
  Vec2 pixels = engine->camera().WorldToScreen(target);
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  // Mouse events carry whole pixels, so the aim can be off by a fraction of one. That is why the
  // direction is checked with a tolerance.
  move.motion.x = int(std::lround(pixels.x));
  move.motion.y = int(std::lround(pixels.y));
  input().HandleEvent(move);
  Vec2 aim = input().AimDirection();
  EXPECT_NEAR(aim.x, 0, 0.05f);
  EXPECT_NEAR(aim.y, 1, 0.01f);
  EXPECT_EQ(input().GetAxis2D(kRH, kRV), Vec2());  // the turret follows, the stick is released

  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = move.motion.x;
  down.button.y = move.motion.y;
  input().HandleEvent(down);
  // While the button is down the right stick reads the aim at full length, so the shot goes where
  // the pointer is; just before the press the same stick read zero.
  EXPECT_NEAR(input().GetAxis2D(kRH, kRV).Length(), 1, 1e-4f);
  EXPECT_NEAR(input().GetAxis(kRV), 1, 0.01f);
  EXPECT_TRUE(input().GetButtonDown(kFire));
}

TEST_F(InputTest, TheRecordersReadOfAWholeFrameMatchesEveryActionReadAlone) {
  // The two helpers and the cases reach the input through this at the time of the call. The loop
  // below builds a new engine for every case, so a reference to the input taken here would dangle.
  auto key = [this](SDL_Scancode sc, bool down) { input().HandleEvent(KeyEvent(sc, down)); };
  auto mouse = [this](Uint32 type, Vec2 world) {
    Vec2 pixels = engine->camera().WorldToScreen(world);
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = int(std::lround(pixels.x));
      e.motion.y = int(std::lround(pixels.y));
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = int(std::lround(pixels.x));
      e.button.y = int(std::lround(pixels.y));
    }
    input().HandleEvent(e);
  };
  struct Case {
    const char* name;
    std::function<void()> before;  // ahead of the frame
    std::function<void()> during;  // after the frame has begun, as events and the autopilot come
  };
  const Case cases[] = {
      {"nothing", [] {}, [] {}},
      {"injected sticks",
       [this] {
         input().InjectStick(0, {0.5f, -0.25f}), input().InjectStick(1, {0.3f, 0.4f});
       },
       [] {}},
      {"injected fire along an injected right stick",
       [this] {
         input().InjectStick(1, {-0.6f, 0.2f}), input().InjectPress("Fire");
       },
       [] {}},
      {"injected fire with the right stick at rest", [this] { input().InjectPress(kFire); }, [] {}},
      {"sticks injected after the frame began", [] {},
       [this] {
         input().InjectStick(0, {1, 0}), input().InjectStick(1, {0, -1});
       }},
      {"movement and aim keys held", [] {},
       [&] { key(SDL_SCANCODE_D, true), key(SDL_SCANCODE_W, true), key(SDL_SCANCODE_J, true); }},
      {"opposite keys cancel", [] {}, [&] { key(SDL_SCANCODE_A, true), key(SDL_SCANCODE_RIGHT, true); }},
      {"mouse fire along the aim keys", [] {},
       [&] {
         key(SDL_SCANCODE_L, true), key(SDL_SCANCODE_I, true), mouse(SDL_MOUSEBUTTONDOWN, {0, 0});
       }},
      {"mouse fire towards the pointer", [] {},
       [&] {
         input().SetAimOrigin({1, 1});
         mouse(SDL_MOUSEMOTION, {4, -3});
         mouse(SDL_MOUSEBUTTONDOWN, {4, -3});
       }},
      {"mouse fire with the pointer on the vehicle", [] {},
       [&] {
         // Pointer and aim origin are the same point, so the difference between them has no
         // direction that could be brought to length 1. Both ways of reading must settle this
         // alike.
         input().SetAimOrigin({2, 2}, {1, 0});
         mouse(SDL_MOUSEMOTION, {2, 2});
         mouse(SDL_MOUSEBUTTONDOWN, {2, 2});
       }},
      {"an injected key press", [this] { input().InjectKey("P"); }, [] {}},
      {"an injected key hold", [this] { input().InjectHold("S", true); }, [] {}},
      {"a held mouse button injected", [this] { input().InjectHold("MouseLeft", true); }, [] {}},
      {"a menu press", [this] { input().InjectPress(Input::UI(UIAction::Submit)); }, [] {}},
      {"a key held into the next frame", [&] { key(SDL_SCANCODE_UP, true); }, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case, because injected sticks and held keys last until changed and
    // would leak into the next one. The old engine is gone before the clock is reset.
    engine.reset();
    Time::Reset();
    engine = testing::MakeHeadlessEngine();
    Frame();
    c.before();
    Frame();
    ExpectCaptureMatchesReads();
    c.during();
    // Compared again within the same frame. Events change the input after the frame has begun, so
    // a capture that relied on values worked out at its start would differ from the single reads
    // here.
    ExpectCaptureMatchesReads();
    Frame();  // what is held goes on, what was pressed is over
    ExpectCaptureMatchesReads();
  }
}

TEST_F(InputTest, TouchSpawnsAFloatingStickOnEachHalf) {
  engine->Frame(1 / 60.f);  // the input takes its place with the renderer
  Vec2 canvas = engine->renderer().canvasSize();
  const float r = Input::kTouchStickRadius;
  // At 0.2 and 0.8 of the width, one thumb lands well inside each half, and the half decides which
  // stick it drives.
  Vec2 left(canvas.x * 0.2f, canvas.y * 0.6f), right(canvas.x * 0.8f, canvas.y * 0.5f);
  Finger(SDL_FINGERDOWN, 1, left);
  EXPECT_TRUE(input().touchActive());
  EXPECT_TRUE(input().AnyKeyOrButtonDown());
  EXPECT_EQ(input().GetAxis2D(kLH, kLV), Vec2());  // the stick starts where the thumb lands
  // Half the radius must read as half a stick. Touch has no 0.15 dead zone, which would turn 0.5
  // into about 0.41.
  Finger(SDL_FINGERMOTION, 1, left + Vec2(r * 0.5f, 0));
  EXPECT_NEAR(input().GetAxis(kLH), 0.5f, 1e-3f);
  Finger(SDL_FINGERMOTION, 1, left + Vec2(0, -r * 3));  // dragged far up: length 1, y up
  EXPECT_NEAR(input().GetAxis(kLV), 1, 1e-4f);
  EXPECT_NEAR(input().GetAxis(kLH), 0, 1e-4f);

  Finger(SDL_FINGERDOWN, 2, right);
  Finger(SDL_FINGERMOTION, 2, right + Vec2(-r, 0));
  EXPECT_NEAR(input().GetAxis(kRH), -1, 1e-3f);
  EXPECT_NEAR(input().GetAxis(kLV), 1, 1e-4f);  // the left thumb is still down

  engine->Draw(1);
  // The drawn sticks are recognised in the draw list by being in screen space with the order
  // 30000. If they move to another order, the number here must change with it.
  int stickCommands = 0;
  for (const DrawCommand& c : engine->renderer().drawList().commands())
    if (c.screenSpace && c.order == 30000) stickCommands++;
  EXPECT_GT(stickCommands, 0);

  Finger(SDL_FINGERUP, 1, left);
  Finger(SDL_FINGERUP, 2, right);
  EXPECT_FALSE(input().touchActive());
  EXPECT_EQ(input().GetAxis2D(kLH, kLV), Vec2());
  EXPECT_EQ(input().GetAxis(kRH), 0);
}

TEST_F(InputTest, ASecondFingerOnAHalfTakesItsStickOverWhenTheFirstLifts) {
  engine->Frame(1 / 60.f);
  Vec2 canvas = engine->renderer().canvasSize();
  const float r = Input::kTouchStickRadius;
  Vec2 first(canvas.x * 0.2f, canvas.y * 0.6f), second(canvas.x * 0.3f, canvas.y * 0.4f);
  Finger(SDL_FINGERDOWN, 1, first);
  Finger(SDL_FINGERMOTION, 1, first + Vec2(r, 0));
  Finger(SDL_FINGERDOWN, 2, second);  // the half is held: the second finger waits
  Finger(SDL_FINGERMOTION, 2, second + Vec2(0, 10));
  EXPECT_NEAR(input().GetAxis(kLH), 1, 1e-3f) << "the first finger still drives";
  // The first finger lifts at full deflection, so a stick that kept its old value or centre
  // through the handover would not read zero below.
  Finger(SDL_FINGERUP, 1, first + Vec2(r, 0));
  EXPECT_TRUE(input().touchActive()) << "the second finger holds the stick now";
  EXPECT_EQ(input().GetAxis2D(kLH, kLV), Vec2()) << "centred where it rested";
  // The second finger rested 10 below where it landed. Measured from that resting place this move
  // is one whole radius up and reads 1; measured from the landing point it would fall short by 10
  // / r.
  Finger(SDL_FINGERMOTION, 2, second + Vec2(0, 10 - r));
  EXPECT_NEAR(input().GetAxis(kLV), 1, 1e-3f);
  Finger(SDL_FINGERUP, 2, second);
  EXPECT_FALSE(input().touchActive());

  // A waiting finger that lifts first is forgotten: the stick ends with its own finger.
  Finger(SDL_FINGERDOWN, 3, first);
  Finger(SDL_FINGERDOWN, 4, second);
  // Finger 4 never drove the stick, but its lift must still be noted. Otherwise finger 3's lift
  // would hand the stick to a finger that is no longer there, and touch would stay active.
  Finger(SDL_FINGERUP, 4, second);
  Finger(SDL_FINGERUP, 3, first);
  EXPECT_FALSE(input().touchActive());
}

// ---- Bindings ------------------------------------------------------------------------

class BindingsTest : public InputTest {
 protected:
  // Repeats the base class's steps instead of calling them, because the preferences must be opened
  // on the test's folder after their reset and before the engine is built, which by then needs the
  // stored bindings.
  void SetUp() override {
    dir = (std::filesystem::temp_directory_path() / ("lf_bindings_" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Time::Reset();
    Prefs::Reset();
    Prefs::Open(dir);
    engine = testing::MakeHeadlessEngine();
  }
  void TearDown() override {
    // The engine and the preferences are let go first, and only then is the folder under them
    // deleted.
    InputTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  /// Rebuilds the engine from what is on disk, as a new run would.
  void Restart() {
    engine.reset();
    Prefs::Reset();
    Prefs::Open(dir);
    engine = testing::MakeHeadlessEngine();
  }
  // Callers give bare key names, and "F" becomes the source text "key:F". A name that does not
  // parse is reported as a failure, but the helper still goes on and returns a binding.
  static ActionBinding Keys(std::initializer_list<const char*> names) {
    ActionBinding b;
    for (const char* n : names) {
      InputSource s;
      EXPECT_TRUE(Input::ParseSource(std::string("key:") + n, s)) << n;
      b.Add(s);
    }
    return b;
  }
  std::string dir;
};

TEST_F(BindingsTest, EveryDefaultSurvivesItsTextForm) {
  for (int a = 0; a < Input::actionCount(); a++)
    for (int d = 0; d < kDeviceCount; d++) {
      ActionBinding def = Input::DefaultBinding(ActionId{int16_t(a)}, InputDevice(d));
      std::string text = Input::FormatBinding(def);
      ActionBinding back;
      // An ASSERT, because comparing a binding that could not be read back would only add a
      // misleading second failure.
      ASSERT_TRUE(Input::ParseBinding(text, back)) << text;
      EXPECT_EQ(back, def) << text;
    }
}

TEST_F(BindingsTest, DefaultsHaveNoConflicts) {
  for (int a = 0; a < kGameActionCount; a++)
    for (int d = 0; d < kDeviceCount; d++)
      EXPECT_FALSE(input().HasConflict(ActionId{int16_t(a)}, InputDevice(d))) << Input::Info(ActionId{int16_t(a)}).name;
}

TEST_F(BindingsTest, StoredBindingsAreLoadedByTheNextRun) {
  input().SetBinding(kFire, InputDevice::KeyboardMouse, Keys({"F"}));
  input().SetBinding(kPause, InputDevice::Controller, ActionBinding{});  // unbound on purpose
  ASSERT_TRUE(input().SaveBindings());
  EXPECT_EQ(Prefs::GetString("bind.Fire.keyboard"), "+key:F");
  // An empty binding is stored as a word, not as empty text: empty text counts as corrupt (see the
  // test below) and would bring the default back.
  EXPECT_EQ(Prefs::GetString("bind.Pause.controller"), "none");
  Restart();
  EXPECT_EQ(input().GetBinding(kFire, InputDevice::KeyboardMouse), Keys({"F"}));
  EXPECT_TRUE(input().GetBinding(kPause, InputDevice::Controller).empty());
  // Each device has its own binding for an action, so unbinding the controller must leave the
  // keyboard's keys alone.
  EXPECT_EQ(input().GetBinding(kPause, InputDevice::KeyboardMouse),
            Input::DefaultBinding(kPause, InputDevice::KeyboardMouse));
  input().InjectKey("F");
  Frame();
  EXPECT_TRUE(input().GetButtonDown(kFire));
}

TEST_F(BindingsTest, ACorruptEntryFallsBackToTheDefaultWithOneLogLine) {
  // Some of these are near misses, such as "+key:F|" with nothing after the bar and "key:F"
  // without its sign. They must fall back to the default as a whole, not keep the part that can be
  // read.
  const char* corrupt[] = {"+key:NoSuchKey", "garbage", "", "+key:F|", "key:F", "+pad:", "+axis:sideways"};
  for (const char* text : corrupt) {
    SCOPED_TRACE(text);
    Prefs::SetString("bind.Fire.keyboard", text);
    Prefs::SetString("bind.Pause.keyboard", "+key:F");  // a good entry beside it is kept
    ::testing::internal::CaptureStderr();
    input().LoadBindings();
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(input().GetBinding(kFire, InputDevice::KeyboardMouse),
              Input::DefaultBinding(kFire, InputDevice::KeyboardMouse));
    EXPECT_EQ(input().GetBinding(kPause, InputDevice::KeyboardMouse), Keys({"F"}));
    // Counts how often the entry's name appears in the log. The step past each hit is needed, as
    // the search would otherwise find the same place for ever.
    size_t lines = 0, at = 0;
    while ((at = log.find("bind.Fire.keyboard", at)) != std::string::npos) lines++, at++;
    EXPECT_EQ(lines, 1u) << log;
  }
}

TEST_F(BindingsTest, AnUnboundActionStaysUnbound) {
  Prefs::SetString("bind.Pause.keyboard", "none");
  input().LoadBindings();
  input().InjectKey("Escape");
  input().InjectKey("P");
  Frame();
  EXPECT_FALSE(input().GetButtonDown(kPause));
  // The same Escape press is read by two actions. Cancel has a binding of its own, so a player who
  // unbinds pause is not trapped in a menu.
  EXPECT_TRUE(input().GetButtonDown(Input::UI(UIAction::Cancel)));  // menus still back out on Escape
}

TEST_F(BindingsTest, ConflictsAreFoundOnBothSidesAndResetClearsThem) {
  // Only Fire is changed, yet the stick's vertical action must report the conflict too, since a
  // clash concerns both actions that share the key.
  input().SetBinding(kFire, InputDevice::KeyboardMouse, Keys({"W"}));  // W also moves up
  EXPECT_TRUE(input().HasConflict(kFire, InputDevice::KeyboardMouse));
  EXPECT_TRUE(input().HasConflict(kLV, InputDevice::KeyboardMouse));
  EXPECT_FALSE(input().HasConflict(kLH, InputDevice::KeyboardMouse));
  EXPECT_FALSE(input().HasConflict(kFire, InputDevice::Controller));
  input().ResetBinding(kFire, InputDevice::KeyboardMouse);
  // The vertical action was never touched itself: its conflict ends because the other side of the
  // clash went back to its default.
  EXPECT_FALSE(input().HasConflict(kLV, InputDevice::KeyboardMouse));

  input().SetBinding(kPause, InputDevice::KeyboardMouse, Keys({"I"}));
  input().SetBinding(kFire, InputDevice::KeyboardMouse, Keys({"D"}));
  input().ResetAllBindings();
  for (int a = 0; a < Input::actionCount(); a++)
    EXPECT_EQ(input().GetBinding(ActionId{int16_t(a)}, InputDevice::KeyboardMouse),
              Input::DefaultBinding(ActionId{int16_t(a)}, InputDevice::KeyboardMouse));
}

TEST_F(BindingsTest, CaptureTakesTheNextKeyButNotEscape) {
  input().BeginCapture(kPause, InputDevice::KeyboardMouse);
  Frame();
  EXPECT_EQ(input().captureState(), CaptureState::Waiting);
  input().InjectKey("Q");
  Frame();
  ASSERT_EQ(input().captureState(), CaptureState::Done);
  EXPECT_EQ(input().capturedBinding(), Keys({"Q"}));
  EXPECT_TRUE(input().captureBusy());  // the UI must not also act on that key
  input().AcknowledgeCapture();

  // The key follows at once this time, with no frame in between, and the capture must already be
  // listening for it.
  input().BeginCapture(kPause, InputDevice::KeyboardMouse);
  input().InjectKey("Escape");
  Frame();
  // Escape is the way out of a capture, so it ends the wait and is not taken as the new key.
  EXPECT_EQ(input().captureState(), CaptureState::Cancelled);
}

TEST_F(BindingsTest, AnAxisCaptureTakesTwoKeysPositiveFirst) {
  input().BeginCapture(kLH, InputDevice::KeyboardMouse);
  Frame();
  input().InjectKey("L");
  Frame();
  EXPECT_EQ(input().captureState(), CaptureState::Waiting);
  // An axis needs one key for each direction, so after the first key the capture goes on waiting
  // and its step moves from 0 to 1.
  EXPECT_EQ(input().captureStep(), 1);
  input().InjectKey("J");
  Frame();
  ASSERT_EQ(input().captureState(), CaptureState::Done);
  input().SetBinding(kLH, InputDevice::KeyboardMouse, input().capturedBinding());
  // By default J also moves the right stick. A shared key is still usable after the change, and as
  // the second key captured it must give the negative direction.
  input().InjectKey("J");
  Frame();
  EXPECT_EQ(input().GetAxis(kLH), -1);
}

TEST_F(BindingsTest, CaptureTimesOutAfterFiveSeconds) {
  input().BeginCapture(kFire, InputDevice::KeyboardMouse);
  // Five seconds fall on frame 300. The two checks stand 10 frames before and after it, so the
  // rounding of summed frame times cannot tip either of them.
  for (int i = 0; i < 290; i++) Frame();  // 4.8 s
  EXPECT_EQ(input().captureState(), CaptureState::Waiting);
  for (int i = 0; i < 20; i++) Frame();  // 5.15 s
  EXPECT_EQ(input().captureState(), CaptureState::TimedOut);
}

TEST_F(BindingsTest, AControllerCaptureIgnoresKeys) {
  input().BeginCapture(kFire, InputDevice::Controller);
  Frame();
  input().InjectKey("F");
  Frame();
  // The key neither completes the capture nor cancels it: a capture listens only to the device it
  // was begun for, and no controller is attached in this fixture.
  EXPECT_EQ(input().captureState(), CaptureState::Waiting);
}

}  // namespace
}  // namespace lf
