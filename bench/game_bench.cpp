// A whole headless game as the autopilot plays it: how many game seconds go by per wall
// second, and what a game-over restart (the Main scene loaded again over a played one)
// costs in its frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "main_game.h"
#include "engine/scene.h"

namespace lf {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// One game second (60 frames) per iteration, after a minute of play has filled the arena.
void BM_HeadlessGameSecond(benchmark::State& state) {
  std::unique_ptr<Engine> engine = bench::StartMainGame(state, 3, "lf_game_bench");
  if (!engine) return;
  for (int f = 0; f < 60 * 60; f++) engine->Frame(kFrame);
  for (auto _ : state)
    for (int f = 0; f < 60; f++) engine->Frame(kFrame);
  state.counters["game_s_per_wall_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  engine.reset();
  bench::EndMainGame();
}
BENCHMARK(BM_HeadlessGameSecond)->Unit(benchmark::kMillisecond)->MinTime(3);

// The restart: everything of a game played for `range(0)` seconds leaves, the scene is
// built anew and warmed up. Between loads the new game is played on for a few seconds.
void BM_MainRestart(benchmark::State& state) {
  std::unique_ptr<Engine> engine = bench::StartMainGame(state, 5, "lf_game_bench");
  if (!engine) return;
  for (int f = 0; f < int(state.range(0)) * 60; f++) engine->Frame(kFrame);
  for (auto _ : state) {
    engine->scene().LoadSceneNow("Main");
    state.PauseTiming();
    for (int f = 0; f < 60 * 5; f++) engine->Frame(kFrame);
    state.ResumeTiming();
  }
  engine.reset();
  bench::EndMainGame();
}
BENCHMARK(BM_MainRestart)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lf
