// Real games, recorded with the autopilot and kept as run files, played back: each comes out
// the same (the replay's own check), with the score it was recorded with and the trace
// pinned by its hash. Together they meet every layer, both bosses and the brute, pickups
// and power-ups, a game over, and a game begun by a restart after one; so a change of
// behaviour anywhere in a long game shows up here. When a change is meant, record the
// games again (see CONTRIBUTING.md) and renew the hashes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/trace_hash.h"

namespace lf {
namespace {

namespace fs = std::filesystem;

struct RecordedGame {
  const char* file;  // under tests/scenarios/games
  int frames;
  int64_t score;
  uint64_t traceHash;
  // What the game must show: lines of its trace hold each of these.
  std::vector<const char*> shows;
};

void PrintTo(const RecordedGame& g, std::ostream* os) { *os << g.file; }

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RecordedGames : public ::testing::TestWithParam<RecordedGame> {};

TEST_P(RecordedGames, PlayBackTheSameToTheEnd) {
  const RecordedGame& game = GetParam();
  // A folder of this process's own: other test runs may play the same game meanwhile.
  fs::path dir =
      fs::temp_directory_path() / (std::string("layerfall-recorded-") + std::to_string(::getpid()) + "-" + game.file);
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<std::string> args = {"layerfall", "--headless",
                                   "--replay",  std::string(LAYERFALL_TEST_DIR "/scenarios/games/") + game.file,
                                   "--prefs",   (dir / "prefs").string(),
                                   "--trace",   (dir / "trace.jsonl").string(),
                                   "--report",  (dir / "report.json").string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  ASSERT_EQ(RunApp(int(argv.size()), argv.data()), 0);
  nlohmann::json report = nlohmann::json::parse(Slurp(dir / "report.json"));
  std::string trace = Slurp(dir / "trace.jsonl");
  fs::remove_all(dir);

  EXPECT_TRUE(report["replay"]["same"].get<bool>());
  EXPECT_EQ(report["replay"]["frames"], game.frames);
  EXPECT_EQ(report["score"], game.score);
  EXPECT_EQ(report["replay"]["recorded_score"], game.score);
  for (const char* what : game.shows) EXPECT_NE(trace.find(what), std::string::npos) << "no " << what;
  EXPECT_EQ(testing::TraceHash(trace), game.traceHash)
      << "behaviour changed; if meant, record again and renew the hash: 0x" << std::hex << testing::TraceHash(trace);
}

constexpr const char* kGameOver = "\"event\":\"game_over\"";
constexpr const char* kGnasty = "\"event\":\"boss_defeated\",\"kind\":\"GnastyController\"";
constexpr const char* kTank = "\"event\":\"boss_defeated\",\"kind\":\"TankBossController\"";
constexpr const char* kSnake = "\"event\":\"boss_defeated\",\"kind\":\"SnakeBossController\"";
constexpr const char* kPickup = "\"event\":\"pickup_collect\"";
constexpr const char* kPowerUp = "\"event\":\"powerup_on\"";

// Recorded with `--headless --scene Main --bot` and the seed, skill and length noted.
INSTANTIATE_TEST_SUITE_P(
    Games, RecordedGames,
    ::testing::Values(
        // --seed 11 --bot-skill 0.6 --seconds 900: the first game, over at 7 minutes...
        RecordedGame{"game-over-at-seven-minutes.lfr",
                     25951,
                     1318473,
                     0x57c05c7101800e7cull,
                     {kGameOver, kGnasty, kTank, kPickup, kPowerUp}},
        // ...and the game its restart began, on the next game's seed, cut at 900 s.
        RecordedGame{"restart-after-a-game-over.lfr",
                     27691,
                     1323295,
                     0xb2fe2640f94c48ebull,
                     {kGnasty, kTank, kPickup, kPowerUp}},
        // --seed 8 --seconds 1100: both bosses, over at 17 minutes.
        RecordedGame{"both-bosses-then-game-over.lfr",
                     62763,
                     12204334,
                     0x1ccbecfb1cda22d2ull,
                     {kGameOver, kGnasty, kTank, kSnake}},
        // --seed 2 --seconds 400.
        RecordedGame{
            "gnasty-cut-at-seven-minutes.lfr", 24000, 2116707, 0xdfccce4863044cbfull, {kGnasty, kPickup, kPowerUp}},
        // --seed 16 --bot-skill 0.6 --seconds 500: the second game, after an early game over.
        RecordedGame{
            "second-game-cut-at-seven-minutes.lfr", 24707, 2145981, 0xd8df351b16a86533ull, {kPickup, kPowerUp}}),
    [](const ::testing::TestParamInfo<RecordedGame>& info) {
      std::string name;
      for (const char* c = info.param.file; *c && *c != '.'; c++)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      return name;
    });

}  // namespace
}  // namespace lf
