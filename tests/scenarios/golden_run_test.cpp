// A seeded, scripted, fixed-step run of the whole game, twice: the same seed and input
// must give the same event stream, byte for byte, and the stream's hash is pinned so
// that any change of behaviour shows up here. When a change is meant, look at the new
// trace and renew kGoldenTraceHash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/trace_hash.h"

namespace lf {
namespace {

constexpr uint64_t kGoldenSessionHash = 0x802c0d1c386940e5ull;
constexpr uint64_t kGoldenTraceHash = 0xfcd7a23eddae55a0ull;

std::string RunOnce(const std::filesystem::path& dir, int index) {
  std::filesystem::path script = dir / "drive.txt";
  std::ofstream(script) << "0.5 stick left 1 0\n2.0 stick left 0 1\n3.0 stick right 1 0\n"
                           "6.0 stick left -1 -1\n8.0 stick right 0 -1\n10.0 press Pause\n11.0 press Pause\n";
  std::filesystem::path trace = dir / ("trace" + std::to_string(index) + ".jsonl");
  std::filesystem::path prefs = dir / ("prefs" + std::to_string(index));
  std::filesystem::create_directories(prefs);
  std::vector<std::string> args = {"layerfall", "--headless",
                                   "--scene",   "Main",
                                   "--seed",    "7",
                                   "--seconds", "14",
                                   "--input",   script.string(),
                                   "--trace",   trace.string(),
                                   "--prefs",   prefs.string(),
                                   "--report",  (dir / "report.json").string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  EXPECT_EQ(RunApp(int(argv.size()), argv.data()), 0);
  std::ifstream in(trace);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(GoldenRun, SameSeedAndInputGiveTheSameTrace) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("layerfall-golden-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string first = RunOnce(dir, 1);
  std::string second = RunOnce(dir, 2);
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first.find("\"event\":\"shot\""), std::string::npos) << "the scripted run fires";
  EXPECT_NE(first.find("\"event\":\"pause\""), std::string::npos);
  EXPECT_EQ(first, second);
  if (kGoldenTraceHash != 0) {
    EXPECT_EQ(testing::TraceHash(first), kGoldenTraceHash)
        << "behaviour changed; if meant, renew the hash: 0x" << std::hex << testing::TraceHash(first);
  }
  std::filesystem::remove_all(dir);
}

// A session as the autopilot plays it: a game over (seed 7's first game ends in under half a
// minute), the restart, and the next game on the next seed of the session. Run files
// replay one game each; this is what pins the way from one game to the next.
TEST(GoldenRun, AGameOverAndTheRestartedGameGiveTheSameTrace) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("layerfall-golden-session-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "prefs");
  std::vector<std::string> args = {"layerfall",
                                   "--headless",
                                   "--scene",
                                   "Main",
                                   "--bot",
                                   "--seed",
                                   "7",
                                   "--seconds",
                                   "60",
                                   "--prefs",
                                   (dir / "prefs").string(),
                                   "--trace",
                                   (dir / "trace.jsonl").string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  ASSERT_EQ(RunApp(int(argv.size()), argv.data()), 0);
  std::ifstream in(dir / "trace.jsonl");
  std::stringstream text;
  text << in.rdbuf();
  const std::string trace = text.str();
  in.close();  // closed before the folder goes: Windows removes no open file
  std::filesystem::remove_all(dir);
  size_t games = 0;
  for (size_t at = 0; (at = trace.find("\"event\":\"scene\",\"name\":\"Main\"", at)) != std::string::npos; at++)
    games++;
  EXPECT_EQ(games, 2u);
  EXPECT_NE(trace.find("\"event\":\"game_over\""), std::string::npos);
  EXPECT_EQ(testing::TraceHash(trace), kGoldenSessionHash)
      << "behaviour changed; if meant, renew the hash: 0x" << std::hex << testing::TraceHash(trace);
}

}  // namespace
}  // namespace lf
