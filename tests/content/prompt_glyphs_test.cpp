// With a controller in hand the prompts show its own buttons: the first game's hint of the
// controls and the game over's way to play again draw the connected layout's pictures.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/game_fixture.h"
#include "arena/layer_file.h"
#include "content/assets.h"
#include "content/game_content.h"
#include "content/templates/weapons.h"
#include "engine/files.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/physics_layers.h"
#include "engine/prefs.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui.h"
#include "menus/first_game_hint.h"
#include "runs/runs.h"
#include "score/game_over_controller.h"

namespace lf::testing {
namespace {

// Runs one test for each of three controller layouts in the game's Main scene, with an SDL virtual
// pad standing in for the hardware. SetUp loads the data, points preferences and runs at a
// temporary folder, attaches the pad and starts the game, in that order. The test reads the
// pictures in the hint's two lines, then forces the game over and reads its prompt the same way.
// TearDown puts back the global state, which would otherwise reach later tests in the same
// process.
struct PadCase {
  // Part of the stick pictures' names, as in "Glyph" + "Xbox" + "LeftStick", and the suffix of the
  // test's own name.
  const char* name;
  // The virtual pads differ in these two ids alone and share one device name, so the layout shown
  // has to follow from the ids.
  Uint16 vendor, product;
  const char* south;  ///< the confirm button's picture
  const char* start;  ///< the pause button's picture
};

class PromptGlyphsTest : public GameTest, public ::testing::WithParamInterface<PadCase> {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(content::LoadArt(error)) << error;
    Files::SetDataDir(LAYERFALL_TEST_DIR "/../data");
    ASSERT_TRUE(LoadLayerSet(error)) << error;
    ASSERT_TRUE(content::LoadWeaponData(error)) << error;
    content::RegisterGame();
    content::RegisterWeaponTemplates();
    // Default bindings, the hint not seen yet, and the run's score table kept out of the way.
    prefsDir = (std::filesystem::temp_directory_path() / ("lf_prompts_" + std::to_string(::getpid()))).string();
    // The process id keeps tests running side by side out of each other's folder; a folder left
    // under a reused id is emptied here.
    std::filesystem::remove_all(prefsDir);
    std::filesystem::create_directories(prefsDir);
    Prefs::Reset();
    Prefs::Open(prefsDir);
    Runs::Setup runs;
    runs.folder = prefsDir;
    runs.save = false;
    Runs::Configure(runs);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.vendor_id = GetParam().vendor;
    desc.product_id = GetParam().product;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    deviceIndex = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(deviceIndex, 0) << SDL_GetError();
    pad = SDL_JoystickOpen(deviceIndex);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    GameTest::SetUp();
    Frame();  // the controller is picked up
    // Loaded a frame after the pad was picked up, so the hint starts with a controller already
    // connected.
    ASSERT_TRUE(scene().LoadSceneNow("Main"));
    Frame();
  }
  void TearDown() override {
    GameTest::TearDown();
    // gtest runs TearDown even when an assertion stops SetUp halfway; the null pad and the index
    // of -1 tell which steps were never reached.
    if (pad) SDL_JoystickClose(pad);
    if (deviceIndex >= 0) SDL_JoystickDetachVirtual(deviceIndex);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    PhysicsLayers::Reset();
    Runs::Configure({});  // as the other tests find it
    Prefs::Reset();
    std::filesystem::remove_all(prefsDir);
  }
  /// The pictures shown in a prompt line, left to right.
  static std::vector<std::string> Shown(const GameObject& label) {
    std::vector<std::string> names;
    for (size_t i = 0; i < label.childCount(); i++) {
      GameObject* c = label.child(i);
      // Hidden glyphs are passed over, as the player does not see them.
      if (!c || c->name() != "PromptGlyph" || !c->activeInHierarchy()) continue;
      const UIImage* image = c->Get<UIImage>();
      // A visible glyph without a sprite gives "?", so it fails the comparison instead of
      // shortening the list.
      names.push_back(image && image->sprite ? image->sprite->name : "?");
    }
    return names;
  }
  // A sprite the library lacks gives "missing ..." and not a null pointer. Shown reports an empty
  // picture as "?", so the two can never match by accident.
  static std::string SpriteName(const char* name) {
    const Sprite* s = SpriteLibrary::Find(name);
    return s ? s->name : "missing " + std::string(name);
  }

  std::string prefsDir;
  int deviceIndex = -1;
  SDL_Joystick* pad = nullptr;
};

TEST_P(PromptGlyphsTest, TheHintAndTheGameOverShowTheConnectedPadsButtons) {
  const PadCase& c = GetParam();
  // A real controller plugged into the machine would make this 2 and might decide the layout in
  // place of the virtual one.
  ASSERT_EQ(engine->input().controllerCount(), 1);
  GameObject* hint = scene().Find("FirstGameHint");
  ASSERT_NE(hint, nullptr);
  ASSERT_TRUE(hint->activeInHierarchy());
  GameObject* controls = hint->FindChild("HintControls");
  GameObject* dismiss = hint->FindChild("HintDismiss");
  ASSERT_TRUE(controls && dismiss);
  auto glyph = [&c](const char* control) { return SpriteName(("Glyph" + std::string(c.name) + control).c_str()); };
  // Comparing whole vectors checks order and count too: for Xbox exactly GlyphXboxLeftStick,
  // GlyphXboxRightStick, GlyphXboxStart.
  EXPECT_EQ(Shown(*controls), (std::vector<std::string>{glyph("LeftStick"), glyph("RightStick"), SpriteName(c.start)}));
  EXPECT_EQ(Shown(*dismiss), std::vector<std::string>{SpriteName(c.south)});
  // The pictures stand for the words: no button is named twice.
  EXPECT_EQ(controls->Get<UIText>()->text().find("START"), std::string::npos) << controls->Get<UIText>()->text();
  // The space keeps an A inside or at the end of a word from matching; a word that begins with A
  // would still fail this.
  EXPECT_EQ(dismiss->Get<UIText>()->text().find(" A"), std::string::npos) << dismiss->Get<UIText>()->text();

  ASSERT_NE(GameOverController::current, nullptr);
  GameOverController::current->GameOver();
  // 360 frames, six seconds at 60 frames a second.
  Frame(60 * 6);  // the fade and the seven lines
  ASSERT_TRUE(GameOverController::current->gameOver);
  GameObject* again = GameOverController::current->gameObject().FindChild("PressAnyKey");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->activeInHierarchy());
  EXPECT_EQ(Shown(*again), std::vector<std::string>{SpriteName(c.south)});
  EXPECT_NE(again->Get<UIText>()->text().find("ANY BUTTON"), std::string::npos);
}

// The last argument names each case after its layout. gtest accepts only letters, digits and
// underscores there, and no duplicates.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PromptGlyphsTest,
    ::testing::Values(PadCase{"Xbox", 0x045e, 0x02ea, "GlyphXboxSouth", "GlyphXboxStart"},
                      PadCase{"PlayStation", 0x054c, 0x05c4, "GlyphPlayStationSouth", "GlyphPlayStationStart"},
                      PadCase{"Nintendo", 0x057e, 0x2009, "GlyphNintendoSouth", "GlyphNintendoStart"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lf::testing
