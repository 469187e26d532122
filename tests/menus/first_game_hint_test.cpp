// The first game's hint of the controls: shown once, in the words of the controls in use,
// until the player puts it away; never again after that, also in a later run.
#include "menus/first_game_hint.h"

#include <string>

#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "menu_fixture.h"

namespace lf::testing {
namespace {

class FirstGameHintTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    Scene::SetSceneList({{"Main", [this](Scene& s) { Build(s); }}});
  }
  void Build(Scene& s) {
    GameObject& hud = s.CreateObject("HUD");
    hud.Add<UICanvas>();
    hud.Add<EventSystem>();
    FirstGameHint& h = hud.Add<FirstGameHint>();
    h.hidden = hideHints;
    GameObject& panel = s.CreateObject("FirstGameHint", &hud);
    panel.Add<UIRect>();
    h.panel = panel.handle();
    h.controlsText = &s.CreateObject("Controls", &panel).Add<UIText>();
    h.dismissText = &s.CreateObject("Dismiss", &panel).Add<UIText>();
  }
  FirstGameHint* StartGame() {
    EXPECT_TRUE(scene().LoadSceneNow("Main"));
    Frame();
    return scene().Find("HUD")->Get<FirstGameHint>();
  }
  bool hideHints = false;
};

TEST_F(FirstGameHintTest, ShownForTheFirstGameUntilDismissedThenNeverAgain) {
  FirstGameHint* hint = StartGame();
  ASSERT_TRUE(hint->shown());
  EXPECT_NE(hint->controlsText->text().find("FIRE: LEFT CLICK"), std::string::npos) << hint->controlsText->text();
  EXPECT_NE(hint->dismissText->text().find("ENTER"), std::string::npos);
  // Playing does not put it away: moving, aiming, firing.
  for (const char* key : {"W", "D", "Escape"}) {
    engine->input().InjectKey(key);
    Frame();
  }
  EXPECT_TRUE(hint->shown());
  hint = StartGame();  // a second game before it was dismissed: still there
  ASSERT_TRUE(hint->shown());
  Frame(3);
  engine->input().InjectPress("UISubmit");
  Frame();
  EXPECT_FALSE(hint->shown());

  ReopenPrefs();  // the next run
  hint = StartGame();
  EXPECT_FALSE(hint->shown());
}

TEST_F(FirstGameHintTest, DemoAndAutopilotGamesShowNoneAndLeaveItForTheNextGame) {
  hideHints = true;
  EXPECT_FALSE(StartGame()->shown());
  hideHints = false;
  FirstGameHint* hint = StartGame();
  ASSERT_TRUE(hint->shown());
  EXPECT_NE(hint->controlsText->text().find("WASD"), std::string::npos);
}

}  // namespace
}  // namespace lf::testing
