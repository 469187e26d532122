#pragma once
// A headless engine with the game scene's services that the loop's components reach:
// an object pool holding the effect templates they ask for, and the trace captured.
#include "support/test_sounds.h"
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/object_pool.h"
#include "core/sound_pool.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"

namespace lf::testing {

class LoopFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Random::SeedAll(7);
    Prefs::Reset();
    EngineOptions o;
    o.headless = true;
    o.audio = false;
    engine = std::make_unique<Engine>(o);
    Trace::SetListener(&LoopFixture::Capture, this);
    poolTemplates.push_back({"Splatter", [](GameObject&) {}});
    poolTemplates.push_back({"SplatterWithoutParticles", [](GameObject&) {}});
    poolTemplates.push_back({"BloodParticles", [](GameObject&) {}});
    GameObject& poolObject = scene().CreateObject("ObjectPool");
    pool = &poolObject.Add<ObjectPool>();
    for (const Template& t : poolTemplates) pool->objectPrefabs.push_back(&t);
    pool->OnCreate();  // the list of templates was filled after the pool woke up
    for (const char* name : {"BloodSplat", "ShieldHit"}) soundTemplates.push_back(SilentSound(name));
    GameObject& soundObject = scene().CreateObject("SoundPool");
    sounds = &soundObject.Add<SoundPool>();
    for (const Template& t : soundTemplates) sounds->objectPrefabs.push_back(&t);
    sounds->OnCreate();
  }
  void TearDown() override {
    Trace::SetListener(nullptr, nullptr);
    engine.reset();
    Prefs::Reset();
  }

  void Frame(int n = 1) {
    for (int i = 0; i < n; i++) engine->Frame(dt);
  }
  /// Frames until the game time has passed `seconds` more.
  void RunSeconds(float seconds) {
    float end = Time::time() + seconds;
    while (Time::time() < end) Frame();
  }
  Scene& scene() { return engine->scene(); }

  /// Trace lines of that event.
  std::vector<std::string> Events(std::string_view name) const {
    std::string key = "\"event\":\"" + std::string(name) + "\"";
    std::vector<std::string> out;
    for (const std::string& l : trace)
      if (l.find(key) != std::string::npos) out.push_back(l);
    return out;
  }
  size_t ActiveCopies(std::string_view name) {
    size_t n = 0;
    for (GameObject* o : scene().Roots())
      if (o->name() == name && o->activeInHierarchy()) n++;
    return n;
  }

  float dt = 1.0f / 60.0f;  ///< the fixed frame time
  std::unique_ptr<Engine> engine;
  std::vector<Template> poolTemplates;
  ObjectPool* pool = nullptr;
  std::vector<Template> soundTemplates;
  SoundPool* sounds = nullptr;
  std::vector<std::string> trace;

 private:
  static void Capture(void* self, const char* line, size_t length) {
    static_cast<LoopFixture*>(self)->trace.emplace_back(line, length);
  }
};

}  // namespace lf::testing
