#pragma once
// The real game started for a benchmark: the Main scene, headless, with the autopilot at
// the wheel, its preferences in a temporary folder of its own and no run saved.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine.h"

namespace lf::bench {

/// The running game, or null (and the benchmark skipped) when the game's data does not load.
/// `folder` names the temporary folder for its preferences.
std::unique_ptr<Engine> StartMainGame(benchmark::State& state, uint64_t seed, const std::string& folder);
/// Puts back what StartMainGame switched on (the autopilot, the quiet log).
void EndMainGame();

}  // namespace lf::bench
