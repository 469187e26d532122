// A new player's first hour, driven through the real input layer (scripted keys, mouse
// buttons and pointer moves, as a real window delivers them): the idle demo leaves no
// input behind, the game-over figures are the game's own, the window's keys are not the
// game's "any key", and a click the UI takes is not a shot.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app.h"

namespace lf {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct GameRun {
  std::vector<json> events;
  json report;
  int exitCode = -1;

  std::vector<json> Named(std::string_view event) const {
    std::vector<json> out;
    for (const json& e : events)
      if (e["event"] == event) out.push_back(e);
    return out;
  }
  /// The events from the last "scene" event on (the game last started).
  std::vector<json> SinceLastScene() const {
    size_t from = 0;
    for (size_t i = 0; i < events.size(); i++)
      if (events[i]["event"] == "scene") from = i;
    return {events.begin() + std::ptrdiff_t(from), events.end()};
  }
  std::vector<std::string> Screens() const {
    std::vector<std::string> out;
    for (const json& e : Named("screen")) out.push_back(e["name"]);
    return out;
  }
};

/// Plays the game headless with `script` as its input; `args` after the common ones.
GameRun Play(const std::string& name, const std::string& script, std::vector<std::string> args) {
  // A folder of this process's own: another test run at the same time never shares it.
  fs::path dir = fs::temp_directory_path() / ("layerfall-first-hour-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "prefs");
  std::ofstream(dir / "input.txt") << script;
  std::vector<std::string> all = {"layerfall", "--headless",
                                  "--prefs",   (dir / "prefs").string(),
                                  "--input",   (dir / "input.txt").string(),
                                  "--trace",   (dir / "trace.jsonl").string(),
                                  "--report",  (dir / "report.json").string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  GameRun run;
  run.exitCode = RunApp(int(argv.size()), argv.data());
  std::ifstream trace(dir / "trace.jsonl");
  for (std::string line; std::getline(trace, line);)
    if (!line.empty() && line[0] == '{') run.events.push_back(json::parse(line));
  std::ifstream report(dir / "report.json");
  if (report) run.report = json::parse(report, nullptr, false);
  trace.close();  // closed before the folder goes: Windows removes no open file
  report.close();
  fs::remove_all(dir);
  return run;
}

TEST(FirstHour, TheIdleDemoLeavesNoInputInThePlayersGame) {
  // Idle on the menu until the demo has played a while, leave it, then PLAY and touch nothing.
  GameRun run = Play("demo", "0.2 any\n55 key Space\n57 any\n58 ui PlayButton\n", {"--seconds", "66"});
  std::vector<std::string> scenes;
  for (const json& e : run.Named("scene")) scenes.push_back(e["name"]);
  ASSERT_EQ(scenes, (std::vector<std::string>{"MainMenu", "Main", "MainMenu", "Main"})) << "demo, menu, game";
  int shots = 0;
  for (const json& e : run.SinceLastScene()) shots += e["event"] == "shot";
  EXPECT_EQ(shots, 0) << "the player's vehicle fired with nobody at the controls";
  // Where the vehicle starts, untouched.
  EXPECT_NEAR(run.report["player"]["x"].get<double>(), 0.5, 0.01) << "and it drove";
  EXPECT_NEAR(run.report["player"]["y"].get<double>(), 0.5, 0.01);
}

TEST(FirstHour, GameOverFiguresAreThisGamesOwn) {
  // Three games that die untouched, each restarted by a key: the overlay counts its own game.
  GameRun run = Play("figures", "20 any\n40 any\n", {"--scene", "Main", "--seed", "1", "--seconds", "60"});
  int active = 0;
  std::vector<std::pair<int, int>> seen;  // (shown, counted in this game)
  float gameStart = 0;
  for (const json& e : run.events) {
    if (e["event"] == "scene") {
      active = 0;
      gameStart = e["t"];
    } else if (e["event"] == "layer_active") {
      active++;
    } else if (e["event"] == "game_over") {
      seen.emplace_back(e["layers"].get<int>(), active);
      EXPECT_NEAR(e["seconds"].get<float>(), e["t"].get<float>() - gameStart, 0.1f);
      EXPECT_EQ(e["kills"], 0);
    }
  }
  ASSERT_EQ(seen.size(), 3u);
  for (auto [shown, counted] : seen) EXPECT_EQ(shown, counted);
  EXPECT_EQ(run.report["layers"].size(), size_t(active)) << "the report lists the last game's layers";
}

TEST(FirstHour, GameOverKillsAreTheRewardedKillsTheTableCounts) {
  // A weak autopilot dies in its first minute having killed things that step the
  // multiplier and things that do not; the overlay counts them all, as the table does.
  GameRun run = Play("kills", "", {"--scene", "Main", "--bot", "--bot-skill", "0", "--seed", "12", "--seconds", "53"});
  auto over = run.Named("game_over");
  ASSERT_EQ(over.size(), 1u);
  int rewarded = 0;
  for (const json& e : run.Named("kill")) rewarded += e["reward"].get<bool>();
  EXPECT_GT(rewarded, 0);
  EXPECT_EQ(over[0]["kills"], rewarded);
}

TEST(FirstHour, WindowKeysAtGameOverStartNoRunButOtherKeysDo) {
  // Seed 1 untouched dies at about 11.5 s; the overlay waits for a key from about 16 s.
  struct Case {
    const char* what;
    const char* script;
    bool restarts;
  };
  const Case cases[] = {
      {"F11 twice", "17 key F11\n17.5 key F11\n", false},
      {"Alt+Enter", "17 down LeftAlt\n17.1 key Return\n17.2 up LeftAlt\n", false},
      {"Alt alone", "17 down LeftAlt\n17.2 up LeftAlt\n", false},
      {"Space", "17 key Space\n", true},
      {"Enter", "17 key Return\n", true},
      {"a mouse click", "17 down MouseLeft\n17.1 up MouseLeft\n", true},
  };
  for (const Case& c : cases) {
    GameRun run = Play("window-keys", c.script, {"--scene", "Main", "--seed", "1", "--seconds", "19"});
    ASSERT_EQ(run.Named("game_over").size(), 1u) << c.what;
    EXPECT_EQ(run.Named("scene").size(), c.restarts ? 2u : 1u) << c.what;
  }
}

TEST(FirstHour, TheFirstGameHintMakesWayForGameOverAndComesBackUnseen) {
  // Enter at game over starts the next game; it is no "got it" for the hint.
  GameRun run = Play("hint", "17 key Return\n", {"--scene", "Main", "--seed", "1", "--seconds", "19"});
  ASSERT_EQ(run.Named("scene").size(), 2u);
  EXPECT_FALSE(run.report["options"]["controls_hint_seen"].get<bool>());
}

TEST(FirstHour, AClickTheUITakesIsNoShot) {
  // The HUD's pause button sits at the window's top right; the arena is everywhere else.
  struct Case {
    const char* what;
    const char* script;
    int pauses;
    bool fires;
  };
  const Case cases[] = {
      {"on the pause button", "0.5 pointer 1246 106\n1.0 down MouseLeft\n1.1 up MouseLeft\n", 1, false},
      {"on the arena", "0.5 pointer 900 500\n1.0 down MouseLeft\n1.5 up MouseLeft\n", 0, true},
  };
  for (const Case& c : cases) {
    GameRun run =
        Play("ui-click", c.script, {"--scene", "Main", "--seed", "1", "--seconds", "2", "--window", "1280x720"});
    EXPECT_EQ(int(run.Named("pause").size()), c.pauses) << c.what;
    EXPECT_EQ(!run.Named("shot").empty(), c.fires) << c.what;
  }
}

TEST(FirstHour, BackLeavesEveryScreenForTheOneBefore) {
  // Each screen opened from the menu, then backed out of with Escape (a real key press).
  struct Case {
    const char* what;
    const char* script;
    std::vector<std::string> screens;
  };
  const Case cases[] = {
      {"SCORES", "0.2 any\n2 ui ScoresButton\n3 key Escape\n", {"title", "menu", "scores", "menu"}},
      {"SCORES, by a phone's back gesture",
       "0.2 any\n2 ui ScoresButton\n3 key ACBack\n",
       {"title", "menu", "scores", "menu"}},
      {"the daily screen", "0.2 any\n2 ui DailyButton\n3 key Escape\n", {"title", "menu", "daily", "menu"}},
      {"the options", "0.2 any\n2 ui OptionsButton\n3 key Escape\n", {"title", "menu", "options", "menu"}},
      {"the controls",
       "0.2 any\n2 ui OptionsButton\n2.5 ui ControlsButton\n3 key Escape\n",
       {"title", "menu", "options", "controls", "options"}},
  };
  for (const Case& c : cases) {
    GameRun run = Play("back", c.script, {"--seconds", "4"});
    EXPECT_EQ(run.Screens(), c.screens) << c.what;
  }
}

TEST(FirstHour, GamesAndReplaysEndOnTheScreenTheyWereStartedFrom) {
  fs::path prefs = fs::temp_directory_path() / ("layerfall-first-hour-return-" + std::to_string(::getpid()));
  fs::remove_all(prefs);
  fs::create_directories(prefs);
  auto play = [&](const std::string& script, std::vector<std::string> args) {
    fs::path in = prefs / "input.txt", trace = prefs / "trace.jsonl";
    std::ofstream(in) << script;
    std::vector<std::string> all = {"layerfall", "--headless", "--prefs", prefs.string(),
                                    "--input",   in.string(),  "--trace", trace.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    EXPECT_EQ(RunApp(int(argv.size()), argv.data()), 0);
    std::vector<std::string> screens;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);)
      if (json e = json::parse(line, nullptr, false); e.is_object() && e["event"] == "screen")
        screens.push_back(e["name"]);
    return screens;
  };
  // PLAY, then QUIT TO MENU from the pause: back on the menu, not the title.
  EXPECT_EQ(play("0.2 any\n1.5 ui PlayButton\n3 key Escape\n3.5 ui QuitToMenuButton\n", {"--seconds", "5"}),
            (std::vector<std::string>{"title", "menu", "pause", "menu"}));
  // A game left from a game begun without the menu also lands on the menu.
  EXPECT_EQ(play("1 key Escape\n1.5 ui QuitToMenuButton\n", {"--scene", "Main", "--seconds", "3"}),
            (std::vector<std::string>{"pause", "menu"}));
  // The daily screen's PLAY, left from the pause: back on the daily screen, one attempt counted.
  EXPECT_EQ(play("0.2 any\n1.5 ui DailyButton\n2 ui DailyPlayButton\n3 key Escape\n3.5 ui QuitToMenuButton\n",
                 {"--seconds", "5"}),
            (std::vector<std::string>{"title", "menu", "daily", "pause", "daily"}));
  fs::remove_all(prefs);
}

TEST(FirstHour, TheIdleDemoWaitsWhileSCORESIsReadAndEndsWhereItBegan) {
  // Thirty-five idle seconds on SCORES: no demo.
  GameRun reading = Play("demo-scores", "0.2 any\n2 ui ScoresButton\n", {"--seconds", "40"});
  EXPECT_EQ(reading.Named("scene").size(), 1u) << "the demo started over SCORES";
  // Idle on the menu: the demo, then a key brings back the menu, not the title.
  GameRun idle = Play("demo-menu", "0.2 any\n45 key Space\n", {"--seconds", "47"});
  EXPECT_EQ(idle.Screens(), (std::vector<std::string>{"title", "menu", "menu"}));
}

}  // namespace
}  // namespace lf
