#pragma once
// The layerfall command line.
#include <optional>
#include <string>

namespace lf {

struct AppOptions {
  bool headless = false;
  std::string scene;   // start scene; empty: the main menu (index 0)
  double seconds = 0;  // stop after this much unscaled time (0: run until quit)
  float dt = 1.0f / 60.0f;
  uint64_t seed = 1;
  bool seedGiven = false;
  std::string inputScript;
  bool bot = false;
  float botSkill = 1;  // the autopilot's skill, 0..1
  std::string screenshot;
  std::string report;  // a file, or "-" for standard output
  std::string trace;   // a file, or "-"
  std::string prefsDir;
  std::string dataDir;
  std::string give;
  int levelsBetweenBosses = -1;
  std::string layer;  // --layer: every layer of the game is this layer file (headless only)
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool help = false;
  std::string iconsDir;  // --write-icons: write the game's icons there and stop
  std::string replay;    // a recorded run to play back
  bool daily = false;
  std::string dailyDate;   // "YYYY-MM-DD"; empty: today (UTC)
  std::string server;      // --server: the world boards' service, on for this run
  std::string playerName;  // --player-name: the name of a world-boards player to make
};

/// Parses argv; on a bad command line returns nothing and sets `error`.
std::optional<AppOptions> ParseOptions(int argc, char** argv, std::string& error);
const char* UsageText();

}  // namespace lf
