// The vehicle driven through real devices: keyboard keys and mouse, and a (virtual) game
// controller, through the default bindings.
#include <SDL.h>
#include <gtest/gtest.h>

#include "support/game_fixture.h"
#include "content/templates/weapons.h"
#include "content/assets.h"
#include "content/scenes/main.h"
#include "engine/files.h"
#include "engine/input/input.h"
#include "engine/physics/physics_layers.h"
#include "engine/prefs.h"
#include "menus/pause_menu.h"
#include "player/player_controller.h"
#include "weapons/gun_controller.h"

namespace lf::testing {
namespace {

// Plays the vehicle's scene from the device end: SDL events handed to Input, keys injected by
// name, and axes and buttons set on a virtual pad. SetUp loads the weapon data and resets the
// preferences before the scene is built, so the default bindings apply. Each test changes a
// device's state, runs frames, then measures the position, the headings, the shot events in the
// trace or the pause state.
class SpineControlsTest : public GameTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(content::LoadArt(error)) << error;
    Files::SetDataDir(LAYERFALL_TEST_DIR "/../data");
    ASSERT_TRUE(content::LoadWeaponData(error)) << error;
    Prefs::Reset();  // default bindings
    GameTest::SetUp();
    scene().Build([&] { content::AddSpine(scene()); });
    Frame();
    player = PlayerController::current;
  }
  void TearDown() override {
    GameTest::TearDown();
    // Layers and preferences are global and outlive the scene, so they are reset once the game is
    // down.
    PhysicsLayers::Reset();
    Prefs::Reset();
  }
  // Only the type and scancode are filled in. A key stays held over the following frames until it
  // is sent again with down false.
  void Key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    engine->input().HandleEvent(e);
  }
  Vec2 At() const { return player->gameObject().position2(); }

  PlayerController* player = nullptr;
};

TEST_F(SpineControlsTest, KeysDriveAndTurnAndTheMouseAimsAndFires) {
  Vec2 start = At();
  Key(SDL_SCANCODE_D, true);
  Frame(60);
  // 60 frames are one second, so the vehicle drives at about 5 units a second.
  EXPECT_NEAR(At().x - start.x, 5, 0.2f);
  Key(SDL_SCANCODE_D, false);
  // D is let go first, so that W alone sets the heading.
  Key(SDL_SCANCODE_W, true);
  Frame();
  EXPECT_NEAR(player->leftStickAngle, 180, 1e-3f);  // facing up
  Key(SDL_SCANCODE_W, false);

  // The mouse held straight below the vehicle fires down the screen.
  Vec2 pixels = engine->camera().WorldToScreen(At() + Vec2(0, -4));
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = int(pixels.x);
  move.motion.y = int(pixels.y);
  engine->input().HandleEvent(move);
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  // The press repeats the motion's pixels, so both events put the pointer in the same place.
  down.button.x = move.motion.x;
  down.button.y = move.motion.y;
  engine->input().HandleEvent(down);
  size_t shots = Events("shot").size();
  Frame(30);
  EXPECT_GT(Events("shot").size(), shots);
  // The remainder folds whole turns away: 359 becomes -1 and passes, where a plain comparison with
  // 0 would fail.
  EXPECT_NEAR(std::remainder(player->rightStickAngle, 360.0f), 0, 3);  // heading 0: down

  // A press counts in the frame that begins next, as the window's event pump delivers it.
  ASSERT_TRUE(engine->input().InjectKey("Escape"));
  Frame();
  EXPECT_TRUE(PauseMenuController::current->isPaused);
  ASSERT_TRUE(engine->input().InjectKey("P"));
  Frame();
  EXPECT_FALSE(PauseMenuController::current->isPaused);
}

TEST_F(SpineControlsTest, AControllerDrivesFiresAndPauses) {
  // Here the pad joins a game that is already running, so a frame has to pass before its axes are
  // used.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr);
  Frame();  // picked up

  Vec2 start = At();
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32767);  // full left
  // SDL's vertical axes grow downwards, so the positive end is down.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, 32767);  // aim down
  size_t shots = Events("shot").size();
  Frame(60);
  EXPECT_NEAR(At().x - start.x, -5, 0.3f);
  // Headings put 0 at down and 180 at up, which makes left 270.
  EXPECT_NEAR(player->leftStickAngle, 270, 1e-2f);
  EXPECT_GT(Events("shot").size(), shots + 3);

  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
  Frame();
  EXPECT_TRUE(PauseMenuController::current->isPaused);
  // Pausing answers to a new press, so the button is seen released for a frame before it goes down
  // again.
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 0);
  Frame();
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
  Frame();
  EXPECT_FALSE(PauseMenuController::current->isPaused);

  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
  // Lets the game run a frame with the pad gone while SDL's controller subsystem is still up.
  Frame();
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

}  // namespace
}  // namespace lf::testing
