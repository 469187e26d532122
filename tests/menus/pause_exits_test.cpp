// The pause panel's ways out: back to the menu (the music loop removed, a new game's own
// music, the effects' level back after the game-over mute) and the remapping screen
// (opened and closed over a game that stays paused, bindings kept and stored as they are
// confirmed); and the pause on focus loss or an unplugged controller.
#include <algorithm>

#include "content/templates/weapons.h"
#include "content/scenes/main.h"
#include "content/scenes/menu.h"
#include "core/sound_pool.h"
#include "core/input_actions.h"
#include "engine/files.h"
#include "engine/input/input.h"
#include "engine/physics/physics_layers.h"
#include "engine/render/renderer.h"
#include "engine/ui/bindings_screen.h"
#include "engine/ui/ui.h"
#include "menu_fixture.h"
#include "menus/pause_guard.h"
#include "menus/pause_menu.h"
#include "score/game_over_controller.h"
#include "support/headless_engine.h"

namespace lf::testing {
namespace {

constexpr ActionId kFire = ToId(Actions::Fire);
constexpr ActionId kMoveVertical = ToId(Actions::LeftStickVertical);
constexpr int kFireRow = int(Actions::Fire);
constexpr int kPauseRow = int(Actions::Pause);

class PauseExitsTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    std::string error;
    Files::SetDataDir(LAYERFALL_TEST_DIR "/../data");
    ASSERT_TRUE(content::LoadWeaponData(error)) << error;
    Scene::SetSceneList({{"MainMenu", content::BuildMenuScene}, {"Main", [](Scene& s) { content::AddSpine(s); }}});
  }
  void TearDown() override {
    MenuFixture::TearDown();
    PhysicsLayers::Reset();
  }
  void LoadGame() {
    ASSERT_TRUE(scene().LoadSceneNow("Main"));
    Frame();
    ASSERT_NE(PauseMenuController::current, nullptr);
  }
  bool Press(const char* button) {
    bool pressed = EventSystem::PressButtonByName(button);
    Frame();
    return pressed;
  }
  void Pause() {
    ASSERT_TRUE(Press("PauseButton"));
    ASSERT_TRUE(paused());
  }
  bool paused() const { return PauseMenuController::current && PauseMenuController::current->isPaused; }
  GameObject* PausePanel() { return scene().FindIncludingInactive("PauseMenu"); }
  BindingsScreen* Screen() { return scene().Find("BindingsScreen")->Get<BindingsScreen>(); }
  Input& input() { return engine->input(); }
  size_t Count(const char* name) {
    size_t n = 0;
    for (GameObject* o : scene().Roots())
      if (o->name() == name && !o->markedForRemoval()) n++;
    return n;
  }
  /// A new run: a new engine reading the preferences from storage.
  void Restart() {
    engine.reset();
    ReopenPrefs();
    engine = testing::MakeHeadlessEngine();
  }
  void StartMenuGame() {
    input().InjectAny();
    for (int i = 0; i < 240 && !EventSystem::PressButtonByName("PlayButton"); i++) Frame();
    Frame();
  }
};

TEST_F(PauseExitsTest, QuitToMenuRemovesTheMusicLoopAndANewGameStartsItsOwn) {
  LoadGame();
  GameObject* music = scene().Find("MainMusicLoop");
  ASSERT_NE(music, nullptr);
  ObjectHandle first = music->handle();
  EXPECT_EQ(MusicLoop::current, music->Get<MusicLoop>());

  Pause();
  ASSERT_TRUE(Press("QuitToMenuButton"));
  EXPECT_EQ(scene().activeSceneName(), "MainMenu");
  EXPECT_FALSE(first.Valid());
  EXPECT_EQ(MusicLoop::current, nullptr);
  EXPECT_EQ(Count("MainMusicLoop"), 0u);
  Frame();
  EXPECT_EQ(Time::timeScale(), 1);  // the menu starts time again

  StartMenuGame();
  ASSERT_EQ(scene().activeSceneName(), "Main");
  GameObject* fresh = scene().Find("MainMusicLoop");
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh->handle(), first);
  EXPECT_EQ(MusicLoop::current, fresh->Get<MusicLoop>());
  EXPECT_TRUE(fresh->Get<AudioSource>()->isPlaying());
  std::vector<std::string> loads = Events("scene");
  ASSERT_EQ(loads.size(), 3u);
  EXPECT_NE(loads[1].find("\"MainMenu\""), std::string::npos);
  EXPECT_NE(loads[2].find("\"Main\""), std::string::npos);
}

TEST_F(PauseExitsTest, ASecondMusicLoopRemovesItselfAndTheFirstPlaysOn) {
  LoadGame();
  ObjectHandle first = scene().Find("MainMusicLoop")->handle();
  ASSERT_TRUE(scene().LoadScene("Main"));  // a new game after the game over
  Frame(2);
  EXPECT_EQ(Count("MainMusicLoop"), 1u);
  ASSERT_TRUE(first.Valid());
  EXPECT_EQ(MusicLoop::current, first.Get()->Get<MusicLoop>());
  EXPECT_TRUE(first.Get()->Get<AudioSource>()->isPlaying());
}

TEST_F(PauseExitsTest, QuittingAfterTheGameOverMuteGivesTheEffectsTheirLevelBack) {
  Prefs::SetFloat("SFXVol", 0.5f);
  LoadGame();
  engine->mixer().SetLevel("SoundVolume", -80);  // as the game-over sequence leaves it
  Pause();
  ASSERT_TRUE(Press("QuitToMenuButton"));
  EXPECT_NEAR(Level("SoundVolume"), -6.02f, 0.01f);
  EXPECT_FALSE(engine->mixer().IsBusPaused(Bus::Sound));
}

TEST_F(PauseExitsTest, WhileRemappingThePauseControlsDoNotResumeTheGame) {
  LoadGame();
  Pause();
  struct Way {
    const char* name;
    std::function<void()> back;
  } ways[] = {{"back button", [&] { EXPECT_TRUE(EventSystem::PressButtonByName("BindingsBackButton")); }},
              {"Escape", [&] { input().InjectKey("Escape"); }}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(Press("BindingsButton"));
    EXPECT_FALSE(PausePanel()->activeSelf());
    EXPECT_TRUE(BindingsScreen::IsOpen());
    input().InjectPress("Pause");
    Frame();
    scene().Find("PauseButton")->Get<PauseButton>()->PauseGame();  // the HUD's button, tapped
    EXPECT_TRUE(paused());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(BindingsScreen::IsOpen());

    way.back();
    Frame();
    EXPECT_FALSE(BindingsScreen::IsOpen());
    EXPECT_TRUE(PausePanel()->activeSelf());
    EXPECT_TRUE(paused());
    Frame(3);
    EXPECT_TRUE(paused());
  }
  input().InjectPress("Pause");
  Frame();
  EXPECT_FALSE(paused());
}

TEST_F(PauseExitsTest, ABindingIsKeptAndStoredOnceConfirmedAndClosingOnlyDropsACapture) {
  LoadGame();
  Pause();
  ASSERT_TRUE(Press("BindingsButton"));
  Screen()->BeginRebind(kFireRow, InputDevice::KeyboardMouse);
  input().InjectKey("F");
  Frame(2);
  ASSERT_TRUE(Press("BindingsBackButton"));  // "Close" with the save flag false
  ActionBinding f;
  ASSERT_TRUE(Input::ParseBinding("+key:F", f));
  EXPECT_EQ(input().GetBinding(kFire, InputDevice::KeyboardMouse), f);

  // A capture still waiting when the screen closes changes nothing.
  ActionBinding pauseBefore = input().GetBinding(ToId(Actions::Pause), InputDevice::KeyboardMouse);
  ASSERT_TRUE(Press("BindingsButton"));
  Screen()->BeginRebind(kPauseRow, InputDevice::KeyboardMouse);
  Frame();
  ASSERT_TRUE(Press("BindingsBackButton"));
  EXPECT_EQ(input().captureState(), CaptureState::Idle);
  input().InjectKey("G");
  Frame(2);
  EXPECT_EQ(input().GetBinding(ToId(Actions::Pause), InputDevice::KeyboardMouse), pauseBefore);

  // The next run reads the confirmed binding from storage.
  Restart();
  EXPECT_EQ(input().GetBinding(kFire, InputDevice::KeyboardMouse), f);
  EXPECT_EQ(input().GetBinding(ToId(Actions::Pause), InputDevice::KeyboardMouse), pauseBefore);
}

TEST_F(PauseExitsTest, ConflictsShowOnTheScreenAndResetsStoreTheDefaults) {
  LoadGame();
  Pause();
  ASSERT_TRUE(Press("BindingsButton"));
  BindingsScreen* screen = Screen();
  auto colour = [&](ActionId a) { return screen->cellTexts[size_t(a.index)][0]->color; };
  screen->BeginRebind(kFireRow, InputDevice::KeyboardMouse);
  input().InjectKey("W");  // W also drives the vehicle up
  Frame(2);
  EXPECT_TRUE(colour(kFire) == UIStyle::current().warningText);
  EXPECT_TRUE(colour(kMoveVertical) == UIStyle::current().warningText);

  screen->ResetRow(kFireRow);
  const ActionBinding def = Input::DefaultBinding(kFire, InputDevice::KeyboardMouse);
  EXPECT_EQ(input().GetBinding(kFire, InputDevice::KeyboardMouse), def);
  EXPECT_TRUE(colour(kMoveVertical) == UIStyle::current().text);
  ReopenPrefs();
  EXPECT_EQ(Prefs::GetString("bind.Fire.keyboard"), Input::FormatBinding(def));

  screen->BeginRebind(kFireRow, InputDevice::KeyboardMouse);
  input().InjectKey("G");
  Frame(2);
  // RESET ALL asks first: one press changes nothing, the second resets.
  ASSERT_TRUE(Press("BindingsResetAllButton"));
  EXPECT_EQ(Input::DescribeBinding(input().GetBinding(kFire, InputDevice::KeyboardMouse), false), "G");
  ASSERT_TRUE(Press("BindingsResetAllButton"));
  ReopenPrefs();
  for (int a = 0; a < kGameActionCount; a++)
    for (int d = 0; d < kDeviceCount; d++)
      EXPECT_EQ(Prefs::GetString(Input::PrefsKey(ActionId{int16_t(a)}, InputDevice(d))),
                Input::FormatBindings({Input::DefaultBinding(ActionId{int16_t(a)}, InputDevice(d), 0),
                                       Input::DefaultBinding(ActionId{int16_t(a)}, InputDevice(d), 1)}));
}

TEST_F(PauseExitsTest, ACorruptStoredBindingFallsBackToTheDefaultWithALogLine) {
  Prefs::SetString("bind.Fire.keyboard", "+key:");
  ASSERT_TRUE(Prefs::Save());
  ::testing::internal::CaptureStderr();
  Restart();
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](char c) { return c == '\n'; }), 1) << log;
  EXPECT_NE(log.find("bind.Fire.keyboard"), std::string::npos) << log;

  LoadGame();
  Pause();
  ASSERT_TRUE(Press("BindingsButton"));
  const ActionBinding def = Input::DefaultBinding(kFire, InputDevice::KeyboardMouse);
  EXPECT_EQ(input().GetBinding(kFire, InputDevice::KeyboardMouse), def);
  EXPECT_EQ(Screen()->cellTexts[size_t(kFireRow)][0]->text(), Input::DescribeBinding(def, false));
}

TEST_F(PauseExitsTest, LosingTheFocusOrTheControllerPausesWithAPromptToReconnect) {
  LoadGame();
  input().InjectFocusLost();
  Frame();
  EXPECT_TRUE(paused());
  PauseMenuController::current->UnpauseGame();

  PauseGuard* guard = scene().Find("PauseGuard")->Get<PauseGuard>();
  guard->Check(false, 1);  // a controller is plugged in
  EXPECT_FALSE(paused());
  guard->Check(false, 0);  // and pulled out
  EXPECT_TRUE(paused());
  EXPECT_TRUE(guard->promptShown());
  guard->Check(false, 0);
  EXPECT_TRUE(guard->promptShown());
  guard->Check(false, 1);  // back: the prompt goes, the game waits for the player
  EXPECT_FALSE(guard->promptShown());
  EXPECT_TRUE(paused());

  guard->Check(false, 0);
  PauseMenuController::current->UnpauseGame();  // carrying on with the keyboard
  guard->Check(false, 0);
  EXPECT_FALSE(guard->promptShown());
  EXPECT_FALSE(paused());
}

// Over the game-over sequence nothing pauses: not the window losing the focus, not the
// HUD's button; the sequence and its any-key restart keep the screen.
TEST_F(PauseExitsTest, TheGameOverIsNeverCoveredByThePauseMenu) {
  LoadGame();
  GameOverController& over = scene().CreateObject("GameOverOverlay").Add<GameOverController>();
  Frame();
  over.GameOver();
  for (int i = 0; i < 30; i++) Frame();
  input().InjectFocusLost();
  Frame();
  EXPECT_FALSE(paused());
  EXPECT_FALSE(PausePanel()->activeSelf());
  EventSystem::PressButtonByName("PauseButton");
  Frame();
  EXPECT_FALSE(paused());
  EXPECT_TRUE(Events("pause").empty());
  for (int i = 0; i < 600 && !over.gameOver; i++) Frame();
  ASSERT_TRUE(over.gameOver);
  input().InjectFocusLost();
  Frame();
  EXPECT_FALSE(paused());
  input().InjectAny();  // the restart still answers
  Frame();
  EXPECT_TRUE(Events("scene").size() >= 2u);
}

// The pointer aims: a crosshair over the arena in play, the arrow over the pause menu.
TEST_F(PauseExitsTest, ThePointerIsACrosshairOverTheArenaOnlyInPlay) {
  LoadGame();
  Frame();
  EXPECT_EQ(engine->renderer().pointerShape(), Renderer::PointerShape::Crosshair);
  Pause();
  EXPECT_EQ(engine->renderer().pointerShape(), Renderer::PointerShape::Arrow);
  PauseMenuController::current->UnpauseGame();
  Frame();
  EXPECT_EQ(engine->renderer().pointerShape(), Renderer::PointerShape::Crosshair);
  GameOverController& over = scene().CreateObject("GameOverOverlay").Add<GameOverController>();
  Frame();
  over.GameOver();
  Frame();
  EXPECT_EQ(engine->renderer().pointerShape(), Renderer::PointerShape::Arrow);
}

// Every way into the pause menu leaves the focus on RESUME, so a keyboard or a controller
// can carry on at once; the options are there too, and backing out of them returns to it.
TEST_F(PauseExitsTest, ThePauseMenuOpensFocusedAndReachesTheOptions) {
  LoadGame();
  input().InjectFocusLost();
  Frame();
  ASSERT_TRUE(paused());
  EventSystem* events = EventSystem::current();
  ASSERT_NE(events->selected(), nullptr);
  EXPECT_EQ(events->selected()->gameObject().name(), "ResumeButton");
  EXPECT_EQ(events->selected()->state(), UISelectable::State::Highlighted);
  input().InjectKey("Down");
  Frame();
  EXPECT_EQ(events->selected()->gameObject().name(), "PauseOptionsButton");
  input().InjectPress("UISubmit");
  Frame();
  GameObject* options = scene().FindIncludingInactive("OptionsPanel");
  ASSERT_TRUE(options && options->activeInHierarchy());
  EXPECT_FALSE(PausePanel()->activeSelf());
  EXPECT_EQ(events->selected()->gameObject().name(), "SFXSlider");
  // The shake slider applies at once and is stored.
  scene().FindIncludingInactive("ShakeSlider")->Get<UISlider>()->SetValue(0.3f);
  EXPECT_NEAR(engine->camera().shakeAmount(), 0.3f, 1e-6f);
  input().InjectKey("Escape");  // the pause key backs out of the options, it does not resume
  Frame();
  EXPECT_TRUE(paused());
  EXPECT_FALSE(options->activeSelf());
  EXPECT_TRUE(PausePanel()->activeSelf());
  EXPECT_EQ(events->selected()->gameObject().name(), "ResumeButton");
  ReopenPrefs();
  EXPECT_NEAR(Prefs::GetFloat("ScreenShake", 1), 0.3f, 1e-6f);
}

}  // namespace
}  // namespace lf::testing
