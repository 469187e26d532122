// The HUD's templates as data.
#include "content/templates/hud.h"
#include "core/kill_reward.h"

#include "support/loop_fixture.h"
#include "engine/game_object.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/ui/ui.h"
#include "score/game_over_controller.h"
#include "score/score_controller.h"

namespace lf {
namespace {

// Registers the HUD templates on top of the loop fixture, then creates the overlay by name and
// reads it back through child indices and child names. The first test pins the child order that
// the parameterised one relies on, with the score text at index 3 and the best score at index 5.
// Each parameterised run stores a best score, plays some game time, ends the game and steps frames
// until the controller says it is over. The final texts and the callout are compared only after
// that.
class HudTemplatesTest : public testing::LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    content::RegisterHudTemplates();
  }
};

TEST_F(HudTemplatesTest, TheGameOverOverlayHasSevenElementsWithLabelsAtThreeAndFive) {
  GameObject* o = scene().Instantiate("GameOverOverlay");
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->childCount(), 7u);
  EXPECT_NE(o->child(3)->Get<UIText>(), nullptr);
  EXPECT_NE(o->child(5)->Get<UIText>(), nullptr);
}

// The overlay tells the run's story: the score, the best with a "NEW BEST" callout only
// when this game set it, the time, layers and kills, and how to play again.
struct RunCase {
  const char* name;
  int storedBest, score;
  bool newBest;
};

class GameOverOverlayTest : public HudTemplatesTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(GameOverOverlayTest, ShowsTheRunAndTheNewBestOnlyWhenSet) {
  const RunCase& c = GetParam();
  Prefs::SetInt("HighScore", c.storedBest);
  ScoreController& score = scene().CreateObject("Score").Add<ScoreController>();
  GameObject* o = scene().Instantiate("GameOverOverlay");
  auto& over = *o->Get<GameOverController>();
  over.layersReached = [] { return 3; };
  Frame();
  RunSeconds(75);  // a minute and a quarter of play
  // Twelve rewarded kills; an unrewarded one and a boss's burst of points are no kills.
  const KillReward kill{"Probe", 10, true};
  for (int i = 0; i < 12; i++) PayKill(kill, Vec3(), true);
  PayKill(kill, Vec3(), false);
  PayPoints(100, true);
  score.currentScore = c.score;
  over.GameOver();
  GameObject* callout = o->FindChild("BestScore")->FindChild("NewBest");
  ASSERT_NE(callout, nullptr);
  for (int f = 0; f < 600 && !over.gameOver; f++) {
    Frame();
    EXPECT_FALSE(callout->activeInHierarchy() && !o->child(5)->activeSelf());
  }
  ASSERT_TRUE(over.gameOver);
  EXPECT_EQ(over.newBest, c.newBest);
  EXPECT_EQ(callout->activeInHierarchy(), c.newBest);
  EXPECT_EQ(o->child(3)->Get<UIText>()->text(), std::to_string(c.score));
  EXPECT_EQ(o->child(5)->Get<UIText>()->text(), std::to_string(std::max(c.score, c.storedBest)));
  EXPECT_EQ(o->FindChild("RunStats")->Get<UIText>()->text(), "TIME 1:15   LAYERS 3   KILLS 12");
  EXPECT_EQ(o->FindChild("PressAnyKey")->Get<UIText>()->text(), "PRESS ANY KEY TO PLAY AGAIN");
}

// A tie is not a new best: 500 against a stored 500 keeps the callout hidden and still shows 500.
// BelowTheBest shows 500 as the score and 900 as the best.
INSTANTIATE_TEST_SUITE_P(Runs, GameOverOverlayTest,
                         ::testing::Values(RunCase{"NewBest", 500, 900, true}, RunCase{"BelowTheBest", 900, 500, false},
                                           RunCase{"EqualToTheBest", 500, 500, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lf
