#pragma once
// A headless engine at a fixed frame time for the game's component tests, with helpers
// to register throw-away templates, make the pools and watch the trace.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/launch_options.h"
#include "core/object_pool.h"
#include "core/sound_pool.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "support/headless_engine.h"

namespace lf::testing {

inline constexpr float kDt = 1.0f / 60.0f;

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Random::SeedAll(7);
    engine = testing::MakeHeadlessEngine();
    Trace::SetListener(
        [](void* c, const char* line, size_t n) { static_cast<GameTest*>(c)->trace.emplace_back(line, n); }, this);
  }
  void TearDown() override {
    Trace::SetListener(nullptr, nullptr);
    engine.reset();
    Time::Reset();
    LaunchOptions::current() = LaunchOptions{};  // a test that asked for the autopilot leaves none behind
  }

  Scene& scene() { return engine->scene(); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; i++) engine->Frame(kDt);
  }

  /// Registers a template under a name unique to this test binary's run.
  const Template* Define(const std::string& name, std::function<void(GameObject&)> build = {}) {
    return &Templates::Register(
        name, build ? std::move(build) : [](GameObject&) {});
  }

  ObjectPool& MakeObjectPool(std::vector<const Template*> templates) {
    ObjectPool* pool = nullptr;
    scene().Build([&] {
      pool = &scene().CreateObject("ObjectPool").Add<ObjectPool>();
      pool->objectPrefabs.assign(templates.begin(), templates.end());
    });
    return *pool;
  }

  SoundPool& MakeSoundPool(std::vector<const Template*> templates) {
    SoundPool* pool = nullptr;
    scene().Build([&] {
      pool = &scene().CreateObject("SoundPool").Add<SoundPool>();
      pool->objectPrefabs.assign(templates.begin(), templates.end());
    });
    return *pool;
  }

  /// Trace lines of one event kind.
  std::vector<std::string> Events(const std::string& event) const {
    std::vector<std::string> out;
    for (const std::string& l : trace)
      if (l.find("\"event\":\"" + event + "\"") != std::string::npos) out.push_back(l);
    return out;
  }

  std::unique_ptr<Engine> engine;
  std::vector<std::string> trace;
};

}  // namespace lf::testing
