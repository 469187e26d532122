// Particle emitters: cycles and bursts, stopping, the alive test with children, pausing,
// pooled re-enables, simulation space, and the hits that flames rely on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/alloc_count.h"
#include "engine/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"
#include "engine/render/particles.h"
#include "engine/render/sprite.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "support/headless_engine.h"

namespace lf {
namespace {

// Frame counts in the tests turn into seconds through this step: 30 frames are half a second.
// Checks near a boundary stay a frame or more away from it, so float rounding in the summed time
// cannot flip them.
constexpr float kDt = 1.0f / 60.0f;

// Each test gets its own engine with no window, builds emitters through MakeEmitter, moves time on
// with Frames and then reads the emitter's public state.
class ParticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Time is static and outlives the fixture, so the clock and scale left by one test must be put
    // back before the next engine is built.
    Time::Reset();
    engine = testing::MakeHeadlessEngine();
  }
  void TearDown() override { engine.reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; i++) engine->Frame(kDt);
  }
  Scene& scene() { return engine->scene(); }

  /// An emitter whose fields are set before it wakes up, as a template would.
  ParticleSystem& MakeEmitter(const std::function<void(ParticleSystem&)>& set, GameObject* parent = nullptr,
                              GameObject** objectOut = nullptr) {
    // Filled in by the callback and dereferenced after Build returns, so this relies on Build
    // having run the callback by then.
    ParticleSystem* ps = nullptr;
    scene().Build([&] {
      GameObject& o = scene().CreateObject("Emitter", parent);
      ps = &o.Add<ParticleSystem>();
      // Quiet defaults, set before the test's own `set` so that it can override them: nothing is
      // emitted unless asked for, and a 10 s lifetime keeps deaths out of the particle counts.
      ps->emissionRate = 0;
      ps->startLifetimeMin = ps->startLifetimeMax = 10;
      set(*ps);
      if (objectOut) *objectOut = &o;
    });
    return *ps;
  }

  // Owns the scene and everything in it, so references handed out by MakeEmitter are good only
  // until TearDown.
  std::unique_ptr<Engine> engine;
};

struct BurstCase {
  const char* name;
  bool looping;
  int frames;
  // Particles alive after `frames` steps, summed over every burst fired so far.
  int expected;
  bool emitting;
};

// By 152 frames (2.53 s) the looping emitter has begun three cycles and passed the 0.5 s mark in
// each: 3 * 5 + 3 * 3 = 24. At 62 frames (1.03 s) it has 5 + 3 and the new cycle's 5, which is 13.
TEST_F(ParticlesTest, BurstsFireOncePerCycleAtTheirTime) {
  // Bursts of 5 at 0 s and 3 at 0.5 s in a 1 s cycle; particles outlive the test.
  const BurstCase cases[] = {
      {"first frame owns the burst at 0", false, 1, 5, true},
      {"just before the second burst", false, 29, 5, true},
      {"just after the second burst", false, 31, 8, true},
      {"one-shot cycle over", false, 120, 8, false},
      {"looping: a new cycle starts with its burst", true, 62, 13, true},
      {"looping: into the middle of the third cycle", true, 152, 24, true},
  };
  for (const BurstCase& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystem& ps = MakeEmitter([&](ParticleSystem& p) {
      p.looping = c.looping;
      p.duration = 1;
      p.bursts = {{0.0f, 5}, {0.5f, 3}};
    });
    Frames(c.frames);
    EXPECT_EQ(ps.particleCount(), c.expected);
    EXPECT_EQ(ps.isEmitting(), c.emitting);
    // The cases share one engine, so each emitter is removed, and a frame run, before the next one
    // is made.
    ps.gameObject().Destroy();
    Frames(1);
  }
}

// Ten frames at 600 per second ask for about 100 particles on top of the burst of 20, and none die
// in that time, so only the cap can hold the count at 7.
TEST_F(ParticlesTest, BurstsAndRateAreCappedByCapacity) {
  ParticleSystem& ps = MakeEmitter([](ParticleSystem& p) {
    p.maxParticles = 7;
    p.emissionRate = 600;
    p.bursts = {{0.0f, 20}};
  });
  Frames(10);
  EXPECT_EQ(ps.particleCount(), 7);
}

TEST_F(ParticlesTest, EmissionRateSpreadsOverFrames) {
  // 30 per second is half a particle per frame, so the fraction must carry over between frames;
  // rounding each frame alone would give 0 or 60. The tolerance of 1 covers where the last
  // fraction falls.
  ParticleSystem& ps = MakeEmitter([](ParticleSystem& p) { p.emissionRate = 30; });
  Frames(60);  // one second at 30 per second
  EXPECT_NEAR(ps.particleCount(), 30, 1);
}

TEST_F(ParticlesTest, StopLetsParticlesLiveOutThenTheSystemIsDead) {
  ParticleSystem& ps = MakeEmitter([](ParticleSystem& p) {
    p.emissionRate = 60;
    p.startLifetimeMin = 0.5f;
    p.startLifetimeMax = 1.0f;
  });
  Frames(30);
  ASSERT_GT(ps.particleCount(), 0);
  ps.Stop();
  EXPECT_FALSE(ps.isEmitting());
  // An explicit Stop ends isPlaying at once, even with particles in the air; a one-shot that runs
  // out by itself keeps it true until the last one dies. IsAlive is the test that covers both.
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_TRUE(ps.IsAlive());

  const int atStop = ps.particleCount();
  Frames(24);  // 0.4 s: shorter than the shortest lifetime, so nobody born last has died
  EXPECT_TRUE(ps.IsAlive());
  EXPECT_LE(ps.particleCount(), atStop);
  EXPECT_GT(ps.particleCount(), 0);

  Frames(37);  // 1.01 s after the stop: past the longest lifetime
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticlesTest, OneShotStopsPlayingWhenItsLastParticleDies) {
  ParticleSystem& ps = MakeEmitter([](ParticleSystem& p) {
    p.looping = false;
    p.duration = 0.2f;
    p.startLifetimeMin = p.startLifetimeMax = 0.5f;
    p.bursts = {{0.0f, 4}};
  });
  // 0.33 s: past the 0.2 s cycle but short of the 0.5 s lifetime. The next 20 frames reach 0.67 s,
  // when all four particles are dead.
  Frames(20);
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_TRUE(ps.IsAlive());
  Frames(20);
  EXPECT_FALSE(ps.isPlaying());
  EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticlesTest, AliveTestAndControlsReachChildEmitters) {
  GameObject* root = nullptr;
  ParticleSystem& parent = MakeEmitter([](ParticleSystem& p) { p.playOnAwake = false; }, nullptr, &root);
  // This object has no emitter of its own, so the calls on the parent must search the whole
  // subtree and not just direct children.
  GameObject* middle = &scene().CreateObject("Middle", root);
  ParticleSystem& child = MakeEmitter(
      [](ParticleSystem& p) {
        p.playOnAwake = false;
        p.looping = false;
        p.duration = 0.1f;
        p.startLifetimeMin = p.startLifetimeMax = 0.5f;
        p.bursts = {{0.0f, 3}};
      },
      middle);

  Frames(2);
  EXPECT_FALSE(parent.IsAlive());

  parent.Play();  // with children: the grandchild plays too
  EXPECT_TRUE(child.isEmitting());
  Frames(12);  // the child's cycle is over; its particles still live
  EXPECT_FALSE(child.isEmitting());
  EXPECT_TRUE(parent.isEmitting());
  EXPECT_TRUE(parent.IsAlive(true));
  // The parent has no rate and no bursts, hence no particles, and is dead as soon as it stops.
  // Only the child's three particles keep the test with children true.
  parent.Stop(false);
  EXPECT_FALSE(parent.IsAlive(false));
  EXPECT_TRUE(parent.IsAlive(true));
  // 42 frames since Play, or 0.7 s, outlast the child's 0.5 s particles.
  Frames(30);
  EXPECT_FALSE(parent.IsAlive(true));

  parent.Play(false);  // without children: the child stays silent
  Frames(1);
  EXPECT_FALSE(child.IsAlive());
  parent.Stop();
  parent.Play(true);
  Frames(1);
  // The child's one-shot cycle ended earlier, so a count of 3 shows that Play starts it again from
  // time 0, burst included.
  EXPECT_EQ(child.particleCount(), 3);
  parent.Clear();
  EXPECT_EQ(child.particleCount(), 0);
}

TEST_F(ParticlesTest, PausedTimeFreezesEveryParticle) {
  ParticleSystem& ps = MakeEmitter([](ParticleSystem& p) {
    p.emissionRate = 20;
    p.startLifetimeMin = p.startLifetimeMax = 0.5f;
    p.startSpeedMin = p.startSpeedMax = 3;
  });
  Frames(20);
  const int count = ps.particleCount();
  ASSERT_GT(count, 0);
  const Vec2 first = ps.particles()[0].position;
  const float age = ps.particles()[0].age;

  Time::SetTimeScale(0);
  Frames(120);  // two seconds: longer than any lifetime
  EXPECT_EQ(ps.particleCount(), count);
  EXPECT_EQ(ps.particles()[0].position, first);
  EXPECT_EQ(ps.particles()[0].age, age);
  EXPECT_TRUE(ps.IsAlive());

  Time::SetTimeScale(1);
  // The emitter has run for only 22 unpaused frames (0.37 s), less than the 0.5 s lifetime, so
  // index 0 still holds the same particle and the change of position is real movement.
  Frames(2);
  EXPECT_NE(ps.particles()[0].position, first);
}

TEST_F(ParticlesTest, ReEnabledPooledEffectPlaysAFreshCycle) {
  GameObject* o = nullptr;
  ParticleSystem& ps = MakeEmitter(
      [](ParticleSystem& p) {
        p.looping = false;
        p.duration = 0.1f;
        p.bursts = {{0.0f, 6}};
      },
      nullptr, &o);
  Frames(10);
  EXPECT_EQ(ps.particleCount(), 6);
  o->SetActive(false);
  EXPECT_FALSE(ps.IsAlive());  // nothing lives on an object that is off
  Frames(3);
  o->SetActive(true);
  EXPECT_TRUE(ps.isEmitting());
  Frames(1);
  // The first six had a 10 s lifetime, so 12 here would mean they had survived the switch-off.
  EXPECT_EQ(ps.particleCount(), 6);

  // Play asked of an emitter whose object is off does nothing: it would never die.
  o->SetActive(false);
  ps.Play();
  EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticlesTest, ConeFliesAlongTheObjectsDownwardAxis) {
  GameObject* o = nullptr;
  ParticleSystem& ps = MakeEmitter(
      [](ParticleSystem& p) {
        p.shape = EmitterShape::Cone;
        p.coneAngle = 10;
        p.startSpeedMin = p.startSpeedMax = 2;
        p.bursts = {{0.0f, 20}};
      },
      nullptr, &o);
  // Turned before the first frame, because the burst at time 0 fires in that frame and takes its
  // direction from the object then.
  o->SetRotation(90);  // facing +x
  Frames(1);
  for (int i = 0; i < ps.particleCount(); i++) {
    const Vec2 v = ps.particles()[i].velocity;
    // Speed is 2, so the bounds are about 1.97 along the axis and 0.36 across it. The cone angle
    // is measured from the axis to each side, with half a degree of slack.
    EXPECT_GT(v.x, 2 * std::cos(10.5f * kDegToRad));
    EXPECT_LT(std::fabs(v.y), 2 * std::sin(10.5f * kDegToRad));
  }
}

TEST_F(ParticlesTest, DrawnWhereTheSimulationSpaceSays) {
  Sprite dot;
  dot.frames.push_back(SpriteFrame{0, 0, 12, 12});  // half a unit wide at 24 px per unit
  auto drawFirst = [](ParticleSystem& ps) {
    DrawList list;
    ps.Collect(list, 1.0f);
    EXPECT_EQ(list.commands().size(), size_t(ps.particleCount()));
    return list.commands().at(0);
  };
  for (SimulationSpace space : {SimulationSpace::World, SimulationSpace::Local}) {
    GameObject* o = nullptr;
    ParticleSystem& ps = MakeEmitter(
        [&](ParticleSystem& p) {
          p.simulationSpace = space;
          p.shape = EmitterShape::Point;
          p.startSpeedMin = p.startSpeedMax = 0;
          p.startSizeMin = p.startSizeMax = 1;
          p.endSizeScale = 3;
          p.startLifetimeMin = p.startLifetimeMax = 1;
          p.startColor = Color(1, 0, 0, 1);
          p.endColor = Color(0, 0, 1, 0);
          p.sprite = &dot;
          p.additive = true;
          p.bursts = {{0.0f, 1}};
        },
        nullptr, &o);
    Frames(1);
    // Moved only after the particle is born at the origin: a world-space particle stays there,
    // while a local one is drawn shifted by (5, -2).
    o->SetPosition(Vec2{5, -2});
    Frames(30);  // half the lifetime
    const DrawCommand c = drawFirst(ps);
    const Vec2 expected = space == SimulationSpace::Local ? Vec2{5, -2} : Vec2{0, 0};
    EXPECT_NEAR(c.position.x, expected.x, 1e-5f);
    EXPECT_NEAR(c.position.y, expected.y, 1e-5f);
    EXPECT_EQ(c.blend, Blend::Additive);
    // Half-way through life: size 1 -> 3 gives 2 units, i.e. 4 times the half-unit sprite.
    EXPECT_NEAR(c.scale.x, 4.0f, 0.01f);
    // With a lifetime of exactly 1 s the age in seconds is also the fraction of life, so it can
    // serve directly as the blend factor.
    EXPECT_EQ(c.color, Color::Lerp(Color(1, 0, 0, 1), Color(0, 0, 1, 0), ps.particles()[0].age));
    o->Destroy();
    Frames(1);
  }
}

// Stands on the emitter's object and hears what its particles hit, as a flame turret does.
class HitRecorder : public Component {
  LF_COMPONENT(HitRecorder)
 public:
  void OnParticleCollision(GameObject& other) override { hits.push_back(other.handle()); }
  std::vector<ObjectHandle> hits;
};

// Switches off its own object from inside the callback, while the emitter may still have hits to
// report.
class OffAtFirstHit : public Component {
  LF_COMPONENT(OffAtFirstHit)
 public:
  void OnParticleCollision(GameObject&) override { gameObject().SetActive(false); }
};

class ParticleHitsTest : public ParticlesTest {
 protected:
  /// Five particles in a line along +x at 10 units per second, from the origin.
  ParticleSystem& Sprayer(const std::function<void(ParticleSystem&)>& set = {}, GameObject* parent = nullptr) {
    GameObject* o = nullptr;
    ParticleSystem& ps = MakeEmitter(
        [&](ParticleSystem& p) {
          p.shape = EmitterShape::Cone;
          p.coneAngle = 0;
          p.startSpeedMin = p.startSpeedMax = 10;
          p.startLifetimeMin = p.startLifetimeMax = 1;
          p.looping = false;
          p.duration = 0.1f;
          p.bursts = {{0.0f, 5}};
          p.collidesWithWorld = true;
          p.collisionRadius = 0.1f;
          // An empty std::function throws when called, hence the check. It runs last so that a
          // test can override the defaults above.
          if (set) set(p);
        },
        parent, &o);
    // Points at the newest sprayer's recorder, so HitsOn counts for that emitter alone and must be
    // read before its object is destroyed.
    recorder = &o->Add<HitRecorder>();
    o->SetRotation(90);  // the downward axis points along +x
    return ps;
  }
  GameObject& Box(Vec2 at, bool trigger, int layer = 0) {
    GameObject& o = scene().CreateObject("Target");
    o.SetLayer(layer);
    o.SetPosition(at);
    BoxColliderDef def;
    def.isTrigger = trigger;
    o.Add<BoxCollider>(def);
    return o;
  }
  int HitsOn(const GameObject& o) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise, so repeated reports of one object are all
    // counted.
    for (ObjectHandle h : recorder->hits) n += h == o.handle();
    return n;
  }
  HitRecorder* recorder = nullptr;
};

TEST_F(ParticleHitsTest, ParticlesReportWhatTheyTouchOncePerParticle) {
  struct Case {
    const char* name;
    bool trigger;
    bool kill;
    float lastParticleX;  // lower bound (passed through) or upper bound (stopped)
  } cases[] = {
      {"through a trigger area", true, false, 3.5f},
      {"against a solid wall", false, false, 2.6f},
      {"dying at the first touch", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& target = Box({3, 0}, c.trigger);
    ParticleSystem& ps = Sprayer([&](ParticleSystem& p) { p.killOnCollision = c.kill; });
    // The 1 s lifetime has not run out either, so an empty emitter in the kill case is due to the
    // collision and not to age.
    Frames(40);  // 0.67 s: far enough to have crossed the box
    EXPECT_EQ(HitsOn(target), 5);
    // Particles move only a sixth of a unit per frame and can touch the same box on many frames,
    // yet each may report it once: five particles, five hits in all.
    EXPECT_EQ(recorder->hits.size(), 5u);
    if (c.kill) {
      EXPECT_EQ(ps.particleCount(), 0);
    } else {
      ASSERT_EQ(ps.particleCount(), 5);
      for (int i = 0; i < 5; i++) {
        if (c.trigger) EXPECT_GT(ps.particles()[i].position.x, c.lastParticleX);
        else EXPECT_LT(ps.particles()[i].position.x, c.lastParticleX);
      }
    }
    target.Destroy();
    ps.gameObject().Destroy();
    Frames(1);
  }
}

TEST_F(ParticleHitsTest, EveryObjectOnThePathIsReportedByEveryParticle) {
  GameObject& near = Box({2, 0}, true);
  GameObject& far = Box({4, 0}, true);
  Sprayer();
  Frames(40);
  EXPECT_EQ(HitsOn(near), 5);
  EXPECT_EQ(HitsOn(far), 5);
  // Nearer first: each particle meets `near` before `far`.
  ASSERT_EQ(recorder->hits.size(), 10u);
  // All five leave together at the same speed, and the 2 units between the boxes take 12 frames,
  // so every hit on the first box comes before any on the second.
  for (int i = 0; i < 5; i++) EXPECT_EQ(recorder->hits[size_t(i)], near.handle());
}

TEST_F(ParticleHitsTest, LayerMaskAndCarriersDecideWhatCanBeHit) {
  PhysicsLayers::Reset();
  GameObject& elsewhere = Box({3, 0}, true, 5);
  GameObject& carrier = scene().CreateObject("Spinner");
  carrier.Add<CircleCollider>().radius = 1;  // the emitter sits inside its carrier's shape
  // A layer number is a bit index in the mask, so clearing bit 5 hides the box. The carrier is the
  // emitter's parent and is left out by a separate rule, which the second half of the test
  // switches off.
  ParticleSystem& ps = Sprayer([](ParticleSystem& p) { p.collisionMask = kDefaultQueryMask & ~(1u << 5); }, &carrier);
  Frames(40);
  EXPECT_TRUE(recorder->hits.empty());

  ps.collisionMask = kAllLayers;
  ps.hitsOwnCarriers = true;
  // The 0.1 s cycle is long over, so a new burst is needed. The recorder is still empty, so the
  // counts below come from this run alone.
  ps.Play();
  Frames(40);
  EXPECT_EQ(HitsOn(elsewhere), 5);
  // The particles are born inside this circle, so overlapping at the start counts as a hit.
  EXPECT_EQ(HitsOn(carrier), 5);
}

TEST_F(ParticleHitsTest, NoReportsReachAnEmitterSwitchedOffByAHit) {
  // The first report switches the emitter's object off: the other particles hit nothing.
  GameObject& target = Box({3, 0}, true);
  ParticleSystem& ps = Sprayer();
  // Added after the recorder, on the same object, so both components hear the first hit.
  ps.gameObject().Add<OffAtFirstHit>();
  Frames(40);
  // The five particles reach the box in the same frame, so the emitter must notice the switch-off
  // between two reports, not just at the next frame.
  EXPECT_EQ(HitsOn(target), 1);
}

TEST_F(ParticlesTest, SteadyEmissionAllocatesNothing) {
  MakeEmitter([](ParticleSystem& p) {
    p.maxParticles = 500;
    p.emissionRate = 300;
    p.startLifetimeMin = 0.2f;
    p.startLifetimeMax = 0.6f;
    p.bursts = {{0.0f, 50}, {0.5f, 50}};
    p.duration = 0.7f;
  });
  // Warm-up: first-use allocations, with the burst at time 0 among them, happen before the counter
  // is read.
  Frames(5);
  const uint64_t before = AllocationCount();
  // Advances the particles directly instead of running whole frames, so allocations elsewhere in
  // the engine are not counted. The 5 s cover many births and deaths, with lifetimes of at most
  // 0.6 s.
  for (int i = 0; i < 300; i++) engine->particles().Advance(kDt);
  EXPECT_EQ(AllocationCount() - before, 0u);
}

}  // namespace
}  // namespace lf
