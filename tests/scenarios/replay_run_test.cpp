// Whole games recorded and played back through the command line: the replay's trace is
// the original's, event for event, up to where the recording ends; a replay of another
// version, or a damaged one, is refused with a message and an exit code below 128.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "runs/replay_file.h"

namespace lf {
namespace {

namespace fs = std::filesystem;

int Layerfall(std::vector<std::string> args) {
  args.insert(args.begin(), "layerfall");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return RunApp(int(argv.size()), argv.data());
}

std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The trace from the game scene's build to the line that closes the recording.
std::vector<std::string> Game(const std::vector<std::string>& trace, const char* closing) {
  std::vector<std::string> game;
  bool in = false;
  for (const std::string& line : trace) {
    if (line.find("\"event\":\"scene\",\"name\":\"Main\"") != std::string::npos) {
      game.clear();
      in = true;
    }
    if (!in) continue;
    if (line.find(closing) != std::string::npos) return game;
    // The screens name what the viewer shows (a replay is one), not what the game did.
    if (line.find("\"event\":\"screen\"") != std::string::npos) continue;
    game.push_back(line);
  }
  return {};
}

std::vector<fs::path> RunFiles(const fs::path& prefs) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(prefs / "runs", ec))
    if (e.path().extension() == ".lfr") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

class ReplayRun : public testing::Test {
 protected:
  void SetUp() override {
    // A folder per test: the tests may run at once in separate processes.
    dir = fs::temp_directory_path() /
          (std::string("layerfall-replay-") + testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
           std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "prefs");
    fs::create_directories(dir / "watch");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Plays `file` back headless; returns the report.
  nlohmann::json Replay(const fs::path& file, const fs::path& trace) {
    EXPECT_EQ(Layerfall({"--headless", "--replay", file.string(), "--prefs", (dir / "watch").string(), "--trace",
                         trace.string(), "--report", (dir / "replay.json").string()}),
              0);
    return nlohmann::json::parse(Slurp(dir / "replay.json"));
  }

  fs::path dir;
};

TEST_F(ReplayRun, AScriptedGameLeftFromThePauseMenuPlaysBackEventForEvent) {
  fs::path script = dir / "drive.txt";
  std::ofstream(script) << "0.5 stick left 1 0\n2.0 stick left 0 1\n3.0 stick right 1 0\n"
                           "6.0 stick left -0.7 -0.7\n8.0 stick right 0 -1\n9.0 press Pause\n"
                           "9.5 press Pause\n12.0 press Pause\n12.5 ui QuitToMenuButton\n";
  ASSERT_EQ(Layerfall({"--headless", "--scene", "Main", "--seed", "7", "--seconds", "16", "--input", script.string(),
                       "--prefs", (dir / "prefs").string(), "--trace", (dir / "original.jsonl").string()}),
            0);
  std::vector<fs::path> runs = RunFiles(dir / "prefs");
  ASSERT_EQ(runs.size(), 1u) << "leaving to the menu saves the run";
  std::vector<std::string> original = Game(Lines(dir / "original.jsonl"), "\"event\":\"run_saved\"");
  ASSERT_GT(original.size(), 20u);
  EXPECT_NE(Slurp(dir / "original.jsonl").find("\"event\":\"pause\""), std::string::npos);

  nlohmann::json report = Replay(runs[0], dir / "replay.jsonl");
  std::vector<std::string> replayed = Game(Lines(dir / "replay.jsonl"), "\"event\":\"replay_end\"");
  EXPECT_EQ(replayed, original);
  EXPECT_TRUE(report["replay"]["same"].get<bool>());
  EXPECT_EQ(report["replay"]["frames"], report["replay"]["recorded_frames"]);
  // Watching stores nothing: no run, no score, no changed preferences.
  EXPECT_TRUE(RunFiles(dir / "watch").empty());
  EXPECT_FALSE(fs::exists(dir / "watch" / "scores.json"));
}

// A beginner's autopilot dies within 200 s (seed 2: at 75 s); the game it is playing then is cut by
// --seconds, and is saved all the same.
TEST_F(ReplayRun, AGameOverAndAGameCutShortBothPlayBackEventForEvent) {
  ASSERT_EQ(Layerfall({"--headless", "--scene", "Main", "--bot", "--bot-skill", "0", "--seed", "2", "--seconds", "200",
                       "--prefs", (dir / "prefs").string(), "--trace", (dir / "original.jsonl").string()}),
            0);
  std::vector<fs::path> runs = RunFiles(dir / "prefs");
  ASSERT_GE(runs.size(), 2u) << "a game over and a cut game";
  std::vector<std::string> trace = Lines(dir / "original.jsonl");
  // The n-th game of the session: from its scene load to its run_saved line.
  auto nth = [&trace](size_t n) {
    std::vector<std::string> game;
    size_t seen = 0;
    for (const std::string& line : trace) {
      if (line.find("\"event\":\"scene\",\"name\":\"Main\"") != std::string::npos) {
        seen++;
        game.clear();
      }
      if (seen != n + 1) continue;
      if (line.find("\"event\":\"run_saved\"") != std::string::npos) return game;
      if (line.find("\"event\":\"screen\"") != std::string::npos) continue;  // the viewer's, as in Game()
      game.push_back(line);
    }
    return std::vector<std::string>{};
  };
  const size_t last = runs.size() - 1;
  for (size_t i : {size_t(0), last}) {
    SCOPED_TRACE("game " + std::to_string(i + 1));
    std::vector<std::string> original = nth(i);
    ASSERT_FALSE(original.empty());
    bool over = std::any_of(original.begin(), original.end(), [](const std::string& l) {
      return l.find("\"event\":\"game_over\"") != std::string::npos;
    });
    EXPECT_EQ(over, i != last) << "the games end but the last, which is cut";
    nlohmann::json report = Replay(runs[i], dir / "replay.jsonl");
    EXPECT_EQ(Game(Lines(dir / "replay.jsonl"), "\"event\":\"replay_end\""), original);
    EXPECT_TRUE(report["replay"]["same"].get<bool>());
  }
  // The table lists them, each with its replay.
  nlohmann::json table = nlohmann::json::parse(Slurp(dir / "prefs" / "scores.json"));
  ASSERT_GE(table["best"]["entries"].size(), 2u);
  for (const auto& e : table["best"]["entries"])
    EXPECT_TRUE(fs::exists(dir / "prefs" / "runs" / e["replay"].get<std::string>()));
}

TEST_F(ReplayRun, AnotherVersionsReplayIsRefusedAndSaysSo) {
  ASSERT_EQ(Layerfall({"--headless", "--scene", "Main", "--bot", "--seed", "4", "--seconds", "20", "--prefs",
                       (dir / "prefs").string()}),
            0);
  std::vector<fs::path> runs = RunFiles(dir / "prefs");
  ASSERT_FALSE(runs.empty());
  std::string error;
  auto replay = ReplayFile::Decode(Slurp(runs[0]), error);
  ASSERT_TRUE(replay) << error;
  replay->version = "0.0.1-old";
  fs::path old = dir / "old.lfr";
  std::ofstream(old, std::ios::binary) << replay->Encode();
  testing::internal::CaptureStderr();
  int rc = Layerfall({"--headless", "--replay", old.string(), "--prefs", (dir / "watch").string()});
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(rc, 0);
  EXPECT_LT(rc, 128);
  EXPECT_NE(said.find("recorded by Layerfall 0.0.1-old"), std::string::npos) << said;

  // Cut in half: a clear error, not a crash or a game.
  std::string bytes = Slurp(runs[0]);
  fs::path cut = dir / "cut.lfr";
  std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  testing::internal::CaptureStderr();
  rc = Layerfall({"--headless", "--replay", cut.string(), "--prefs", (dir / "watch").string()});
  said = testing::internal::GetCapturedStderr();
  EXPECT_NE(rc, 0);
  EXPECT_LT(rc, 128);
  EXPECT_NE(said.find("damaged or cut short"), std::string::npos) << said;
}

}  // namespace
}  // namespace lf
