// From the menu: a game played, then found in SCORES and watched, is the same game: the
// replay ends on the recorded game's last frame, and a picture of that frame matches the
// picture of the original pixel for pixel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"

namespace lf {
namespace {

namespace fs = std::filesystem;

int Layerfall(std::vector<std::string> args) {
  args.insert(args.begin(), "layerfall");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  return RunApp(int(argv.size()), argv.data());
}

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(WatchFromMenu, AGamePlayedFromTheMenuIsInScoresAndWatchingItShowsTheSameGame) {
  fs::path dir = fs::temp_directory_path() / ("layerfall-watch-from-menu-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "prefs");
  // Play from the menu; the game is cut by --seconds with the vehicle alive.
  // The first-game hint is dismissed: a run being watched shows none.
  std::ofstream(dir / "play.txt")
      << "0.2 any\n0.3 ui PlayButton\n1 ui FirstGameHint\n4 stick right 0 1\n6 stick right 1 0\n"
         "7 stick left 0.5 0\n7.5 stick left 0 0\n9 stick right -1 0\n";
  ASSERT_EQ(Layerfall({"--headless", "--seed", "9", "--prefs", (dir / "prefs").string(), "--input",
                       (dir / "play.txt").string(), "--seconds", "12", "--screenshot", (dir / "played.png").string()}),
            0);
  nlohmann::json table = nlohmann::json::parse(Slurp(dir / "prefs" / "scores.json"));
  ASSERT_EQ(table["best"]["entries"].size(), 1u) << "SCORES lists the game";

  // Open SCORES, press the first row's WATCH; the run stops on the replay's last frame.
  std::ofstream(dir / "watch.txt") << "0.2 any\n0.3 ui ScoresButton\n0.4 ui WatchButton1\n";
  ASSERT_EQ(Layerfall({"--headless", "--prefs", (dir / "prefs").string(), "--input", (dir / "watch.txt").string(),
                       "--seconds", "60", "--screenshot", (dir / "watched.png").string(), "--report",
                       (dir / "report.json").string()}),
            0);
  nlohmann::json report = nlohmann::json::parse(Slurp(dir / "report.json"));
  ASSERT_TRUE(report.contains("replay")) << "WATCH played the replay";
  EXPECT_TRUE(report["replay"]["same"].get<bool>());
  EXPECT_EQ(report["errors"], 0);
  std::string played = Slurp(dir / "played.png"), watched = Slurp(dir / "watched.png");
  ASSERT_FALSE(played.empty());
  EXPECT_TRUE(played == watched) << "the pictures of the last frame differ";
  // Watching changed nothing stored: still one run in the table.
  table = nlohmann::json::parse(Slurp(dir / "prefs" / "scores.json"));
  EXPECT_EQ(table["best"]["entries"].size(), 1u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace lf
