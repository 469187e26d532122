// The game-over sequence: its timings, the mute, the restart, and the best score, which
// is decided and stored the moment the game ends.
#include "score/game_over_controller.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/files.h"
#include "engine/ui/ui.h"
#include "support/loop_fixture.h"
#include "score/score_controller.h"

namespace lf {
namespace {

// Every test here works on a hand-built overlay: a canvas group with seven children, of which only
// 3 (this game's score) and 5 (the best score) carry a text. SetUp gives each test an empty
// preferences folder, so no best score is stored unless the test puts one there.
class GameOverTest : public testing::LoopFixture {
 protected:
  void SetUp() override {
    LoopFixture::SetUp();
    prefsDir = (std::filesystem::temp_directory_path() / ("lf_gameover_" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(prefsDir);
    std::filesystem::create_directories(prefsDir);
    Prefs::Open(prefsDir);
    // Empty builders are enough: the restart tests need only the name of the scene that gets
    // loaded.
    Scene::SetSceneList({{"Menu", [](Scene&) {}}, {"Main", [](Scene&) {}}});
    score = &scene().CreateObject("Score").Add<ScoreController>();
    GameObject& overlay = scene().CreateObject("GameOver");
    group = &overlay.Add<UICanvasGroup>();
    group->alpha = 0;
    // The children are made before the controller is added and the first frame runs; after that
    // frame all seven are inactive, which the first test checks.
    for (int i = 0; i < 7; i++) {
      GameObject& c = scene().CreateObject("Display" + std::to_string(i), &overlay);
      if (i == 3 || i == 5) labels[i] = &c.Add<UIText>();
    }
    over = &overlay.Add<GameOverController>();
    over->mix = &engine->mixer();
    Frame();
  }
  void TearDown() override {
    // The folder goes last, after the engine side is taken down and Prefs has let go of it.
    LoopFixture::TearDown();
    Prefs::Reset();
    std::filesystem::remove_all(prefsDir);
  }
  GameObject* Child(int i) { return over->gameObject().child(size_t(i)); }
  /// Runs until child i comes on; returns the game time since `from`.
  float TimeUntilShown(int i, float from) {
    // The cap of 600 frames, ten seconds at 1/60 s, keeps a child that never comes on from hanging
    // the test; the time returned is then far outside the tolerances. A child already on returns
    // at once, without a frame.
    for (int f = 0; f < 600 && !Child(i)->activeSelf(); f++) Frame();
    return Time::time() - from;
  }
  float SoundLevel() {
    float dB = 0;
    engine->mixer().GetLevel("SoundVolume", dB);
    return dB;
  }

  std::string prefsDir;
  ScoreController* score = nullptr;
  UICanvasGroup* group = nullptr;
  UIText* labels[7] = {};
  GameOverController* over = nullptr;
};

TEST_F(GameOverTest, FadeOfTwoSecondsThenElementsFourTenthsApartWithTheMuteAtTheSecond) {
  for (int i = 0; i < 7; i++) EXPECT_FALSE(Child(i)->activeSelf());
  score->currentScore = 1234;
  float start = Time::time();
  over->GameOver();
  const float step = 1.0f / 60.0f;
  // Child i is due at 2.0 + 0.4 * i seconds, so child 3 at 3.2 and child 6 at 4.4. The tolerance
  // is i + 2 steps, since the late frames of successive waits add up.
  EXPECT_NEAR(TimeUntilShown(0, start), 2.0f, 2 * step);
  EXPECT_GT(SoundLevel(), -80.0f);
  EXPECT_NEAR(TimeUntilShown(1, start), 2.4f, 3 * step);  // each wait may end a frame late
  EXPECT_EQ(SoundLevel(), -80.0f);
  EXPECT_NEAR(TimeUntilShown(3, start), 3.2f, 5 * step);
  // With no best stored, 1234 is both this game's score and the best, so labels 3 and 5 read the
  // same.
  EXPECT_EQ(labels[3]->text(), "1234");
  EXPECT_NEAR(TimeUntilShown(5, start), 4.0f, 7 * step);
  EXPECT_EQ(labels[5]->text(), "1234");
  // The flag that lets a key restart the game comes with the last child, not with the best line.
  EXPECT_FALSE(over->gameOver);
  EXPECT_NEAR(TimeUntilShown(6, start), 4.4f, 8 * step);
  EXPECT_TRUE(over->gameOver);
}

TEST_F(GameOverTest, AnOverlayAlreadyOpaqueSkipsTheFade) {
  group->alpha = 1;
  over->GameOver();
  // No frame runs in between: with nothing to fade, the first element comes on within the GameOver
  // call itself.
  EXPECT_TRUE(Child(0)->activeSelf());
}

struct BestCase {
  const char* name;
  bool stored;
  // Counts only when stored is true; otherwise the key is left out altogether, which is not the
  // same as a stored 0.
  int storedBest;
  int finalScore;
  int shownBest;
  bool newBest;
};

class BestScore : public GameOverTest, public ::testing::WithParamInterface<BestCase> {};

TEST_P(BestScore, DecidedAndStoredWhenTheGameEnds) {
  const BestCase& c = GetParam();
  if (c.stored) {
    Prefs::SetInt("HighScore", c.storedBest);
    Prefs::Save();
  }
  score->currentScore = c.finalScore;
  over->GameOver();
  // Checked before any frame, so the decision has to be made inside GameOver.
  EXPECT_EQ(over->bestScore, c.shownBest);
  EXPECT_EQ(over->newBest, c.newBest);
  // Already on disk: a game closed during the sequence keeps its record.
  Prefs::Reset();
  Prefs::Open(prefsDir);
  EXPECT_TRUE(Prefs::HasKey("HighScore"));
  EXPECT_EQ(Prefs::GetInt("HighScore", -1), c.shownBest);
  auto events = Events("game_over");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].find(std::string("\"new_best\":") + (c.newBest ? "true" : "false")), std::string::npos);
  TimeUntilShown(5, Time::time());
  EXPECT_EQ(labels[5]->text(), std::to_string(c.shownBest));
}

// A best must be beaten, not matched: 500 against a stored 500 is no new best, while 0 with
// nothing stored is one.
INSTANTIATE_TEST_SUITE_P(Cases, BestScore,
                         ::testing::Values(BestCase{"FirstGameEvenZero", false, 0, 0, 0, true},
                                           BestCase{"Equal", true, 500, 500, 500, false},
                                           BestCase{"Lower", true, 900, 300, 900, false},
                                           BestCase{"Higher", true, 300, 900, 900, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// NEW BEST tells of a best already on the disk. With the writing left to the background
// thread and another game holding the folder's lock for a while (then storing a best of
// its own, or nothing), the callout waits for this game's save to end; a higher best the
// other game stored meanwhile is shown in its place, with no callout.
struct OtherGameCase {
  const char* name;
  int theirBest;  ///< what the other game stores before letting go (0: nothing)
  bool newBest;
  int shownBest;
};

class BestOnDisk : public GameOverTest, public ::testing::WithParamInterface<OtherGameCase> {};

TEST_P(BestOnDisk, TheCalloutWaitsForTheSaveAndYieldsToAHigherStoredBest) {
  const OtherGameCase& c = GetParam();
  Prefs::NeverLower("HighScore");  // as the game declares it: two games keep the higher
  GameObject& callout = scene().CreateObject("NewBestCallout");
  callout.SetActive(false);
  over->newBestCallout = callout.handle();
  const std::string prefsFile = (std::filesystem::path(prefsDir) / "prefs.json").string();
  std::atomic<bool> held = false;
  std::thread other([&] {
    Files::FolderLock lock(prefsDir);
    held = true;
    // This is wall-clock time, while the sequence counts game time, so the frames can reach the
    // best line with the lock still held.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (c.theirBest) {
      EXPECT_TRUE(Files::WriteAtomic(prefsFile, R"({"ints":{"HighScore":)" + std::to_string(c.theirBest) + "}}"));
    }
  });
  while (!held) std::this_thread::yield();
  // Switched on only once the other thread holds the lock, so this game's save cannot get in
  // first.
  Files::SetBackgroundCommits(true);
  score->currentScore = 500;
  over->GameOver();
  EXPECT_TRUE(over->newBest) << "decided at once from what was stored when the game ended";
  TimeUntilShown(5, Time::time());
  std::ifstream in(prefsFile);
  std::stringstream disk;
  disk << in.rdbuf();
  // Parsing without exceptions turns a missing or half-written file into a non-object, which the
  // next check reads as -1 and reports as a plain mismatch.
  const nlohmann::json stored = nlohmann::json::parse(disk.str(), nullptr, false);
  EXPECT_EQ(stored.is_object() ? stored.value("/ints/HighScore"_json_pointer, -1) : -1, std::max(500, c.theirBest))
      << "the best is on the disk by the time the best line shows";
  // In the 900 case newBest was true at first, yet the callout must stay off because the stored
  // best turned out higher than 500.
  EXPECT_EQ(callout.activeSelf(), c.newBest);
  EXPECT_EQ(labels[5]->text(), std::to_string(c.shownBest));
  // The thread uses this test's locals by reference and must end before they do. Keep to EXPECT
  // between its start and this join: a failing ASSERT would return early and destroy a joinable
  // thread, which ends the whole process.
  other.join();
  Files::SetBackgroundCommits(false);
}

INSTANTIATE_TEST_SUITE_P(Cases, BestOnDisk,
                         ::testing::Values(OtherGameCase{"OtherStoresNothing", 0, true, 500},
                                           OtherGameCase{"OtherStoresLower", 300, true, 500},
                                           OtherGameCase{"OtherStoresHigher", 900, false, 900}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameOverTest, KeysAreIgnoredUntilTheEndThenRestoreTheSoundAndLoadMain) {
  Prefs::SetFloat("SFXVol", 0.5f);
  over->GameOver();
  // A speed other than 1 shows that the restart sets it back. Even if the sequence ran at half
  // speed, its 4.4 s would take 528 frames, within the 600 of TimeUntilShown.
  Time::SetTimeScale(0.5f);
  engine->input().InjectAny();
  Frame();
  // No scene has been loaded by name yet, so an empty name means the early key did nothing.
  EXPECT_EQ(scene().activeSceneName(), "");
  TimeUntilShown(6, Time::time());
  ASSERT_TRUE(over->gameOver);
  EXPECT_EQ(SoundLevel(), -80.0f);
  engine->input().InjectAny();
  Frame();
  EXPECT_EQ(Time::timeScale(), 1.0f);
  // The stored volume is a linear factor: 0.5 becomes about -6.02 dB.
  EXPECT_NEAR(SoundLevel(), 20.0f * std::log10(0.5f), 1e-4f);
  EXPECT_EQ(scene().activeSceneName(), "Main");
}

TEST_F(GameOverTest, WithoutAStoredVolumeTheRestartRestoresZeroDecibels) {
  over->GameOver();
  TimeUntilShown(6, Time::time());
  engine->input().InjectAny();
  Frame();
  EXPECT_NEAR(SoundLevel(), 0.0f, 1e-6f);
}

}  // namespace
}  // namespace lf
