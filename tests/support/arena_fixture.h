#pragma once
// A small Main scene for the arena's tests: an object pool with light warning tiles and
// counting debris, a board with a few floor cells, and layer templates made in code.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "arena/game_board.h"
#include "arena/layer_controller.h"
#include "arena/layer_template.h"
#include "core/damage.h"
#include "core/launch_options.h"
#include "core/object_pool.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "support/headless_engine.h"

namespace lf::testing {

/// Counts "TakeDamage" and "DestroyTile" it receives.
class DamageProbe : public Component {
  LF_COMPONENT(DamageProbe)
 public:
  static void RegisterMessages(MessageTable<DamageProbe>& m) {
    m.On("TakeDamage", &DamageProbe::TakeDamage);
    m.On("DestroyTile", &DamageProbe::DestroyTile);
  }
  void TakeDamage(int amount) {
    hits++;
    lastAmount = amount;
    lastSource = std::string(CurrentDamageSource());
  }
  void DestroyTile() { destroyTiles++; }
  int hits = 0, lastAmount = 0, destroyTiles = 0;
  std::string lastSource;  ///< who dealt the last hit, as the sender named itself
};

/// A pooled debris burst: counts how often it is taken and goes back to the pool at once.
class DebrisProbe : public Component {
  LF_COMPONENT(DebrisProbe)
 public:
  static inline int taken = 0;
  void OnEnable() override { taken++; }
  void OnUpdate() override { gameObject().SetActive(false); }
};

struct TraceEvent {
  std::string event, name;
  bool boss = false;
  uint64_t frame = 0;
  float t = 0;
};

inline constexpr float kDt = 1.0f / 60.0f;

class ArenaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    LaunchOptions::current().levelsBetweenBosses = -1;
    GameBoard::ClearActivatedLayerNames();
    DebrisProbe::taken = 0;
    engine = testing::MakeHeadlessEngine();
    Templates::Register("TileSpawnEffect", [](GameObject& t) {
      t.Add<SpriteRenderer>();
      BoxColliderDef def;
      def.offset = Vec2(0.5f, 0.5f);
      def.usedByComposite = true;
      t.Add<BoxCollider>(def);
    });
    Templates::Register("TileDeathParticle", [](GameObject& t) { t.Add<DebrisProbe>(); });
    Templates::Register("Probe", [](GameObject& t) { t.Add<DamageProbe>(); });
    Trace::SetListener(&Listen, this);
  }
  void TearDown() override {
    Trace::SetListener(nullptr, nullptr);
    engine.reset();
    LaunchOptions::current().levelsBetweenBosses = -1;
  }

  static void Listen(void* self, const char* line, size_t length) {
    auto j = nlohmann::json::parse(std::string(line, length), nullptr, false);
    if (j.is_discarded()) return;
    TraceEvent e;
    e.event = j.value("event", "");
    e.name = j.value("name", "");
    e.boss = j.value("boss", false);
    e.frame = j.value("frame", uint64_t(0));
    e.t = j.value("t", 0.0f);
    static_cast<ArenaTest*>(self)->events.push_back(e);
  }
  std::vector<TraceEvent> Events(const std::string& kind) const {
    std::vector<TraceEvent> out;
    for (const TraceEvent& e : events)
      if (e.event == kind) out.push_back(e);
    return out;
  }

  /// A layer of `items` probes, one per cell from the bottom-left corner, row by row.
  const LayerTemplate* AddLayer(std::string name, bool boss, int items, std::string itemTemplate = "Probe") {
    LayerTemplate& l = layers.emplace_back();
    l.name = std::move(name);
    l.isBoss = boss;
    for (int i = 0; i < items; i++) {
      LayerItem& it = l.items.emplace_back();
      it.name = itemTemplate;
      it.templateName = itemTemplate;
      it.position = Vec3(float(-20 + i % 40), float(-20 + i / 40), 0);
    }
    FinishLayerTemplate(l);
    (boss ? bossList : normalList).push_back(&l);
    return &l;
  }

  /// The board with its pool, floor cells at the given spots and the warning tiles' container.
  GameBoard& MakeBoard(std::vector<Vec2> floorCells = {}) {
    Scene& s = scene();
    GameBoard* b = nullptr;
    s.Build([&] {
      GameObject& poolObject = s.CreateObject("ObjectPool");
      ObjectPool& pool = poolObject.Add<ObjectPool>();
      pool.objectPrefabs = {Templates::Find("TileSpawnEffect"), Templates::Find("TileDeathParticle")};
      GameObject& arena = s.CreateObject("Arena");
      for (Vec2 c : floorCells) {
        GameObject& cell = s.CreateObject("Floor", &arena);
        cell.SetLocalPosition(c);
        cell.Add<SpriteRenderer>();
      }
      GameObject& container = s.CreateObject("SpawnEffectContainer");
      container.Add<CompositeCollider>();
      GameObject& boardObject = s.CreateObject("GameBoard");
      b = &boardObject.Add<GameBoard>();
      b->arena = arena.handle();
      b->SpawnEffectContainer = container.handle();
      b->boardLayers.assign(normalList.begin(), normalList.end());
      b->bossLayers.assign(bossList.begin(), bossList.end());
    });
    return *b;
  }

  void Frame() { engine->Frame(kDt); }
  void Frames(int n) {
    for (int i = 0; i < n; i++) Frame();
  }
  /// Runs frames until `done` holds (checked after each); false if it never did.
  template <class F>
  bool RunUntil(F done, int maxFrames) {
    for (int i = 0; i < maxFrames; i++) {
      Frame();
      if (done()) return true;
    }
    return false;
  }
  Scene& scene() { return engine->scene(); }

  std::unique_ptr<Engine> engine;
  std::deque<LayerTemplate> layers;
  std::vector<const LayerTemplate*> normalList, bossList;
  std::vector<TraceEvent> events;
};

}  // namespace lf::testing
