// The pause state: game time stops while work done once per frame goes on; sound effects
// pause with the game and the music plays on.
#include "menus/pause_menu.h"

#include "support/game_fixture.h"
#include "engine/routine.h"

namespace lf::testing {
namespace {

/// Counts frames and game-time waits, as a layer building in the background and a timer do.
class Ticker : public Component {
  LF_COMPONENT(Ticker)
 public:
  void OnStart() override {
    StartRoutine("EveryFrame", EveryFrame());
    StartRoutine("EverySecond", EverySecond());
  }
  void OnUpdate() override { updates++; }
  Routine EveryFrame() {
    for (;;) {
      frames++;
      co_await NextFrame();
    }
  }
  Routine EverySecond() {
    for (;;) {
      co_await WaitSeconds(1);
      seconds++;
    }
  }
  int updates = 0, frames = 0, seconds = 0;
};

class PauseTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    scene().Build([&] {
      GameObject& root = scene().CreateObject("PauseMenuController");
      menu = &root.Add<PauseMenuController>();
      panel = &scene().CreateObject("PauseMenu", &root);
      GameObject& b = scene().CreateObject("PauseButton");
      button = &b.Add<PauseButton>();
      ticker = &scene().CreateObject("Board").Add<Ticker>();
    });
    Frame();
  }
  PauseMenuController* menu = nullptr;
  PauseButton* button = nullptr;
  GameObject* panel = nullptr;
  Ticker* ticker = nullptr;
};

TEST_F(PauseTest, FindsItsPanelAndHidesIt) {
  EXPECT_EQ(PauseMenuController::current, menu);
  EXPECT_EQ(menu->pausePanel.Get(), panel);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(menu->isPaused);
}

TEST_F(PauseTest, PausingFreezesGameTimeWhilePerFrameWorkGoesOn) {
  Frame(59);
  int seconds = ticker->seconds;
  menu->PauseGame();
  EXPECT_TRUE(panel->activeSelf());
  Frame();  // the time scale changes from the next frame
  float frozen = Time::time();
  int updates = ticker->updates, frames = ticker->frames;
  Frame(120);
  EXPECT_EQ(Time::time(), frozen);
  EXPECT_EQ(Time::deltaTime(), 0);
  EXPECT_EQ(ticker->seconds, seconds);
  EXPECT_EQ(ticker->updates, updates + 120);
  EXPECT_EQ(ticker->frames, frames + 120);

  menu->UnpauseGame();
  EXPECT_FALSE(panel->activeSelf());
  // 60 running frames before the pause and 45 after: 1.75 s of game time, well clear of
  // the routine's wake-up at 1 s and 2 s.
  Frame(45);
  EXPECT_GT(Time::time(), frozen + 0.7f);
  EXPECT_EQ(ticker->seconds, seconds + 1);
  ASSERT_EQ(Events("pause").size(), 1u);
  ASSERT_EQ(Events("unpause").size(), 1u);
}

TEST_F(PauseTest, PausingTwiceStaysPausedAndTheButtonFlips) {
  menu->PauseGame();
  menu->PauseGame();
  EXPECT_TRUE(menu->isPaused);
  EXPECT_EQ(Events("pause").size(), 1u);
  button->PauseGame();
  EXPECT_FALSE(menu->isPaused);
  EXPECT_EQ(Time::timeScale(), 1);
  button->PauseGame();
  EXPECT_TRUE(menu->isPaused);
  EXPECT_EQ(Time::timeScale(), 0);
}

TEST_F(PauseTest, SoundEffectsPauseWithTheGameAndTheMusicPlaysOn) {
  AudioMixer& mixer = engine->mixer();
  menu->PauseGame();
  EXPECT_TRUE(mixer.IsBusPaused(Bus::Sound));
  EXPECT_FALSE(mixer.IsBusPaused(Bus::Music));
  menu->UnpauseGame();
  EXPECT_FALSE(mixer.IsBusPaused(Bus::Sound));

  // Leaving the game while paused gives the next scene its sound back.
  menu->PauseGame();
  menu->gameObject().Destroy();
  Frame();
  EXPECT_FALSE(mixer.IsBusPaused(Bus::Sound));
  EXPECT_EQ(PauseMenuController::current, nullptr);
  Time::SetTimeScale(1);
}

}  // namespace
}  // namespace lf::testing
