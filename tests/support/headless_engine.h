#pragma once
// The engine as every test drives it: headless (no window, no audio device, offscreen
// drawing), stepped by the test with a fixed frame time.
#include <memory>

#include "engine/engine.h"

namespace lf::testing {

/// A headless engine with `options` otherwise as given.
inline std::unique_ptr<Engine> MakeHeadlessEngine(EngineOptions options = {}) {
  options.headless = true;
  return std::make_unique<Engine>(options);
}

}  // namespace lf::testing
