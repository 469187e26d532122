#pragma once
// What the command line asked of the game itself (the engine's own flags live in the app).
#include <string>

namespace lf {

struct LaunchOptions {
  bool bot = false;              // the autopilot drives the vehicle
  float botSkill = 1;            // its skill, 0 (slow, loose aim) to 1 (the best)
  std::string give;              // a weapon to start with (debug: "--give Laser")
  int levelsBetweenBosses = -1;  // the board's levelsBetweenBosses; -1: the scene's value
  bool headless = false;
  std::string onlyLayer;  // every layer is this layer file (its name without .txt); empty: the set

  static LaunchOptions& current() {
    static LaunchOptions options;
    return options;
  }
};

}  // namespace lf
