// Engine core: named message dispatch per receiving component, routine resume.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace lf {
namespace {

class DamageReceiver : public Component {
  LF_COMPONENT(DamageReceiver)
 public:
  static void RegisterMessages(MessageTable<DamageReceiver>& m) { m.On("TakeDamage", &DamageReceiver::TakeDamage); }
  void TakeDamage(int amount) { total += amount; }
  int total = 0;
};

class Bystander : public Component {
  LF_COMPONENT(Bystander)
};

// One message to an object whose components all answer it (plus one that does not).
void BM_MessageDispatch(benchmark::State& state) {
  const int receivers = int(state.range(0));
  EngineOptions o;
  o.headless = true;
  o.audio = false;
  Engine engine(o);
  GameObject& target = engine.scene().CreateObject("target");
  target.Add<Bystander>();
  for (int i = 0; i < receivers; i++) target.Add<DamageReceiver>();
  const MessageId takeDamage("TakeDamage");
  for (auto _ : state) benchmark::DoNotOptimize(engine.scene().Send(&target, takeDamage, int32_t(1)));
  state.counters["per_receiver"] = benchmark::Counter(
      double(receivers), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MessageDispatch)->Arg(1)->Arg(8);

class Looper : public Component {
  LF_COMPONENT(Looper)
 public:
  Routine Loop() {
    for (;;) co_await NextFrame();
  }
};

// Routines that wait one frame each, resumed by the routine phase.
void BM_RoutineResume(benchmark::State& state) {
  const int routines = int(state.range(0));
  EngineOptions o;
  o.headless = true;
  o.audio = false;
  Engine engine(o);
  for (int i = 0; i < routines; i++) {
    GameObject& obj = engine.scene().CreateObject("looper");
    auto& l = obj.Add<Looper>();
    l.StartRoutine("Loop", l.Loop());
  }
  for (auto _ : state) {
    Time::BeginFrame(1.0f / 60.0f);
    engine.scene().RunRoutinePhase();
  }
  state.counters["per_resume"] =
      benchmark::Counter(double(routines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResume)->Arg(1000);

}  // namespace
}  // namespace lf
