// Fire, aim and the two bindings of each action, driven through the input layer the way a
// player drives them: key and mouse events, a virtual controller, touch, and stored
// bindings read by a new run.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "content/art/art.h"
#include "core/controller_glyphs.h"
#include "core/input_actions.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "support/headless_engine.h"

namespace lf {
namespace {

const ActionId kLH = ToId(Actions::LeftStickHorizontal);
const ActionId kRH = ToId(Actions::RightStickHorizontal), kRV = ToId(Actions::RightStickVertical);
const ActionId kFire = ToId(Actions::Fire), kPause = ToId(Actions::Pause);
constexpr InputDevice kKeyboard = InputDevice::KeyboardMouse, kPad = InputDevice::Controller;

// Runs an engine without a window over a preferences folder of its own, so a test can store
// bindings, call Restart and see what a new run reads. Key and mouse helpers send SDL events
// straight to the input, which acts on them at once; injected keys and controller states need a
// Frame before they are seen.
class FireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    dir = (std::filesystem::temp_directory_path() / ("lf_fire_" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Restart();
  }
  void TearDown() override {
    // The engine goes first, while the preferences it was built over are still open; the folder
    // goes last.
    engine.reset();
    Prefs::Reset();
    std::filesystem::remove_all(dir);
  }
  /// A new run over what is stored.
  void Restart() {
    // The order matters: the stored bindings are picked up while the engine is built, so Prefs
    // must be open on the folder before MakeHeadlessEngine runs. A test has to save what it wants
    // to find again before it calls this.
    engine.reset();
    Time::Reset();
    Prefs::Reset();
    Prefs::Open(dir);
    engine = testing::MakeHeadlessEngine();
    input().SetAimOrigin({0, 0}, {0, -1});  // the turret faces down the screen
  }
  Input& input() { return engine->input(); }
  // A fixed step of a sixtieth of a second makes waits countable in frames: 60 of them are one
  // second.
  void Frame() { engine->Frame(1 / 60.f); }
  Vec2 RightStick() { return input().GetAxis2D(kRH, kRV); }

  // The name is one that SDL knows, such as "Space" or "L". An unknown name fails the test here,
  // but ASSERT only leaves this helper, so the test body goes on.
  void Key(const char* name, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = SDL_GetScancodeFromName(name);
    ASSERT_NE(e.key.keysym.scancode, SDL_SCANCODE_UNKNOWN) << name;
    input().HandleEvent(e);
  }
  void MouseAt(Vec2 world) {
    // The input works in pixels, so the world point goes through the camera and is rounded. That
    // rounding turns the aim slightly, which is why pointer directions are compared with a
    // tolerance of 0.02.
    Vec2 pixels = engine->camera().WorldToScreen(world);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = int(std::lround(pixels.x));
    e.motion.y = int(std::lround(pixels.y));
    input().HandleEvent(e);
  }
  void MouseButton(int button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = Uint8(button);
    // The button event carries the current pointer position, so a click doesn't move the aim.
    Vec2 at = input().pointerPosition();
    e.button.x = int(at.x);
    e.button.y = int(at.y);
    input().HandleEvent(e);
  }
  /// The next key or button pressed becomes the binding in that slot, as on the controls screen.
  void Rebind(ActionId a, InputDevice d, int slot, std::initializer_list<const char*> keys) {
    input().BeginCapture(a, d, slot);
    // An injected key lasts one frame, so each key gets a Frame of its own. A pair is taken in
    // order, the positive direction first: "O", "U" makes O +1 and U -1.
    Frame();
    for (const char* k : keys) {
      input().InjectKey(k);
      Frame();
    }
    ASSERT_EQ(input().captureState(), CaptureState::Done);
    // The capture only holds its result; SetBinding puts it in the slot. The binding is read
    // before the capture is acknowledged.
    input().SetBinding(a, d, input().capturedBinding(), slot);
    input().AcknowledgeCapture();
    Frame();  // the captured keys are let go
  }
  // Builds the binding a test expects. With two names the first gets sign +1 and the second -1, so
  // "D", "A" is the pair for right and left; with any other number of names all get +1.
  static ActionBinding Keys(std::initializer_list<const char*> names) {
    ActionBinding b;
    int sign = 1;
    for (const char* n : names) {
      InputSource s;
      // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
      EXPECT_TRUE(Input::ParseSource(std::string("key:") + n, s)) << n;
      s.sign = int8_t(names.size() == 2 ? sign : 1);
      sign = -sign;
      b.Add(s);
    }
    return b;
  }

  std::string dir;
  std::unique_ptr<Engine> engine;
};

// ---- Fire ----------------------------------------------------------------------------

TEST_F(FireTest, HeldFireHoldsTheRightStickOutAlongTheTurretWhenNothingElseAims) {
  // The heading given in Restart does not push the stick by itself; Fire has to be held.
  EXPECT_EQ(RightStick(), Vec2());
  MouseButton(SDL_BUTTON_LEFT, true);  // the default Fire; the mouse has not moved
  EXPECT_TRUE(input().GetButton(kFire));
  // The pointer sits on the vehicle (no direction), so the turret's heading is kept.
  Vec2 held = RightStick();
  EXPECT_NEAR(held.Length(), 1, 1e-4f);
  MouseButton(SDL_BUTTON_LEFT, false);
  EXPECT_EQ(RightStick(), Vec2());
}

TEST_F(FireTest, AReboundFireIsTheOneThatFiresAndTheOldBindingNoLongerDoes) {
  Rebind(kFire, kKeyboard, 0, {"Space"});
  // With the aim origin at (0, 0), this pointer gives the direction (1, 0), so a stick held out by
  // either binding would show in x.
  MouseAt({3, 0});
  MouseButton(SDL_BUTTON_LEFT, true);
  EXPECT_FALSE(input().GetButton(kFire));
  EXPECT_EQ(RightStick(), Vec2()) << "the old mouse binding still holds the stick out";
  MouseButton(SDL_BUTTON_LEFT, false);

  Key("Space", true);
  EXPECT_TRUE(input().GetButton(kFire));
  EXPECT_NEAR(RightStick().x, 1, 0.02f);  // towards the pointer, at full length
  Key("Space", false);
  EXPECT_EQ(RightStick(), Vec2());
}

TEST_F(FireTest, HeldFireAimsWithTheAimKeysFirst) {
  // The keys and the pointer ask for different directions, so the result tells which one won: x
  // near 1 is the key, y near 1 the pointer.
  MouseAt({0, 5});  // the pointer is above the vehicle
  Key("L", true);   // aim right
  Key("Space", false);
  EXPECT_NEAR(RightStick().x, 1, 1e-4f);
  MouseButton(SDL_BUTTON_LEFT, true);
  EXPECT_NEAR(RightStick().x, 1, 1e-4f);
  EXPECT_NEAR(RightStick().y, 0, 1e-4f);
  // Fire is still held, so letting go of the aim key hands the direction over to the pointer at
  // once.
  Key("L", false);
  EXPECT_NEAR(RightStick().y, 1, 0.02f);  // then the pointer
}

TEST_F(FireTest, MouseAimSurvivesRebindingTheAimKeys) {
  Rebind(kRH, kKeyboard, 0, {"O", "U"});
  Rebind(kRV, kKeyboard, 0, {"Y", "H"});
  // The vector (3, 4) is 5 long, so the direction to expect is (3/5, 4/5) = (0.6, 0.8).
  Vec2 target = Vec2(3, 4);  // up and to the right: both axes must follow the pointer
  MouseAt(target);
  EXPECT_NEAR(input().AimDirection().x, 0.6f, 0.02f);
  EXPECT_NEAR(input().AimDirection().y, 0.8f, 0.02f);
  MouseButton(SDL_BUTTON_LEFT, true);
  EXPECT_NEAR(RightStick().x, 0.6f, 0.02f);
  EXPECT_NEAR(RightStick().y, 0.8f, 0.02f);
  // The rebound keys aim too.
  MouseButton(SDL_BUTTON_LEFT, false);
  // U was captured second, so it is the negative half of the pair and reads -1.
  Key("U", true);
  EXPECT_EQ(input().GetAxis(kRH), -1);
}

TEST_F(FireTest, TouchAimsAndAHeldFireKeepsItsDirectionAtFullLength) {
  engine->Frame(1 / 60.f);  // the input takes its place with the renderer
  Vec2 canvas = engine->renderer().canvasSize();
  // SDL gives finger positions as fractions of the window, so canvas points are divided by the
  // canvas size. The same finger id in both events makes the second one a drag of the first touch.
  auto finger = [&](Uint32 type, Vec2 at) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 7;
    e.tfinger.x = at.x / canvas.x;
    e.tfinger.y = at.y / canvas.y;
    input().HandleEvent(e);
  };
  // A touch on the right half of the canvas becomes the right stick, centred where the finger
  // lands.
  Vec2 right(canvas.x * 0.8f, canvas.y * 0.5f);
  finger(SDL_FINGERDOWN, right);
  finger(SDL_FINGERMOTION, right + Vec2(-Input::kTouchStickRadius * 0.3f, 0));  // a short push left
  // Touch reads the push as it is: 0.3 of the radius gives 0.3. The controllers' dead zone would
  // have made it (0.3 - 0.15) / 0.85, about 0.18.
  EXPECT_NEAR(input().GetAxis(kRH), -0.3f, 1e-3f);
  Key("Space", false);
  // Space goes into the alternate slot while the finger stays down, so the short push is still
  // there when Fire stretches it from 0.3 to full length.
  Rebind(kFire, kKeyboard, 1, {"Space"});
  Key("Space", true);
  EXPECT_NEAR(input().GetAxis(kRH), -1, 1e-4f);
}

// ---- Primary and alternate -----------------------------------------------------------

TEST_F(FireTest, RebindingAPairKeepsItsAlternates) {
  Rebind(kLH, kKeyboard, 0, {"K", "H"});
  EXPECT_EQ(input().GetBinding(kLH, kKeyboard, 0), Keys({"K", "H"}));
  // The arrow keys are the default alternate, and replacing slot 0 must not touch them.
  EXPECT_EQ(input().GetBinding(kLH, kKeyboard, 1), Keys({"Right", "Left"}));
  Key("Left", true);
  EXPECT_EQ(input().GetAxis(kLH), -1);  // the arrow keys still drive
  Key("Left", false);
  Key("A", true);
  EXPECT_EQ(input().GetAxis(kLH), 0);  // the old primary does not
  Key("A", false);

  Rebind(kLH, kKeyboard, 1, {"N", "B"});  // the alternate alone
  EXPECT_EQ(input().GetBinding(kLH, kKeyboard, 0), Keys({"K", "H"}));
  Key("N", true);
  EXPECT_EQ(input().GetAxis(kLH), 1);
}

TEST_F(FireTest, ATimeOutOnTheSecondKeyLeavesBothBindingsAsTheyWere) {
  // These are copies taken before the capture starts, to compare with once it has failed halfway.
  const ActionBinding primary = input().GetBinding(kLH, kKeyboard, 0), other = input().GetBinding(kLH, kKeyboard, 1);
  input().BeginCapture(kLH, kKeyboard, 0);
  Frame();
  input().InjectKey("K");
  Frame();
  // Step 1 means that the positive key is taken and the capture waits for the negative one.
  ASSERT_EQ(input().captureStep(), 1);
  // 320 frames are about 5.3 seconds, just past the five-second limit. The loop stops as soon as
  // the state changes, and the bound keeps a capture that doesn't time out from hanging the test.
  for (int i = 0; i < 320 && input().captureState() == CaptureState::Waiting; i++) Frame();
  EXPECT_EQ(input().captureState(), CaptureState::TimedOut);
  EXPECT_EQ(input().GetBinding(kLH, kKeyboard, 0), primary);
  EXPECT_EQ(input().GetBinding(kLH, kKeyboard, 1), other);
  Key("D", true);
  EXPECT_EQ(input().GetAxis(kLH), 1);
}

TEST_F(FireTest, BothSlotsAreStoredAndReadBack) {
  Rebind(kLH, kKeyboard, 1, {"N", "B"});
  ASSERT_TRUE(input().SaveBindings());
  // In the stored form a semicolon parts primary from alternate, a bar parts the sources within
  // one binding, and each source starts with its sign.
  EXPECT_EQ(Prefs::GetString("bind.LeftStickHorizontal.keyboard"), "+key:D|-key:A;+key:N|-key:B");
  Restart();
  EXPECT_EQ(input().GetBinding(kLH, kKeyboard, 0), Keys({"D", "A"}));
  EXPECT_EQ(input().GetBinding(kLH, kKeyboard, 1), Keys({"N", "B"}));
}

// ---- Stored bindings from before -----------------------------------------------------

struct OldForm {
  // Also becomes part of the test's name, so it may hold only letters and digits.
  const char* name;
  // The preference key: "bind", the action's name and the device, parted by dots.
  const char* key;
  const char* stored;
  const char* primary;  // in the stored form of one binding
  // An empty slot is written as "none".
  const char* alternate;
};

// FireTest is already a test class, so the parameter comes in through WithParamInterface and not
// TestWithParam, which would add a second base of the same kind.
class OldStoredBindings : public FireTest, public ::testing::WithParamInterface<OldForm> {};

TEST_P(OldStoredBindings, ReadAsPrimaryAndAlternate) {
  // SetUp has already built an engine over an empty folder, so the entry is saved and a new run
  // started to read it.
  Prefs::SetString(GetParam().key, GetParam().stored);
  ASSERT_TRUE(Prefs::Save());
  Restart();
  std::string key = GetParam().key;
  // Takes the action's name out of the key. In "bind.Fire.keyboard" the name starts at 5 and the
  // last dot is at 9, so 4 characters are taken: "Fire".
  ActionId a = Input::Action(key.substr(5, key.rfind('.') - 5));
  InputDevice d = key.ends_with("controller") ? kPad : kKeyboard;
  EXPECT_EQ(Input::FormatBinding(input().GetBinding(a, d, 0)), GetParam().primary);
  EXPECT_EQ(Input::FormatBinding(input().GetBinding(a, d, 1)), GetParam().alternate);
}

// Without a semicolon one list holds everything. For an axis it splits after the first pair of
// keys, and for a button after the first source. The mouse aim source is dropped, as the pointer
// aims without a binding. The last case already has the semicolon and is read as it stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, OldStoredBindings,
    ::testing::Values(OldForm{"MoveKeysAndArrows", "bind.LeftStickHorizontal.keyboard",
                              "+key:D|-key:A|+key:Right|-key:Left", "+key:D|-key:A", "+key:Right|-key:Left"},
                      OldForm{"AimWithTheMouse", "bind.RightStickHorizontal.keyboard", "+mouse:aimx|+key:L|-key:J",
                              "+key:L|-key:J", "none"},
                      OldForm{"AimReboundWithoutTheMouse", "bind.RightStickVertical.keyboard", "+key:Y|-key:H",
                              "+key:Y|-key:H", "none"},
                      OldForm{"TwoPauseKeys", "bind.Pause.keyboard", "+key:Escape|+key:P", "+key:Escape", "+key:P"},
                      OldForm{"FireOnSpace", "bind.Fire.keyboard", "+key:Space", "+key:Space", "none"},
                      OldForm{"FireOnTheTrigger", "bind.Fire.controller", "+axis:righttrigger", "+axis:righttrigger",
                              "none"},
                      OldForm{"NewFormWithAnAlternate", "bind.Fire.keyboard", "+key:Space;+mouse:right", "+key:Space",
                              "+mouse:right"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FireTest, AStoredSpaceFireFiresAndTheMouseButtonDoesNot) {
  Prefs::SetString("bind.Fire.keyboard", "+key:Space");
  ASSERT_TRUE(Prefs::Save());
  Restart();
  // The left button is the default Fire, so this shows that the stored entry replaced the default
  // and was not added to it.
  MouseButton(SDL_BUTTON_LEFT, true);
  EXPECT_FALSE(input().GetButton(kFire));
  EXPECT_EQ(RightStick(), Vec2());
  MouseButton(SDL_BUTTON_LEFT, false);
  Key("Space", true);
  EXPECT_NEAR(RightStick().Length(), 1, 1e-4f);
}

// ---- Scripted holds ------------------------------------------------------------------

TEST_F(FireTest, ScriptedHoldsGoThroughTheBindingsLikeRealOnes) {
  // A hold lasts until it is injected again with false, and is seen from the next Frame on.
  ASSERT_TRUE(input().InjectHold("Space", true));
  Frame();
  EXPECT_FALSE(input().GetButton(kFire));  // Space is not Fire by default
  ASSERT_TRUE(input().InjectHold("MouseLeft", true));
  Frame();
  // GetButtonDown is true in the first frame of the hold alone, while GetButton stays true
  // throughout.
  EXPECT_TRUE(input().GetButtonDown(kFire));
  Frame();
  EXPECT_TRUE(input().GetButton(kFire));  // held, not pressed again
  EXPECT_FALSE(input().GetButtonDown(kFire));
  ASSERT_TRUE(input().InjectHold("MouseLeft", false));
  Frame();
  EXPECT_FALSE(input().GetButton(kFire));

  ASSERT_TRUE(input().InjectHold("LeftShift", true));
  input().InjectMouseMove({100, 50});
  Frame();
  EXPECT_EQ(input().pointerPosition(), Vec2(100, 50));
  // Shift went down in this frame, so modifier keys count as a key press too.
  EXPECT_TRUE(input().AnyKeyOrButtonDown());
  ASSERT_TRUE(input().InjectHold("Escape", true));
  Frame();
  EXPECT_TRUE(input().GetButtonDown(kPause));
  // Unknown names are refused through the return value, which a script can check.
  EXPECT_FALSE(input().InjectHold("NoSuchKey", true));
  EXPECT_TRUE(input().InjectKey("LeftShift"));  // one-frame presses take the same names
  EXPECT_FALSE(Input::IsHoldName("MouseSide"));
  EXPECT_TRUE(Input::IsHoldName("RightAlt"));
}

// ---- A virtual controller ------------------------------------------------------------

class ControllerFireTest : public FireTest {
 protected:
  void SetUp() override { Attach(0, 0); }
  /// A virtual controller; a USB vendor and product make SDL take it for that controller.
  void Attach(Uint16 vendor, Uint16 product) {
    // The steps depend on each other: the joystick subsystem must run before a device is attached,
    // and the device must be attached before it can be opened. The test keeps the open handle
    // because the virtual axes and buttons are set through it.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.vendor_id = vendor;
    desc.product_id = product;
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(deviceIndex, 0) << SDL_GetError();
    joystick = SDL_JoystickOpen(deviceIndex);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    // The engine is built after the device exists, so it finds the controller already connected.
    FireTest::SetUp();
    // Writes the released end of the trigger's range. A raw value of 0 would stand for a trigger
    // pulled halfway.
    SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    Frame();  // the controller is picked up
  }
  void TearDown() override {
    // Undoes the set-up in reverse: the engine lets go of the controller before the joystick is
    // closed, detached and its subsystem shut down.
    FireTest::TearDown();
    if (joystick) SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(deviceIndex);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  }
  void SetAxis(SDL_GameControllerAxis a, float v) {
    // A trigger's 0 to 1 is spread over the whole raw range: 0 becomes -32767, 0.5 becomes 0 and 1
    // becomes 32767. Sticks already come as -1 to 1.
    if (a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) v = v * 2 - 1;
    SDL_JoystickSetVirtualAxis(joystick, int(a), Sint16(std::lround(v * 32767.0f)));
  }
  void SetButton(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joystick, int(b), down ? 1 : 0);
  }

  int deviceIndex = -1;
  SDL_Joystick* joystick = nullptr;
};

TEST_F(ControllerFireTest, TheRightTriggerFiresAlongTheTurretAndAReboundButtonTakesOver) {
  SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
  Frame();
  EXPECT_TRUE(input().GetButton(kFire));
  EXPECT_NEAR(RightStick().y, -1, 1e-4f);  // the turret's heading
  SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  Frame();
  EXPECT_EQ(RightStick(), Vec2());

  input().BeginCapture(kFire, kPad, 0);
  Frame();
  // Controller states are set on the device and polled, so the capture sees the button in the next
  // Frame.
  SetButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  Frame();
  ASSERT_EQ(input().captureState(), CaptureState::Done);
  input().SetBinding(kFire, kPad, input().capturedBinding(), 0);
  input().AcknowledgeCapture();
  // The button is let go before the trigger is tried, or Fire would still be held through the new
  // binding.
  SetButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
  Frame();

  SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1);
  Frame();
  EXPECT_FALSE(input().GetButton(kFire));
  EXPECT_EQ(RightStick(), Vec2());
  SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  SetButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, 0.5f);  // a light push aims; Fire makes it full length
  Frame();
  EXPECT_TRUE(input().GetButton(kFire));
  // Without Fire this push would read (0.5 - 0.15) / 0.85, about 0.41.
  EXPECT_NEAR(RightStick().x, 1, 1e-4f);
}

// ---- Glyphs ----------------------------------------------------------------------------

struct PadKind {
  const char* name;
  // The USB ids given to the virtual device; the layout is expected to follow from them.
  Uint16 vendor, product;
  ControllerLayout layout;
  // The sprite name for the right trigger, which is the default Fire.
  const char* fireGlyph;
};

class ControllerGlyphs : public ControllerFireTest, public ::testing::WithParamInterface<PadKind> {
 protected:
  // Attach also runs FireTest's set-up, so the engine first meets the controller with these ids in
  // place.
  void SetUp() override { Attach(GetParam().vendor, GetParam().product); }
};

TEST_P(ControllerGlyphs, TheConnectedControllersTypeChoosesTheLayoutAndItsDrawnGlyphs) {
  EXPECT_EQ(input().controllerLayout(), GetParam().layout);
  EXPECT_STREQ(ControllerGlyph(input(), kFire), GetParam().fireGlyph);
  // A correct name is not enough: there must be a drawn sheet behind it.
  EXPECT_NE(art::FindSheet(GetParam().fireGlyph), nullptr);
  // Prompts show it while the controller is in use, and key names after a key.
  Key("Space", true);
  EXPECT_STREQ(PromptGlyph(input(), kFire), "");
  SetButton(SDL_CONTROLLER_BUTTON_A, true);
  // Key events count at once, but a controller button needs a Frame before it becomes the last
  // input used.
  Frame();
  EXPECT_EQ(input().lastInput(), InputKind::Controller);
  EXPECT_STREQ(PromptGlyph(input(), kFire), GetParam().fireGlyph);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerGlyphs,
    ::testing::Values(PadKind{"Xbox", 0x045e, 0x02ea, ControllerLayout::Xbox, "GlyphXboxRightTrigger"},
                      PadKind{"PlayStation4", 0x054c, 0x05c4, ControllerLayout::PlayStation,
                              "GlyphPlayStationRightTrigger"},
                      PadKind{"SwitchPro", 0x057e, 0x2009, ControllerLayout::Nintendo, "GlyphNintendoRightTrigger"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Glyphs, EveryControlOfEveryLayoutIsDrawn) {
  for (int l = 0; l < kControllerLayoutCount; l++)
    for (const char* control : GlyphControls()) {
      const char* name = GlyphSprite(ControllerLayout(l), control);
      const art::Sheet* sheet = art::FindSheet(name);
      ASSERT_NE(sheet, nullptr) << name;
      // Counts the pixels that are not fully transparent, so a sheet that exists but is blank or
      // nearly so fails as well.
      int inked = 0;
      for (int y = 0; y < sheet->image.height; y++)
        for (int x = 0; x < sheet->image.width; x++) inked += sheet->image.At(x, y).a > 0;
      EXPECT_GT(inked, 40) << name;
    }
  EXPECT_STREQ(GlyphSprite(ControllerLayout::Nintendo, InputSource{InputSource::Kind::PadButton, 1, 1}),
               "GlyphNintendoEast");
  // A key has no controller glyph: the answer is an empty string and not null, so it can be
  // compared as text.
  EXPECT_STREQ(GlyphSprite(ControllerLayout::Xbox, InputSource{InputSource::Kind::Key, 1, 44}), "");
}

}  // namespace
}  // namespace lf
