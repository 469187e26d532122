// The main menu scene as the game builds it: the time scale reset, the pulse, the logo
// animation and the buttons' fade-in, the panels, the write of the volumes on closing
// the options, the options' grid and labels, and the demo mode after 30 idle seconds.
#include "menus/main_menu.h"

#include "content/scenes/menu.h"
#include "content/ui_kit.h"
#include "core/launch_options.h"
#include "core/sound_pool.h"
#include "engine/input/input.h"
#include "engine/render/animation.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui.h"
#include "menu_fixture.h"

namespace lf::testing {
namespace {

class MainMenuTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    Scene::SetSceneList({{"MainMenu", content::BuildMenuScene}, {"Main", [](Scene& s) {
                                                                   s.CreateObject("MainMusicLoop").Add<MusicLoop>();
                                                                   GameObject& o = s.CreateObject("GameStub");
                                                                   if (DemoMode::active()) o.Add<DemoModeController>();
                                                                 }}});
  }
  void Load() {
    ASSERT_TRUE(scene().LoadSceneNow("MainMenu"));
    Frame();
    menu = scene().Find("MainMenu")->Get<MainMenuController>();
    ASSERT_NE(menu, nullptr);
  }
  GameObject* Obj(const char* name) { return scene().FindIncludingInactive(name); }
  UIImage* Image(const char* name) { return Obj(name)->Get<UIImage>(); }
  UIText* PulseText() { return Obj("FlashingText")->Get<UIText>(); }
  /// Presses a key and runs until the buttons have faded in (or `limit` frames).
  void PressAndWaitForButtons(int limit = 240) {
    engine->input().InjectAny();
    for (int i = 0; i < limit && !(Image("PlayButton")->color.a >= 1); i++) Frame();
  }
  bool Press(const char* button) {
    bool pressed = EventSystem::PressButtonByName(button);
    Frame();
    return pressed;
  }

  MainMenuController* menu = nullptr;
};

TEST_F(MainMenuTest, StartsWithTimeRunningWhateverTheScaleItArrivedWith) {
  Time::SetTimeScale(0);  // as a game quit from the pause menu leaves it
  Frame();
  Load();
  Frame();
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_GT(Time::deltaTime(), 0);
}

TEST_F(MainMenuTest, OpensOnTheLogoAndThePulseWithTheButtonsAndOptionsHidden) {
  Load();
  EXPECT_FALSE(Obj("OptionsPanel")->activeSelf());
  EXPECT_FALSE(Obj("PlayButton")->activeSelf());
  EXPECT_FALSE(EventSystem::PressButtonByName("PlayButton"));
  // The pulse: about a second up to the full dark red and a second back down.
  float peak = 0;
  bool fell = false;
  for (int i = 0; i < 130; i++) {
    Frame();
    float a = PulseText()->color.a;
    if (a < peak) fell = true;
    peak = std::max(peak, a);
  }
  EXPECT_FLOAT_EQ(peak, 1);
  EXPECT_TRUE(fell);
  EXPECT_NEAR(PulseText()->color.r, 0.4509804f * PulseText()->color.a, 1e-4f);
}

TEST_F(MainMenuTest, TheFirstKeyPlaysTheLogoWhoseEndFadesTheButtonsIn) {
  Load();
  Frame(20);
  engine->input().InjectAny();
  Frame();
  MainMenuFader* fader = Obj("FlashingText")->Get<MainMenuFader>();
  Animator* logo = Obj("MainMenu")->Get<Animator>();
  EXPECT_TRUE(logo->GetBool("Animate"));
  EXPECT_FALSE(fader->enabled());
  Color frozen = PulseText()->color;

  // Another key during the animation does nothing more.
  Frame(10);
  engine->input().InjectAny();
  Frame();
  EXPECT_TRUE(PulseText()->color == frozen);
  EXPECT_TRUE(Obj("PressAnyKeyPlate")->activeSelf());

  int frames = 0;
  while (!Obj("PlayButton")->activeSelf() && frames < 120) Frame(), frames++;
  EXPECT_GT(frames, 30);  // the animation took its time
  EXPECT_FALSE(Obj("PressAnyKeyPlate")->activeSelf());
  // From invisible to white in about a second, labels with their plates.
  EXPECT_LT(Image("PlayButton")->color.a, 0.1f);
  Frame(30);
  EXPECT_NEAR(Image("QuitButton")->color.a, 0.5f, 0.05f);
  EXPECT_NEAR(Obj("QuitButton")->FindChild("Label")->Get<UIText>()->color.a, Image("QuitButton")->color.a, 0.02f);
  Frame(32);
  for (const char* b : {"PlayButton", "OptionsButton", "QuitButton"})
    EXPECT_TRUE(Image(b)->color == Color::White()) << b;
  EXPECT_EQ(EventSystem::current()->selected(), menu->playButton.Get());
}

TEST_F(MainMenuTest, OptionsOpenedAndClosedRepeatedlyOnlySwapThePanels) {
  Load();
  PressAndWaitForButtons();
  for (int round = 0; round < 4; round++) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(Press("OptionsButton"));
    EXPECT_TRUE(Obj("OptionsPanel")->activeSelf());
    EXPECT_FALSE(Obj("MainPanel")->activeSelf());
    ASSERT_TRUE(Press("BackButton"));
    EXPECT_FALSE(Obj("OptionsPanel")->activeSelf());
    EXPECT_TRUE(Obj("MainPanel")->activeSelf());
    for (const char* b : {"PlayButton", "OptionsButton", "QuitButton"}) {
      EXPECT_TRUE(Obj(b)->activeSelf()) << b;
      EXPECT_TRUE(Image(b)->color == Color::White()) << b;
    }
  }
  // Backing out (Escape, controller B) closes the options too.
  ASSERT_TRUE(Press("OptionsButton"));
  engine->input().InjectKey("Escape");
  Frame();
  EXPECT_FALSE(Obj("OptionsPanel")->activeSelf());
  EXPECT_TRUE(Obj("MainPanel")->activeSelf());
}

TEST_F(MainMenuTest, VolumesAreWrittenToStorageWhenTheOptionsClose) {
  Load();
  PressAndWaitForButtons();
  ASSERT_TRUE(Press("OptionsButton"));
  Obj("SFXSlider")->Get<UISlider>()->SetValue(0.5f);
  Obj("MusicSlider")->Get<UISlider>()->SetValue(0.2f);
  EXPECT_NEAR(Level("SoundVolume"), -6.02f, 0.01f);
  ASSERT_TRUE(Press("BackButton"));

  ReopenPrefs();  // what a phone that ends the game now would find next time
  EXPECT_FLOAT_EQ(Prefs::GetFloat("SFXVol"), 0.5f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("MusVol"), 0.2f);

  // Reopening the menu shows the slider where it was left.
  ASSERT_TRUE(Press("PlayButton"));
  ASSERT_EQ(scene().activeSceneName(), "Main");
  Load();
  EXPECT_FLOAT_EQ(Obj("SFXSlider")->Get<UISlider>()->value(), 0.5f);
}

TEST_F(MainMenuTest, PlayLoadsTheGameAndQuitEndsTheApplication) {
  Load();
  PressAndWaitForButtons();
  ASSERT_TRUE(Press("QuitButton"));
  EXPECT_TRUE(scene().quitRequested());
  ASSERT_TRUE(Press("PlayButton"));
  EXPECT_EQ(scene().activeSceneName(), "Main");
  EXPECT_EQ(Events("scene").size(), 2u);
}

TEST_F(MainMenuTest, KeysControllerAndTouchAllFindTheirWay) {
  Load();
  PressAndWaitForButtons();
  Frame();
  EventSystem* events = EventSystem::current();
  ASSERT_EQ(events->selected(), menu->playButton.Get());
  // Down past DAILY and SCORES to OPTIONS.
  for (const char* name : {"DailyButton", "ScoresButton", "OptionsButton"}) {
    engine->input().InjectKey("Down");
    Frame();
    EXPECT_EQ(events->selected(), Obj(name)->Get<UIButton>()) << name;
  }
  ASSERT_EQ(events->selected(), menu->optionsOpenButton.Get());
  engine->input().InjectPress("UISubmit");  // the controller's confirm
  Frame();
  ASSERT_TRUE(Obj("OptionsPanel")->activeSelf());
  UISlider* sfx = Obj("SFXSlider")->Get<UISlider>();
  EXPECT_EQ(events->selected(), sfx);
  engine->input().InjectKey("Left");
  Frame();
  EXPECT_NEAR(sfx->value(), 0.9f, 1e-5f);
  EXPECT_NEAR(Level("SoundVolume"), -0.915f, 0.01f);
  engine->input().InjectPress("UICancel");  // the controller's back
  Frame();
  EXPECT_TRUE(Obj("MainPanel")->activeSelf());

  // A finger on Play.
  const UIBox& r = menu->playButton->rect();
  Vec2 c = engine->renderer().canvasSize(), w = engine->input().windowSize();
  Vec2 at(r.Center().x * w.x / c.x, r.Center().y * w.y / c.y);
  engine->input().InjectPointer(at, true);
  Frame();
  engine->input().InjectPointer(at, false);
  Frame();
  EXPECT_EQ(scene().activeSceneName(), "Main");
}

// The options are a grid read left to right, top to bottom: Down from the sliders lands
// in the left column and never skips it, Left and Right stay in their row, and the same
// keys reach the same buttons at every window size.
TEST_F(MainMenuTest, TheOptionsGridMovesByRowAndColumnAtEveryWindowSize) {
  struct Step {
    const char* key;
    const char* focused;  // afterwards
  };
  const Step walk[] = {
      {"Down", "MusicSlider"},     {"Down", "ShakeSlider"},      {"Down", "FullscreenButton"},
      {"Down", "UIScaleButton"},   {"Down", "ShotsButton"},      {"Down", "WorldBoardsButton"},
      {"Down", "BackButton"},      {"Up", "WorldBoardsButton"},  {"Up", "ShotsButton"},
      {"Right", "ControlsButton"}, {"Right", "ControlsButton"},  {"Up", "FlashingButton"},
      {"Up", "VsyncButton"},       {"Left", "FullscreenButton"}, {"Up", "ShakeSlider"},
      {"Up", "MusicSlider"},       {"Up", "SFXSlider"},          {"Down", "MusicSlider"},
      {"Down", "ShakeSlider"},     {"Down", "FullscreenButton"}, {"Right", "VsyncButton"},
      {"Down", "FlashingButton"},  {"Down", "ControlsButton"},   {"Down", "WorldBoardsButton"},
      {"Down", "BackButton"},
  };
  for (Vec2 window : {Vec2(1280, 720), Vec2(1920, 1080), Vec2(780, 360)}) {
    SCOPED_TRACE(::testing::Message() << window.x << "x" << window.y);
    engine.reset();
    EngineOptions o;
    o.headless = true;
    o.window.width = int(window.x);
    o.window.height = int(window.y);
    engine = std::make_unique<Engine>(o);
    Load();
    PressAndWaitForButtons();
    ASSERT_TRUE(Press("OptionsButton"));
    EventSystem* events = EventSystem::current();
    ASSERT_EQ(events->selected(), Obj("SFXSlider")->Get<UISlider>()) << "the options open with the focus on the first";
    for (const Step& s : walk) {
      engine->input().InjectKey(s.key);
      Frame();
      ASSERT_NE(events->selected(), nullptr);
      ASSERT_EQ(events->selected()->gameObject().name(), s.focused) << "after " << s.key;
      // One highlight: the focused one is drawn highlighted, every other one at rest.
      for (const char* other : {"FullscreenButton", "VsyncButton", "ControlsButton", "BackButton"})
        EXPECT_EQ(Obj(other)->Get<UIButton>()->state() == UISelectable::State::Highlighted,
                  std::string_view(other) == s.focused)
            << other;
    }
  }
}

// The window switches say what the window is, also after F11 changed it behind the
// panel's back; the UI scale steps through auto, 1x, 2x, 3x at once and is stored.
TEST_F(MainMenuTest, TheOptionsLabelsFollowTheWindowAndTheUiScaleAppliesAtOnce) {
  Load();
  PressAndWaitForButtons();
  ASSERT_TRUE(Press("OptionsButton"));
  UIText* full = ui::ButtonLabel(*Obj("FullscreenButton")->Get<UIButton>());
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->text(), "FULLSCREEN: OFF");
  engine->renderer().SetFullscreen(true);  // what F11 does
  Frame();
  EXPECT_EQ(full->text(), "FULLSCREEN: ON");
  engine->renderer().SetFullscreen(false);
  Frame();
  EXPECT_EQ(full->text(), "FULLSCREEN: OFF");

  UIText* scale = ui::ButtonLabel(*Obj("UIScaleButton")->Get<UIButton>());
  // Every press is a step the window shows: 3X does not fit a canvas of 640 x 360 in a
  // 720-line window, so the button goes back to automatic (which says what it chose) instead.
  ASSERT_EQ(engine->renderer().outputSize().y, 720);
  struct Step {
    const char* label;
    int choice;
    int inUse;
  };
  const Step steps[] = {{"UI SCALE: 1X", 1, 1}, {"UI SCALE: 2X", 2, 2}, {"UI SCALE: AUTO 1X", 0, 1}};
  for (const Step& step : steps) {
    ASSERT_TRUE(Press("UIScaleButton"));
    EXPECT_EQ(scale->text(), step.label);
    EXPECT_EQ(engine->renderer().uiScaleChoice(), step.choice);
    EXPECT_EQ(engine->renderer().uiScale(), step.inUse);
    EXPECT_EQ(Prefs::GetInt("UIScale", -1), step.choice);
  }
}

TEST_F(MainMenuTest, LeftIdleItPlaysADemoThatAnyKeyEnds) {
  Prefs::SetInt("HighScore", 500);
  Load();
  const int second = 60;
  Frame(20 * second);
  engine->input().InjectStick(0, Vec2(1, 0));  // a stick pushed counts as somebody there
  Frame();
  engine->input().InjectStick(0, Vec2());
  Frame(29 * second);
  EXPECT_EQ(scene().activeSceneName(), "MainMenu");
  Frame(second + 2);
  ASSERT_EQ(scene().activeSceneName(), "Main");
  EXPECT_TRUE(DemoMode::active());
  EXPECT_TRUE(LaunchOptions::current().bot);

  Prefs::SetInt("HighScore", 900);  // the demo's game ended on a "record"
  Frame(60);
  engine->input().InjectAny();
  Frame();
  EXPECT_EQ(scene().activeSceneName(), "MainMenu");
  EXPECT_FALSE(DemoMode::active());
  EXPECT_FALSE(LaunchOptions::current().bot);
  EXPECT_EQ(Prefs::GetInt("HighScore"), 500);
  EXPECT_EQ(scene().Find("MainMusicLoop"), nullptr);  // the menu's own music plays alone
  EXPECT_NE(scene().Find("MenuMusic"), nullptr);
}

}  // namespace
}  // namespace lf::testing
