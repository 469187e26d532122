// The input and UI work of one frame of a real game, the HUD up and the autopilot at the
// wheel: the recorder's read of every action (what a replay stores) and the UI's event
// pass over every canvas.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/engine.h"
#include "engine/input/action_record.h"
#include "engine/ui/ui.h"
#include "main_game.h"

namespace lf {
namespace {

constexpr int kWarmUpFrames = 30 * 60;  // the HUD's bars and counters are up by then

void BM_RecorderReadsAFrame(benchmark::State& state) {
  std::unique_ptr<Engine> game = bench::StartMainGame(state, 6, "lf_input_bench");
  if (!game) return;
  for (int f = 0; f < kWarmUpFrames; f++) game->Frame(1.0f / 60.0f);
  Input& input = game->input();
  input.SetPlayback(nullptr);  // the recorder reads the devices
  for (auto _ : state) benchmark::DoNotOptimize(ActionFrame::Capture(input));
  game.reset();
  bench::EndMainGame();
}
BENCHMARK(BM_RecorderReadsAFrame);

void BM_EventSystemFrame(benchmark::State& state) {
  std::unique_ptr<Engine> game = bench::StartMainGame(state, 6, "lf_input_bench");
  if (!game) return;
  for (int f = 0; f < kWarmUpFrames; f++) game->Frame(1.0f / 60.0f);
  if (EventSystem* events = EventSystem::current()) {
    for (auto _ : state) events->OnUpdate();
  } else {
    state.SkipWithError("no event system in the scene");
  }
  game.reset();
  bench::EndMainGame();
}
BENCHMARK(BM_EventSystemFrame);

}  // namespace
}  // namespace lf
