// The physics under load: 2,000 objects with an updating component, 500 dynamic bodies
// among 400 static walls and 1,600 floor-sized static triggers, run through the whole
// engine frame, against raw Box2D stepping the same bodies in the same run.
//
// Figures: engine_ms (one Engine::Frame), raw_ms (one b2World::Step), ratio of the two,
// and heap allocations per engine frame once warm. A second case has the shape of a game
// frame, where most colliders and bodies wait (see BM_PhysicsStepAmongSpares).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/alloc_count.h"
#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace lf {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kHalf = 20;  // the arena spans -20..20
constexpr int kWalls = 400;
constexpr int kBodies = 500;
constexpr int kUpdaters = 2000;
constexpr float kSpeed = 3.0f;

bool IsWall(int x, int y) {
  if (x == -kHalf || y == -kHalf || x == kHalf - 1 || y == kHalf - 1) return true;  // 156 around
  return (x * 7 + y * 13 + 1000) % 10 == 0 && (x + y) % 2 == 0;                     // scattered inside
}

struct Layout {
  std::vector<Vec2> walls, floor, bodies, velocities;
};

Layout MakeLayout() {
  Layout l;
  std::vector<Vec2> free;
  for (int x = -kHalf; x < kHalf; x++)
    for (int y = -kHalf; y < kHalf; y++) {
      Vec2 c{x + 0.5f, y + 0.5f};
      l.floor.push_back(c);
      if (IsWall(x, y) && int(l.walls.size()) < kWalls) l.walls.push_back(c);
      else free.push_back(c);
    }
  for (int i = 0; i < kBodies; i++) {
    l.bodies.push_back(free[size_t(i * 2 % int(free.size()))]);
    l.velocities.push_back(Vec2{kSpeed, 0}.Rotated(float(i) * 137.5f));
  }
  return l;
}

// Keeps the speed up after losses in contacts, like the game's movers do every frame.
class Driver : public Component {
  LF_COMPONENT(Driver)
 public:
  void OnStart() override { rb = gameObject().Get<Rigidbody>(); }
  void OnUpdate() override {
    Vec2 v = rb->velocity();
    float s = v.Length();
    if (s > 0 && std::fabs(s - kSpeed) > 0.1f) rb->SetVelocity(v * (kSpeed / s));
  }
  Rigidbody* rb = nullptr;
};

class Ticker : public Component {
  LF_COMPONENT(Ticker)
 public:
  void OnUpdate() override { ticks++; }
  int ticks = 0;
};

std::unique_ptr<Engine> MakeEngineScene(const Layout& l) {
  EngineOptions o;
  o.headless = true;
  o.audio = false;
  auto engine = std::make_unique<Engine>(o);
  Scene& s = engine->scene();
  for (Vec2 p : l.floor) {
    GameObject& f = s.CreateObject("floor");
    f.SetPosition(p);
    f.Add<BoxCollider>(BoxColliderDef{.isTrigger = true});
  }
  for (Vec2 p : l.walls) {
    GameObject& w = s.CreateObject("wall");
    w.SetPosition(p);
    auto& box = w.Add<BoxCollider>();
    box.friction = 0;
    box.bounciness = 1;
  }
  for (size_t i = 0; i < l.bodies.size(); i++) {
    GameObject& b = s.CreateObject("body");
    b.SetPosition(l.bodies[i]);
    b.Add<Rigidbody>(RigidbodyDef{.velocity = l.velocities[i]});
    auto& c = b.Add<CircleCollider>(CircleColliderDef{.radius = 0.3f});
    c.friction = 0;
    c.bounciness = 1;
    b.Add<Driver>();
  }
  for (int i = int(l.bodies.size()); i < kUpdaters; i++) s.CreateObject("ticker").Add<Ticker>();
  return engine;
}

struct RawWorld {
  b2World world{b2Vec2(0, 0)};
  std::vector<b2Body*> bodies;
  RawWorld(const Layout& l, bool continuous) {
    world.SetContinuousPhysics(continuous);
    world.SetAllowSleeping(false);
    // Statics as fixtures of one ground body, as the engine keeps them.
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    auto addStatic = [&](Vec2 p, bool sensor) {
      b2PolygonShape box;
      box.SetAsBox(0.5f, 0.5f, b2Vec2(p.x, p.y), 0);
      b2FixtureDef fd;
      fd.shape = &box;
      fd.isSensor = sensor;
      fd.friction = 0;
      fd.restitution = 1;
      ground->CreateFixture(&fd);
    };
    for (Vec2 p : l.floor) addStatic(p, true);
    for (Vec2 p : l.walls) addStatic(p, false);
    for (size_t i = 0; i < l.bodies.size(); i++) {
      b2BodyDef d;
      d.type = b2_dynamicBody;
      d.position.Set(l.bodies[i].x, l.bodies[i].y);
      d.linearVelocity.Set(l.velocities[i].x, l.velocities[i].y);
      d.fixedRotation = true;
      d.allowSleep = false;
      b2Body* b = world.CreateBody(&d);
      b2CircleShape circle;
      circle.m_radius = 0.3f;
      b2FixtureDef fd;
      fd.shape = &circle;
      fd.density = 1;
      fd.friction = 0;
      fd.restitution = 1;
      b->CreateFixture(&fd);
      bodies.push_back(b);
    }
  }
  double Step() {
    auto t0 = std::chrono::steady_clock::now();
    world.Step(kDt, 8, 3);
    auto t1 = std::chrono::steady_clock::now();
    for (b2Body* b : bodies) {  // the same speed keeping as the engine's Driver, untimed
      b2Vec2 v = b->GetLinearVelocity();
      float s = v.Length();
      if (s > 0 && std::fabs(s - kSpeed) > 0.1f) b->SetLinearVelocity((kSpeed / s) * v);
    }
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
  }
};

void BM_PhysicsStressFrame(benchmark::State& state) {
  Time::Reset();
  Layout layout = MakeLayout();
  auto engine = MakeEngineScene(layout);
  RawWorld raw(layout, false);
  for (int i = 0; i < 120; i++) {  // warm: everything started, pools and buffers grown
    engine->Frame(kDt);
    raw.Step();
  }
  double engineMs = 0, rawMs = 0;
  uint64_t frames = 0;
  uint64_t allocs = 0;
  for (auto _ : state) {
    uint64_t a0 = AllocationCount();
    auto t0 = std::chrono::steady_clock::now();
    engine->Frame(kDt);
    auto t1 = std::chrono::steady_clock::now();
    allocs += AllocationCount() - a0;
    engineMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
    rawMs += raw.Step();
    frames++;
  }
  state.counters["engine_ms"] = engineMs / double(frames);
  state.counters["raw_ms"] = rawMs / double(frames);
  state.counters["ratio"] = engineMs / rawMs;
  state.counters["allocs_per_frame"] = double(allocs) / double(frames);
  state.counters["trigger_pairs"] = engine->physics().triggerPairCount();
}
BENCHMARK(BM_PhysicsStressFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

// Why Box2D's continuous collision is off: the same raw world with it on.
void BM_RawBox2DStep(benchmark::State& state) {
  Layout layout = MakeLayout();
  RawWorld raw(layout, state.range(0) != 0);
  for (int i = 0; i < 120; i++) raw.Step();
  double ms = 0;
  uint64_t n = 0;
  for (auto _ : state) {
    ms += raw.Step();
    n++;
  }
  state.counters["step_ms"] = ms / double(n);
}
BENCHMARK(BM_RawBox2DStep)->Arg(0)->Arg(1)->ArgName("continuous")->Unit(benchmark::kMillisecond)->Iterations(300);

// The shape of a game frame: most of the physics' components wait. 1,600 wall tiles merged
// into a composite, 150 pooled spares (a body and a trigger each) parked and disabled, 90
// static wall colliders and 20 live bodies, with the autopilot's whole-board overlap box
// once per frame. Figures: step_us (PhysicsWorld::Step) and query_us (one OverlapBox).
void BM_PhysicsStepAmongSpares(benchmark::State& state) {
  Time::Reset();
  EngineOptions o;
  o.headless = true;
  o.audio = false;
  auto engine = std::make_unique<Engine>(o);
  Scene& s = engine->scene();
  GameObject& tiles = s.CreateObject("tiles");
  auto& composite = tiles.Add<CompositeCollider>();
  for (int x = -kHalf; x < kHalf; x++)
    for (int y = -kHalf; y < kHalf; y++) {
      GameObject& t = s.CreateObject("tile", &tiles);
      t.SetPosition(Vec2{x + 0.5f, y + 0.5f});
      t.Add<BoxCollider>(BoxColliderDef{.usedByComposite = true});
    }
  std::vector<GameObject*> spares;
  for (int i = 0; i < 150; i++) {
    GameObject& b = s.CreateObject("spare");
    b.SetPosition(Vec2{9999, 9999});
    b.Add<Rigidbody>();
    b.Add<CircleCollider>(CircleColliderDef{.radius = 0.2f, .isTrigger = true});
    spares.push_back(&b);
  }
  for (int i = 0; i < 90; i++) {
    GameObject& w = s.CreateObject("wall");
    w.SetPosition(Vec2{float(i % 30) - 15 + 0.5f, i < 30 ? -12.5f : (i < 60 ? 12.5f : 0.5f)});
    w.Add<BoxCollider>();
  }
  for (int i = 0; i < 20; i++) {
    GameObject& b = s.CreateObject("body");
    b.SetPosition(Vec2{float(i % 5) * 2 - 4, float(i / 5) * 2 - 4});
    b.Add<Rigidbody>(RigidbodyDef{.velocity = Vec2{kSpeed, 0}.Rotated(float(i) * 137.5f)});
    b.Add<CircleCollider>(CircleColliderDef{.radius = 0.3f});
    b.Add<Driver>();
  }
  engine->Frame(kDt);
  composite.Rebuild();
  for (GameObject* b : spares) b->SetActive(false);
  for (int i = 0; i < 120; i++) engine->Frame(kDt);
  ColliderList seen;
  seen.reserve(1024);
  double stepUs = 0, queryUs = 0;
  uint64_t n = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    engine->physics().Step(kDt);
    auto t1 = std::chrono::steady_clock::now();
    engine->physics().OverlapBox(Vec2{0, 0}, Vec2{2 * kHalf + 2, 2 * kHalf + 2}, 0, seen);
    auto t2 = std::chrono::steady_clock::now();
    stepUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
    queryUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
    n++;
    benchmark::DoNotOptimize(seen.data());
  }
  state.counters["step_us"] = stepUs / double(n);
  state.counters["query_us"] = queryUs / double(n);
  state.counters["found"] = double(seen.size());
}
BENCHMARK(BM_PhysicsStepAmongSpares)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
}  // namespace lf
