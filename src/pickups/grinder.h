#pragma once
// The grinder: a timed attachment on the vehicle that wears down everything tagged
// "Enemy", "Turret" or "Wall" in its area, one point of damage on entry and one more
// every tick of 0.05 s while it stays. Grinding an enemy or turret throws gore from the
// two GrinderGutsController emitters on its sides. While it runs the player ignores
// ordinary damage (the vehicle reads `grinderActive`).
#include <vector>

#include "engine/recycling_allocator.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/routine.h"

namespace lf {

class SpriteRenderer;
class AudioSource;
class ParticleSystem;
class Collider;
class GrinderGutsController;

class GrinderController : public Component {
  LF_COMPONENT(GrinderController)

 public:
  RecycledVector<ObjectHandle> objectsInGrinder;  ///< hit in the current tick; empty between ticks
  RecycledVector<ObjectHandle> objectsToAdd;      ///< reported since the last tick
  RecycledVector<ObjectHandle> objectsToRemove;   ///< scratch list of the tick
  float timeBetweenDamage = 0.05f;
  float timeOfLastDamage = 0;
  Ref<GrinderGutsController> leftGrinder;
  Ref<GrinderGutsController> rightGrinder;
  Ref<SpriteRenderer> sr;
  Ref<AudioSource> aud;
  Ref<ParticleSystem> leftSmoke;
  Ref<ParticleSystem> rightSmoke;
  bool grinderActive = false;

  void EnableGrinder();
  void DisableGrinder();

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;

 private:
  GameObject* Grindable(Collider& other) const;
};

class GrinderGutsController : public Component {
  LF_COMPONENT(GrinderGutsController)

 public:
  /// The gore spray: a one-shot burst that ends by itself (not looping).
  Ref<ParticleSystem> gutsParticles;

  /// Throws gore and leaves three splatters, 0.1, 0.3 and 0.5 s from now. Several may run.
  void GrindAnEnemy();

 private:
  Routine GrindEffects();
};

}  // namespace lf
