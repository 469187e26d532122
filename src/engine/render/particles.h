#pragma once
// Particle emitters. A ParticleSystem is a component whose public fields describe the
// emitter (set them when the template is built, like a definition struct); the engine's
// ParticleSystems advances every live emitter once per logic frame by game time, after
// the animators, and delivers particle collisions right there.
//
// Particles are stored in a fixed-capacity array per emitter (maxParticles), made when
// the emitter first wakes up; playing, emitting and colliding allocate nothing.
// Jitter (lifetime, speed, size, direction, spin) is drawn from Random::Cosmetic() only,
// so an effect never changes what happens in the game.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/physics_layers.h"
#include "engine/recycling_allocator.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite_renderer.h"

namespace lf {

struct Sprite;

/// A number of particles emitted at once when the emitter's cycle passes `time` seconds.
struct ParticleBurst {
  float time = 0;
  int count = 1;
};

/// Where new particles start and which way they fly.
enum class EmitterShape : uint8_t {
  Point,   ///< at the emitter, in a random direction
  Circle,  ///< anywhere in a disc of `radius`, flying outwards from its centre
  Cone,    ///< within `radius` of the emitter, flying within `coneAngle` degrees of its downward axis
};

/// Whether live particles follow the emitter (Local) or stay where they were born (World).
enum class SimulationSpace : uint8_t { World, Local };

class ParticleSystem : public Component, public Drawable {
  LF_COMPONENT(ParticleSystem)

 public:
  // ---- Cycle ------------------------------------------------------------------------
  float duration = 1.0f;    ///< seconds of one emission cycle
  bool looping = true;      ///< start a new cycle at the end of each one
  bool playOnAwake = true;  ///< play (with a fresh cycle) every time the object is enabled

  // ---- New particles ----------------------------------------------------------------
  float startLifetimeMin = 1.0f, startLifetimeMax = 1.0f;  ///< seconds
  float startSpeedMin = 5.0f, startSpeedMax = 5.0f;        ///< world units per second
  float startSizeMin = 0.25f, startSizeMax = 0.25f;        ///< world units (sprite width)
  float endSizeScale = 1.0f;                               ///< size at the end of life, as a multiple of the start size
  float startRotationMin = 0, startRotationMax = 0;        ///< degrees, counter-clockwise
  float angularSpeedMin = 0, angularSpeedMax = 0;          ///< degrees per second
  Color startColor = Color::White();
  Color endColor = Color::White();  ///< colour at the end of life (linear blend over life)
  float drag = 0;                   ///< fraction of speed lost per second (0: none)
  SimulationSpace simulationSpace = SimulationSpace::World;

  // ---- Emission -----------------------------------------------------------------------
  float emissionRate = 10.0f;            ///< particles per second while emitting
  RecycledVector<ParticleBurst> bursts;  ///< set when the template is built; read-only in play
  EmitterShape shape = EmitterShape::Cone;
  float radius = 0;         ///< world units (Circle, Cone)
  float coneAngle = 25.0f;  ///< half-angle in degrees about the object's downward axis (Cone)
  int maxParticles = 100;   ///< capacity; read when the emitter wakes up (or on Play after a change)

  // ---- Drawing ------------------------------------------------------------------------
  const Sprite* sprite = nullptr;  ///< nothing is drawn without one
  int frame = 0;
  bool additive = false;
  int sortingLayer = 0;  ///< index into SortingLayers; see SetSortingLayer
  int16_t sortingOrder = 0;
  /// Puts the particles on the sorting layer of that name.
  void SetSortingLayer(std::string_view name);

  // ---- Collision ----------------------------------------------------------------------
  /// Particles test the colliders they touch; each touched object is reported to the
  /// components of the emitter's object (OnParticleCollision), at most once per particle.
  bool collidesWithWorld = false;
  uint32_t collisionMask = kDefaultQueryMask;  ///< physics layers the particles can touch
  float collisionRadius = 0.1f;                ///< world units
  bool killOnCollision = false;                ///< a particle dies at its first hit
  float bounce = 0;  ///< fraction of speed kept when a particle meets a solid collider (0: it stops)
  /// When false, particles pass through the colliders of the emitter's object and of its
  /// ancestors: a flame never burns what carries it.
  bool hitsOwnCarriers = false;

  // ---- Control ------------------------------------------------------------------------
  /// Starts emitting from the beginning of a cycle (does nothing to a system that is
  /// emitting already). With children, every emitter in the object's subtree plays too.
  void Play(bool withChildren = true);
  /// Stops emitting; live particles live out their lifetimes.
  void Stop(bool withChildren = true);
  /// Removes every live particle at once (emission goes on if it was on).
  void Clear(bool withChildren = true);
  /// Emits `count` particles now, whether playing or not.
  void Emit(int count);
  /// True while emitting or while any particle lives; with children, counting every
  /// emitter in the object's subtree.
  bool IsAlive(bool withChildren = true) const;
  /// From Play until Stop, or until a one-shot cycle ended and its last particle died.
  bool isPlaying() const { return playing_; }
  /// New particles are being made (a cycle is running).
  bool isEmitting() const { return emitting_; }
  /// Live particles right now.
  int particleCount() const { return count_; }
  /// Seconds into the current cycle.
  float cycleTime() const { return cycleTime_; }

  struct Particle {
    static constexpr int kMaxHits = 4;  // objects remembered per particle (oldest forgotten first)
    Vec2 position;                      // world units, or local to the emitter in Local space
    Vec2 velocity;
    float age = 0, lifetime = 1;
    float size = 0.25f;
    float rotation = 0, angularSpeed = 0;
    ObjectHandle hits[kMaxHits];
    uint8_t hitCount = 0;
  };
  /// The live particles (tests and tools).
  const Particle* particles() const { return particles_.data(); }

  void OnWarmUp() override { EnsureCapacity(); }
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void Collect(DrawList& out, float alpha) override;

 private:
  friend class ParticleSystems;
  /// One step of dt seconds of game time (called by ParticleSystems).
  void Step(float dt);
  void EnsureCapacity();
  void Spawn(int count);
  void Simulate(float dt);
  void Collide(float dt);
  void Report(GameObject& other);
  bool IsCarrier(const GameObject& o) const;
  template <class F>
  void ForEachChildSystem(F&& f) const;

  RecycledVector<Particle> particles_;  // from the recycling: the next copy of the effect takes it again
  DrawableRegistration drawing_;        // with the renderer while enabled
  int capacity_ = 0;
  int count_ = 0;
  float cycleTime_ = 0;
  float emitCarry_ = 0;  // fractional particles owed by the emission rate
  bool emitting_ = false;
  bool playing_ = false;
  bool cycleFresh_ = false;  // a burst at time 0 of this cycle is still owed
};

/// The engine's list of emitters (Engine::current()->particles()).
class ParticleSystems {
 public:
  ParticleSystems() { systems_.reserve(1024); }  // registering in play allocates nothing
  /// Advances every emitter that is enabled on an active object by dt seconds of game
  /// time and reports particle collisions. Nothing moves while dt is 0 (paused).
  void Advance(float dt);

  // Emitters add themselves when they wake up and leave when they leave the scene.
  void Register(ParticleSystem* p);
  void Unregister(ParticleSystem* p);
  size_t count() const { return systems_.size() - holes_; }

 private:
  std::vector<ParticleSystem*> systems_;
  size_t holes_ = 0;  // null entries left by emitters that left during Advance
  bool advancing_ = false;
};

}  // namespace lf
