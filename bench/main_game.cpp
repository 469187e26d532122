/*
 * Starts the real game for a benchmark by resetting process-wide state, loading the content and
 * only then building an engine with Main in it; the log and autopilot switches outlive that
 * engine, so EndMainGame turns them off separately.
 */
#include "main_game.h"

#include <filesystem>

#include "content/game_content.h"
#include "core/launch_options.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "runs/runs.h"

namespace lf::bench {

std::unique_ptr<Engine> StartMainGame(benchmark::State& state, uint64_t seed, const std::string& folder) {
  SetQuietLog(true);
  Time::Reset();
  Random::SeedAll(seed);
  Prefs::Reset();
  const std::string prefs = (std::filesystem::temp_directory_path() / folder).string();
  // Succeeds when the folder already exists, so repeated runs under one name reuse it.
  std::filesystem::create_directories(prefs);
  Prefs::Open(prefs);
  Runs::Setup runs;
  runs.folder = prefs;
  runs.seed = seed;
  runs.save = false;  // nothing of a benchmark's games is worth keeping
  Runs::Configure(runs);
  Files::SetDataDir(LAYERFALL_DATA_DIR);
  std::string error;
  // The data check runs only once the assets have loaded; either failure returns before an engine
  // exists.
  if (!content::LoadAssets(error) || !content::CheckData(error)) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  content::RegisterGame();
  // Set ahead of the scene load, so code running during it already sees the flag.
  LaunchOptions::current().bot = true;
  EngineOptions o;
  o.headless = true;
  o.audio = false;
  auto engine = std::make_unique<Engine>(o);
  engine->scene().LoadSceneNow("Main");
  return engine;
}

void EndMainGame() {
  LaunchOptions::current().bot = false;
  SetQuietLog(false);
}

}  // namespace lf::bench
