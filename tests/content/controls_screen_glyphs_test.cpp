// The controls screen shows the controller's bindings as the game's glyph pictures.
#include <gtest/gtest.h>

#include "support/game_fixture.h"
#include "content/assets.h"
#include "content/game_content.h"
#include "core/input_actions.h"
#include "engine/input/input.h"
#include "engine/prefs.h"
#include "engine/render/sprite.h"
#include "engine/ui/bindings_screen.h"
#include "engine/ui/ui.h"

namespace lf::testing {
namespace {

// Opens the bindings screen in a small scene of its own and compares its controller cells with
// pictures from the sprite library. SetUp loads the art and registers the game before the screen
// is built, then opens it by message. The test switches to the controller's tab and reads the
// cells through Glyph and Text. After changing a binding through Input it sends Open again before
// reading, so the cells are filled from the new binding.
class ControlsScreenGlyphs : public GameTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(content::LoadArt(error)) << error;
    content::RegisterGame();  // gives the screen its glyphs
    Prefs::Reset();
    GameTest::SetUp();
    scene().Build([&] {
      GameObject& events = scene().CreateObject("EventSystem");
      events.Add<EventSystem>();
      root = &scene().CreateObject("BindingsScreen");
      BindingsScreen::BuildBindingsScreen(*root);
    });
    screen = root->Get<BindingsScreen>();
    Frame();
    ASSERT_TRUE(Send(root, "Open", {}, Receiver::Required));
    Frame();
  }
  void TearDown() override {
    GameTest::TearDown();
    Prefs::Reset();
  }
  // Slot 0 is the main binding and 1 the alternate; half 1 is the second picture of a pair such as
  // right and left.
  UIImage* Glyph(Actions a, int slot, int half) {
    return screen->cellGlyphs[size_t(a)][size_t(slot)][size_t(half)].Get();
  }
  // Unlike the pictures, the texts are indexed by a column made from device and slot together.
  std::string_view Text(Actions a, int slot) {
    return screen->cellTexts[size_t(a)][BindingsScreen::Column(InputDevice::Controller, slot)]->text();
  }

  GameObject* root = nullptr;
  BindingsScreen* screen = nullptr;
};

TEST_F(ControlsScreenGlyphs, ButtonsShowTheirPictureSticksTheirAxisAndPairsBoth) {
  screen->ShowDevice(InputDevice::Controller);  // the controller's tab
  UIImage* fire = Glyph(Actions::Fire, 0, 0);
  ASSERT_NE(fire, nullptr);
  EXPECT_TRUE(fire->gameObject().activeInHierarchy());
  EXPECT_EQ(fire->sprite, SpriteLibrary::Find("GlyphXboxRightTrigger"));
  EXPECT_EQ(Text(Actions::Fire, 0), "");
  EXPECT_EQ(Glyph(Actions::LeftStickHorizontal, 0, 0)->sprite, SpriteLibrary::Find("GlyphXboxLeftStick"));
  // The stick's picture is the same for both of its axes, so the text has to name the axis.
  EXPECT_NE(Text(Actions::LeftStickHorizontal, 0).find('X'), std::string::npos);
  EXPECT_FALSE(Glyph(Actions::Fire, 1, 0)->gameObject().activeInHierarchy());  // no alternate: "-"
  EXPECT_EQ(Text(Actions::Fire, 1), "-");

  ActionBinding dpad;
  ASSERT_TRUE(Input::ParseBinding("+pad:dpright|-pad:dpleft", dpad));
  // The last argument is the slot: the pair becomes the alternate. Its positive half is drawn
  // first, so dpright lands in half 0 and dpleft in half 1.
  engine->input().SetBinding(ToId(Actions::LeftStickHorizontal), InputDevice::Controller, dpad, 1);
  ASSERT_TRUE(Send(root, "Open", {}, Receiver::Required));  // shown afresh
  EXPECT_EQ(Glyph(Actions::LeftStickHorizontal, 1, 0)->sprite, SpriteLibrary::Find("GlyphXboxDpadRight"));
  EXPECT_EQ(Glyph(Actions::LeftStickHorizontal, 1, 1)->sprite, SpriteLibrary::Find("GlyphXboxDpadLeft"));
  EXPECT_EQ(Text(Actions::LeftStickHorizontal, 1), "/");
}

}  // namespace
}  // namespace lf::testing
