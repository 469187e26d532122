#pragma once
// A headless scene with what the bosses reach: the object pool (splats, hit sparks, a
// projectile that counts its launches), the sound pool, the score, the pickup dropper
// and a still player whose position the bosses read; the trace is captured.
#include "support/damage_counter.h"
#include "support/test_sounds.h"
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/object_pool.h"
#include "core/sound_pool.h"
#include "engine/engine.h"
#include "engine/physics/physics_layers.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "engine/ui/ui.h"
#include "pickups/pickup.h"
#include "pickups/pickup_dropper.h"
#include "player/player_controller.h"
#include "score/score_controller.h"

namespace lf::testing {

/// A projectile stand-in: counts its launches and gives itself back to the pool a frame
/// after each, as a bullet does on its first contact.
class LaunchCounter : public Component {
  LF_COMPONENT(LaunchCounter)

 public:
  static void RegisterMessages(MessageTable<LaunchCounter>& m) { m.On("EnableBullet", &LaunchCounter::EnableBullet); }
  void EnableBullet() {
    launches++;
    total++;
    launchedAt = gameObject().position2();
    launchedRotation = gameObject().rotation();
    launchFrame = Time::frameCount();
  }
  void OnUpdate() override {
    if (Time::frameCount() > launchFrame) gameObject().SetActive(false);
  }
  static inline int total = 0;
  int launches = 0;
  Vec2 launchedAt;
  float launchedRotation = 0;
  uint64_t launchFrame = 0;
};

class BossFixture : public ::testing::Test {
 protected:
  static constexpr const char* kBullet = "BossTestBullet";

  void SetUp() override {
    Time::Reset();
    Random::SeedAll(11);
    Prefs::Reset();
    LaunchCounter::total = 0;
    EngineOptions o;
    o.headless = true;
    o.audio = false;
    engine = std::make_unique<Engine>(o);
    Trace::SetListener(&BossFixture::Capture, this);
    // Hit sparks and splats stay where they were put, so every one of them can be read.
    for (const char* name : {"Splatter", "ShotHit", "TileDeathParticle"})
      poolTemplates.push_back({name, [](GameObject&) {}});
    poolTemplates.push_back({kBullet, [](GameObject& root) { root.Add<LaunchCounter>(); }});
    for (const char* name : {"Impact", "BossDeath1", "BossTrident"}) soundTemplates.push_back(SilentSound(name));
    pickupTemplate = {"Pickup_HealthSmall", [](GameObject& root) { root.Add<Pickup>(); }};
    scene().Build([&] {
      pool = &scene().CreateObject("ObjectPool").Add<ObjectPool>();
      for (const Template& t : poolTemplates) pool->objectPrefabs.push_back(&t);
      sounds = &scene().CreateObject("SoundPool").Add<SoundPool>();
      for (const Template& t : soundTemplates) sounds->objectPrefabs.push_back(&t);
      GameObject& hud = scene().CreateObject("Score");
      hud.Add<UIText>();
      score = &hud.Add<ScoreController>();
      dropper = &scene().CreateObject("PickupDropper").Add<PickupDropper>();
      dropper->pickups.push_back(&pickupTemplate);
      GameObject& vehicle = scene().CreateObject("Player");
      vehicle.SetTag("Player");
      vehicle.SetPosition(Vec2(0, -12));
      player = &vehicle.Add<PlayerController>();
    });
    player->SetEnabled(false);  // stands still; only its position is read
    Frame();
  }
  void TearDown() override {
    Trace::SetListener(nullptr, nullptr);
    engine.reset();
    Prefs::Reset();
    Time::Reset();
  }

  Scene& scene() { return engine->scene(); }
  void Frame(int n = 1) {
    for (int i = 0; i < n; i++) engine->Frame(kDt);
  }
  /// Frames until `done` holds, at most `maxSeconds` of game time; false if it never did.
  template <class F>
  bool RunUntil(F done, float maxSeconds = 30) {
    const float end = Time::time() + maxSeconds;
    while (!done()) {
      if (Time::time() > end) return false;
      Frame();
    }
    return true;
  }
  void RunSeconds(float seconds) {
    const float end = Time::time() + seconds;
    while (Time::time() < end) Frame();
  }

  std::vector<std::string> Events(std::string_view name) const {
    const std::string key = "\"event\":\"" + std::string(name) + "\"";
    std::vector<std::string> out;
    for (const std::string& l : trace)
      if (l.find(key) != std::string::npos) out.push_back(l);
    return out;
  }
  /// The number after "key": in a trace line.
  static double Field(const std::string& line, std::string_view key) {
    const std::string k = "\"" + std::string(key) + "\":";
    size_t at = line.find(k);
    return at == std::string::npos ? -1e30 : std::stod(line.substr(at + k.size()));
  }
  /// The copies the pool made of `name`, oldest first (those still in the scene).
  std::vector<GameObject*> PoolCopies(std::string_view name) const {
    std::vector<GameObject*> out;
    for (size_t i = 0; i < pool->objectPrefabs.size(); i++)
      if (pool->objectPrefabs[i]->name == name && i < pool->pooledObjects.size())
        for (ObjectHandle h : pool->pooledObjects[i])
          if (GameObject* o = h.Get()) out.push_back(o);
    return out;
  }
  size_t Count(std::string_view name) const {
    size_t n = 0;
    for (GameObject* o : engine->scene().Roots())
      if (o->name() == name && o->activeInHierarchy() && !o->markedForRemoval()) n++;
    return n;
  }

  static constexpr float kDt = 1.0f / 60.0f;
  std::unique_ptr<Engine> engine;
  std::deque<Template> poolTemplates, soundTemplates;
  Template pickupTemplate;
  ObjectPool* pool = nullptr;
  SoundPool* sounds = nullptr;
  ScoreController* score = nullptr;
  PickupDropper* dropper = nullptr;
  PlayerController* player = nullptr;
  std::vector<std::string> trace;

 private:
  static void Capture(void* self, const char* line, size_t length) {
    static_cast<BossFixture*>(self)->trace.emplace_back(line, length);
  }
};

}  // namespace lf::testing
