// The autopilot's cost per frame in a real game: it has to stay well under 0.05 ms on
// average (a look every few frames, a plan a few times a second, steering every frame).
// The game is played headless for a while to fill the arena, then the autopilot's frame
// is timed on its own, with the game moving on between batches.
#include <benchmark/benchmark.h>

#include <memory>

#include "autopilot/autopilot.h"
#include "engine/engine.h"
#include "engine/scene.h"
#include "main_game.h"
#include "player/player_controller.h"

namespace lf {
namespace {

void BM_AutopilotFrame(benchmark::State& state) {
  const float warmUpSeconds = float(state.range(0));
  std::unique_ptr<Engine> game = bench::StartMainGame(state, 11, "lf_autopilot_bench");
  if (!game) return;
  Engine& engine = *game;
  for (int f = 0; f < int(warmUpSeconds * 60); f++) engine.Frame(1.0f / 60.0f);
  GameObject* holder = engine.scene().Find("Autopilot");
  Autopilot* pilot = holder ? holder->Get<Autopilot>() : nullptr;
  if (!pilot) {
    state.SkipWithError("no autopilot in the scene");
    return;
  }
  int frames = 0;
  for (auto _ : state) {
    PlayerController* player = PlayerController::current;
    if (!player || player->isDead) {
      // The run ended: the autopilot restarts it from the game-over screen by itself.
      state.PauseTiming();
      for (int f = 0; f < 60 * 30 && !(PlayerController::current && !PlayerController::current->isDead); f++)
        engine.Frame(1.0f / 60.0f);
      holder = engine.scene().Find("Autopilot");
      pilot = holder ? holder->Get<Autopilot>() : nullptr;
      state.ResumeTiming();
      if (!pilot) {
        state.SkipWithError("no autopilot after the restart");
        break;
      }
    }
    pilot->OnUpdate();
    if (++frames % 240 == 0) {
      state.PauseTiming();
      for (int f = 0; f < 30; f++) engine.Frame(1.0f / 60.0f);
      state.ResumeTiming();
    }
  }
  game.reset();
  bench::EndMainGame();
}
BENCHMARK(BM_AutopilotFrame)->Arg(60)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lf
