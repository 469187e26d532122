// Scene bookkeeping: world placements down a chain of parents, and removing many objects
// in one frame (at the top level, or all children of one parent).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/engine.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"

namespace lf {
namespace {

std::unique_ptr<Engine> HeadlessEngine() {
  EngineOptions o;
  o.headless = true;
  o.audio = false;
  return std::make_unique<Engine>(o);
}

class Ticker : public Component {
  LF_COMPONENT(Ticker)
 public:
  void OnUpdate() override { ticks++; }
  int ticks = 0;
};

// position() of the deepest object of a chain `depth` parents deep, while nothing moves,
// and after its root moved (the whole chain is worked out again).
void BM_WorldPositionAtDepth(benchmark::State& state) {
  const int depth = int(state.range(0));
  const bool rootMoves = state.range(1) != 0;
  auto engine = HeadlessEngine();
  GameObject* root = &engine->scene().CreateObject("root");
  GameObject* leaf = root;
  for (int i = 0; i < depth; i++) {
    leaf = &engine->scene().CreateObject("link", leaf);
    leaf->SetLocalPosition(Vec2{1, 0});
    leaf->SetLocalRotation(10);
  }
  float x = 0;
  for (auto _ : state) {
    if (rootMoves) root->SetLocalPosition(Vec2{x += 0.001f, 0});
    benchmark::DoNotOptimize(leaf->position());
  }
}
BENCHMARK(BM_WorldPositionAtDepth)->ArgsProduct({{0, 1, 2, 4, 8}, {0, 1}})->ArgNames({"depth", "root_moves"});

// Marks `count` objects (each with a sprite and an updating component) and runs the end
// of the frame that removes them; under one parent or at the top level.
void BM_MassRemoval(benchmark::State& state) {
  const int count = int(state.range(0));
  const bool children = state.range(1) != 0;
  auto engine = HeadlessEngine();
  Scene& scene = engine->scene();
  for (auto _ : state) {
    state.PauseTiming();
    GameObject* parent = children ? &scene.CreateObject("parent") : nullptr;
    std::vector<GameObject*> made;
    made.reserve(size_t(count));
    for (int i = 0; i < count; i++) {
      GameObject& o = scene.CreateObject("item", parent);
      o.Add<SpriteRenderer>();
      o.Add<Ticker>();
      made.push_back(&o);
    }
    engine->Frame(1.0f / 60);
    state.ResumeTiming();
    for (GameObject* o : made) o->Destroy();
    scene.EndOfFrame();
    state.PauseTiming();
    if (parent) parent->Destroy();
    scene.EndOfFrame();
    state.ResumeTiming();
  }
  state.counters["per_object"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MassRemoval)
    ->ArgsProduct({{500, 2000, 8000}, {0, 1}})
    ->ArgNames({"objects", "one_parent"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lf
