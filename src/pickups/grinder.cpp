/*
 * Turns trigger reports into damage in steps. Entering objects are hit at once and queued, staying
 * ones are queued if not yet waiting, and OnUpdate drains the queue once the interval has passed.
 * A tick leaves its working list empty, so an object goes on being hit only while new reports
 * queue it again. The lists hold handles instead of pointers because an object may vanish between
 * report and tick. Entry of anything but a wall also starts the gore routine on both sides.
 */
#include "pickups/grinder.h"

#include <algorithm>

#include "core/messages.h"
#include "core/object_pool.h"
#include "core/types.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "pickups/body_object.h"

namespace lf {

namespace {
constexpr size_t kGrinderCapacity = 64;  // room for a crowd without growing in play
}

void GrinderController::OnCreate() {
  objectsInGrinder.reserve(kGrinderCapacity);
  objectsToAdd.reserve(kGrinderCapacity);
  objectsToRemove.reserve(kGrinderCapacity);
}

void GrinderController::OnStart() { DisableGrinder(); }

void GrinderController::EnableGrinder() {
  grinderActive = true;
  if (SpriteRenderer* s = sr.Get()) s->SetEnabled(true);
  if (AudioSource* a = aud.Get()) {
    a->SetEnabled(true);
    // Enabling a grinder that already runs must not restart its sound.
    if (!a->isPlaying()) a->Play();
  }
  if (ParticleSystem* p = leftSmoke.Get()) p->Play();
  if (ParticleSystem* p = rightSmoke.Get()) p->Play();
}

void GrinderController::DisableGrinder() {
  grinderActive = false;
  objectsInGrinder.clear();
  if (SpriteRenderer* s = sr.Get()) s->SetEnabled(false);
  if (AudioSource* a = aud.Get()) a->SetEnabled(false);
  if (ParticleSystem* p = leftSmoke.Get()) p->Stop();
  if (ParticleSystem* p = rightSmoke.Get()) p->Stop();
}

// Returns the object that takes the damage, or null when the grinder is off or no tag matches. The
// body's object is tried before the collider's own.
GameObject* GrinderController::Grindable(Collider& other) const {
  if (!grinderActive) return nullptr;
  GameObject* o = BodyObject(other);
  if (!o) return nullptr;
  if (o->CompareTag(tags::kEnemy) || o->CompareTag(tags::kTurret) || o->CompareTag(tags::kWall)) return o;
  // A wall tile or turret may carry its tag on the collider's object rather than the body's.
  GameObject& own = other.gameObject();
  if (own.CompareTag(tags::kEnemy) || own.CompareTag(tags::kTurret) || own.CompareTag(tags::kWall)) return &own;
  return nullptr;
}

void GrinderController::OnTriggerEnter(Collider& other) {
  GameObject* o = Grindable(other);
  if (!o) return;
  // Tag and handle are read before the damage is sent, so nothing below touches o after its
  // receiver has reacted.
  bool wall = o->CompareTag(tags::kWall);
  ObjectHandle h = o->handle();
  Send(o, msg::kTakeDamage, int32_t(1));
  objectsToAdd.push_back(h);
  if (!wall) {
    if (GrinderGutsController* g = leftGrinder.Get()) g->GrindAnEnemy();
    if (GrinderGutsController* g = rightGrinder.Get()) g->GrindAnEnemy();
  }
}

void GrinderController::OnTriggerStay(Collider& other) {
  GameObject* o = Grindable(other);
  if (!o) return;
  ObjectHandle h = o->handle();
  // Several stay reports between two ticks still queue the object once.
  if (std::find(objectsToAdd.begin(), objectsToAdd.end(), h) == objectsToAdd.end()) objectsToAdd.push_back(h);
}

void GrinderController::OnUpdate() {
  if (!grinderActive || !(Time::time() > timeOfLastDamage + timeBetweenDamage)) return;
  // Counts from now, not from the moment the tick was due: with frames of 0.02 s, ticks come every
  // 0.06 s, and a frame of 0.2 s still gives one tick.
  timeOfLastDamage = Time::time();
  objectsInGrinder.insert(objectsInGrinder.end(), objectsToAdd.begin(), objectsToAdd.end());
  objectsToAdd.clear();
  for (ObjectHandle h : objectsInGrinder) {
    if (GameObject* o = h.Get()) Send(o, msg::kTakeDamage, int32_t(1));
    objectsToRemove.push_back(h);
  }
  // Erases one match per entry, so a handle listed twice is also removed twice and the list ends
  // empty.
  for (ObjectHandle h : objectsToRemove) {
    auto it = std::find(objectsInGrinder.begin(), objectsInGrinder.end(), h);
    if (it != objectsInGrinder.end()) objectsInGrinder.erase(it);
  }
  objectsToRemove.clear();
}

void GrinderGutsController::GrindAnEnemy() { StartRoutine("GrindEffects", GrindEffects()); }

Routine GrinderGutsController::GrindEffects() {
  if (ParticleSystem* p = gutsParticles.Get()) p->Play();
  const float s = Time::time();
  static constexpr float kOffsets[3] = {0.1f, 0.3f, 0.5f};
  bool done[3] = {false, false, false};
  // Runs for one second. A slow frame can pass two offsets together, and then both splatters
  // appear in that frame; done keeps each from repeating. The position is read per splatter, so a
  // moving vehicle leaves them along its path.
  while (!(Time::time() >= s + 1)) {
    for (int i = 0; i < 3; i++) {
      if (Time::time() > s + kOffsets[i] && !done[i]) {
        done[i] = true;
        if (ObjectPool::current)
          if (GameObject* splat = ObjectPool::current->Instantiate("SplatterWithoutParticles"))
            splat->SetPosition(gameObject().position2());
      }
    }
    co_await NextFrame();
  }
}

}  // namespace lf
