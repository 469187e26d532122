// Score and multiplier: the 32-bit accumulation the combo figures rest on, the name
// index, the labels, and points after the player's death.
#include "score/score_controller.h"

#include "engine/files.h"
#include "engine/ui/ui.h"
#include "support/loop_fixture.h"
#include "player/player_controller.h"

namespace lf {
namespace {

/// The multiplier after k increases from 1, added up in 32-bit floats as the game does.
float After(int k) {
  float m = 1;
  // Must stay a repeated addition: 1 + k * 0.1f would round differently and lose the drift the
  // expected figures depend on, such as 20 increases ending just below 3.
  for (int i = 0; i < k; i++) m += 0.1f;
  return m;
}

// A score label with the multiplier's name and number as child objects. The two multiplier labels
// are handed to the controller, while the score label is simply the text on its own object. Three
// names keep the list short enough to reach its last entry.
class ScoreControllerTest : public testing::LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    GameObject& hud = scene().CreateObject("Score");
    scoreText = &hud.Add<UIText>();
    score = &hud.Add<ScoreController>();
    multName = &scene().CreateObject("MultName", &hud).Add<UIText>();
    multNumber = &scene().CreateObject("MultNumber", &hud).Add<UIText>();
    score->multText = multName;
    score->multNumber = multNumber;
    score->multiplierNames = {"One", "Two", "Three"};
    Frame();  // first run: registers, hides the name
  }
  void Increase(int times) {
    for (int i = 0; i < times; i++) score->IncreaseMultiplier();
  }

  ScoreController* score = nullptr;
  UIText* scoreText = nullptr;
  UIText* multName = nullptr;
  UIText* multNumber = nullptr;
};

TEST(ScoreMultiplier, NameIndexClimbsOnlyWhenTheAccumulatedSumPassesTheWholeNumber) {
  struct Case {
    int increases;
    int index;
  } cases[] = {{0, 0}, {9, 0}, {10, 1}, {20, 1}, {21, 2}, {30, 2}, {31, 3}, {40, 3}, {41, 4}, {51, 5}};
  // A count of 100 keeps the limit on the index out of play, so only the whole part of the
  // multiplier decides: 1.9 gives 0, and 3.1 gives 2.
  for (const Case& c : cases)
    EXPECT_EQ(ScoreController::NameIndex(After(c.increases), 100), c.index) << c.increases << " increases";
  // With three names every multiplier of 4 or more shows the last one.
  EXPECT_EQ(ScoreController::NameIndex(After(31), 3), 2);
  // The multiplier is about 21 here, far past the list, and the index still stops at 2.
  EXPECT_EQ(ScoreController::NameIndex(After(200), 3), 2);
}

TEST(ScoreMultiplier, TruncationCostsOnePointFromTheFourteenthToTheEightyThirdIncrease) {
  EXPECT_EQ(ScoreController::ScaledPoints(100, After(1)), 110);
  EXPECT_EQ(ScoreController::ScaledPoints(100, After(10)), 200);
  // The sum is slightly under 3, so 100 points come to just under 300 and lose the fraction.
  EXPECT_EQ(ScoreController::ScaledPoints(100, After(20)), 299);
  EXPECT_EQ(ScoreController::ScaledPoints(1000, After(20)), 2999);
  // The expected value is worked out in integers, exact because each amount is a multiple of 10:
  // for 10 points and k = 14, 10 * 24 / 10 - 1 = 23.
  for (int k = 14; k <= 83; k++)
    for (int amount : {10, 100, 400, 500, 1000, 10000})
      EXPECT_EQ(ScoreController::ScaledPoints(amount, After(k)), amount * (10 + k) / 10 - 1)
          << amount << " points after " << k << " increases";
}

TEST_F(ScoreControllerTest, NameLabelHiddenAtOneShownFromTheFirstIncreaseAndHiddenAgainOnReset) {
  EXPECT_FALSE(multName->gameObject().activeSelf());
  score->IncreaseMultiplier();
  EXPECT_TRUE(multName->gameObject().activeSelf());
  EXPECT_EQ(multName->text(), "One");
  EXPECT_EQ(multNumber->text(), "x1.1");
  // With the first one this makes 20 increases. The number label rounds to 3.0 while the name
  // still follows the unrounded value.
  Increase(19);
  EXPECT_EQ(multNumber->text(), "x3.0");
  EXPECT_EQ(multName->text(), "Two");  // just below 3
  score->IncreaseMultiplier();
  EXPECT_EQ(multName->text(), "Three");
  score->ResetMultiplier();
  // Compared exactly, since a reset has to drop the accumulated rounding error too.
  EXPECT_EQ(score->scoreMultiplier, 1.0f);
  EXPECT_FALSE(multName->gameObject().activeSelf());
  EXPECT_EQ(multNumber->text(), "x1");
}

TEST_F(ScoreControllerTest, KillsAreScoredAtTheMultiplierThatIncludesThemAndTraced) {
  score->IncreaseMultiplier();
  score->AddScore(100);
  EXPECT_EQ(score->currentScore, 110);
  EXPECT_EQ(scoreText->text(), "110");
  // Twenty increases in all, so the next 100 points add 299 and the total is 409.
  Increase(19);
  score->AddScore(100);
  EXPECT_EQ(score->currentScore, 110 + 299);
  auto events = Events("score");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_NE(events[1].find("\"points\":100"), std::string::npos);
  EXPECT_NE(events[1].find("\"added\":299"), std::string::npos);
  EXPECT_NE(events[1].find("\"score\":409"), std::string::npos);
}

TEST_F(ScoreControllerTest, TheScoreStopsAtTheMostAnIntHoldsInsteadOfWrapping) {
  // A game of hours at a high multiplier: the sum reaches the top and stays there.
  score->currentScore = 2147483000;
  Increase(19);
  score->AddScore(1000);
  EXPECT_EQ(score->currentScore, 2147483647);
  score->AddScore(100);
  EXPECT_EQ(score->currentScore, 2147483647);
  EXPECT_EQ(scoreText->text(), "2147483647");
  // A kill that would pay more than an int holds pays the most it can, not a wrapped number.
  EXPECT_GT(ScoreController::ScaledPoints(2000000000, 3.0f), 0);
}

TEST_F(ScoreControllerTest, PointsAfterThePlayersDeathAreIgnoredButTheMultiplierStillRises) {
  GameObject& vehicle = scene().CreateObject("Player");
  PlayerController& player = vehicle.Add<PlayerController>();
  player.SetEnabled(false);
  ASSERT_EQ(PlayerController::current, &player);
  score->AddScore(100);
  player.isDead = true;
  score->IncreaseMultiplier();
  score->AddScore(100);
  EXPECT_EQ(score->currentScore, 100);
  EXPECT_EQ(scoreText->text(), "100");
  EXPECT_NEAR(score->scoreMultiplier, 1.1f, 1e-6f);
  EXPECT_EQ(Events("score").size(), 1u);
}

TEST(ScoreNames, TheDataFileHoldsAtLeastEightNames) {
  // The names are read from the data folder, so it has to be set before loading; no engine is
  // needed.
  Files::SetDataDir(LAYERFALL_DATA_DIR);
  auto names = ScoreController::LoadMultiplierNames();
  EXPECT_GE(names.size(), 8u);
  // An empty entry would show as a blank multiplier name.
  for (const std::string& n : names) EXPECT_FALSE(n.empty());
}

}  // namespace
}  // namespace lf
