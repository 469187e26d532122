// A whole headless game as the autopilot plays it: how many game seconds go by per wall
// second, and what a game-over restart (the Main scene loaded again over a played one)
// costs in its frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/game_content.h"
#include "core/launch_options.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "runs/runs.h"

namespace lf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A Main scene with the autopilot at the wheel, or null (and the benchmark skipped).
std::unique_ptr<Engine> StartGame(benchmark::State& state, uint64_t seed) {
  SetQuietLog(true);
  Time::Reset();
  Random::SeedAll(seed);
  Prefs::Reset();
  const std::string prefs = (std::filesystem::temp_directory_path() / "lf_game_bench").string();
  std::filesystem::create_directories(prefs);
  Prefs::Open(prefs);
  Runs::Setup runs;
  runs.folder = prefs;
  runs.seed = seed;
  runs.save = false;
  Runs::Configure(runs);
  Files::SetDataDir(LAYERFALL_DATA_DIR);
  std::string error;
  if (!content::LoadAssets(error) || !content::CheckData(error)) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  content::RegisterGame();
  LaunchOptions::current().bot = true;
  EngineOptions o;
  o.headless = true;
  o.audio = false;
  auto engine = std::make_unique<Engine>(o);
  engine->scene().LoadSceneNow("Main");
  return engine;
}

void EndGame() {
  LaunchOptions::current().bot = false;
  SetQuietLog(false);
}

// One game second (60 frames) per iteration, after a minute of play has filled the arena.
void BM_HeadlessGameSecond(benchmark::State& state) {
  std::unique_ptr<Engine> engine = StartGame(state, 3);
  if (!engine) return;
  for (int f = 0; f < 60 * 60; f++) engine->Frame(kFrame);
  for (auto _ : state)
    for (int f = 0; f < 60; f++) engine->Frame(kFrame);
  state.counters["game_s_per_wall_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  engine.reset();
  EndGame();
}
BENCHMARK(BM_HeadlessGameSecond)->Unit(benchmark::kMillisecond)->MinTime(3);

// The restart: everything of a game played for `range(0)` seconds leaves, the scene is
// built anew and warmed up. Between loads the new game is played on for a few seconds.
void BM_MainRestart(benchmark::State& state) {
  std::unique_ptr<Engine> engine = StartGame(state, 5);
  if (!engine) return;
  for (int f = 0; f < int(state.range(0)) * 60; f++) engine->Frame(kFrame);
  for (auto _ : state) {
    engine->scene().LoadSceneNow("Main");
    state.PauseTiming();
    for (int f = 0; f < 60 * 5; f++) engine->Frame(kFrame);
    state.ResumeTiming();
  }
  engine.reset();
  EndGame();
}
BENCHMARK(BM_MainRestart)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lf
