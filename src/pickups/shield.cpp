/*
 * Runs the shield as a two-state object whose state is its sprite's enabled flag. RaiseShield
 * stamps the start time and switches the sprite on; while it is on, OnUpdate moves the shield to
 * the turret, checks the time and then clears enemy shots, and Lower switches it off again.
 */
#include "pickups/shield.h"

#include "core/sound_pool.h"
#include "core/types.h"
#include "engine/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"

namespace lf {

// ---- Shield ---------------------------------------------------------------------------

ShieldController* ShieldController::current = nullptr;

void ShieldController::OnCreate() {
  current = this;
  blocked_.reserve(16);
  if (GameObject* t = gameObject().scene().Find("PlayerTurret")) playerTurret = t->handle();
  // Down until a shield pickup raises it.
  if (SpriteRenderer* s = gameObject().Get<SpriteRenderer>()) s->SetEnabled(false);
}

void ShieldController::OnDestroy() {
  if (current == this) current = nullptr;
}

void ShieldController::SetStartTime() { startTime = Time::time(); }

bool ShieldController::raised() const {
  const SpriteRenderer* s = gameObject().Get<SpriteRenderer>();
  return s && s->enabled();
}

void ShieldController::Follow() {
  if (GameObject* t = playerTurret.Get()) {
    gameObject().SetRotation(t->rotation());
    gameObject().SetPosition(t->position2());
  }
}

void ShieldController::RaiseShield() {
  SetStartTime();
  // Looked up again in case the turret was not in the scene when OnCreate ran, or has gone since.
  if (!playerTurret.Valid())
    if (GameObject* t = gameObject().scene().Find("PlayerTurret")) playerTurret = t->handle();
  // A pickup taken while the shield is up restarts the 10 s without a second powerup_on, so each
  // one is matched by a single powerup_off in Lower.
  if (!raised()) Trace::Event("powerup_on", {{"type", "Shield"}});
  if (SpriteRenderer* s = gameObject().Get<SpriteRenderer>()) s->SetEnabled(true);
  // OnUpdate does not move a lowered shield, so without this it would appear where it last went
  // down.
  Follow();
}

void ShieldController::Lower() {
  if (raised()) Trace::Event("powerup_off", {{"type", "Shield"}});
  if (SpriteRenderer* s = gameObject().Get<SpriteRenderer>()) s->SetEnabled(false);
}

void ShieldController::OnUpdate() {
  if (!raised()) return;
  Follow();
  if (Time::time() > startTime + timeToLive) {
    Lower();
    return;
  }
  // Enemy shots that reached the bubble end there. A query rather than a trigger, so the
  // shield works whatever kind of collider a shot carries.
  PhysicsWorld* world = PhysicsWorld::current();
  if (!world) return;
  world->OverlapCircle(gameObject().position2(), radius, blocked_, PhysicsLayers::Mask({layers::kEnemyShot}));
  for (Collider* c : blocked_) {
    GameObject& shot = c->bodyObject();
    // A shot with several colliders can be listed more than once; the first entry deactivates it
    // and the rest are skipped, giving one hit effect.
    if (!shot.activeInHierarchy()) continue;
    shot.SetActive(false);  // pooled shots go back to their pool
    if (SoundPool::current) SoundPool::current->Instantiate("ShieldHit", shot.position());
  }
}

}  // namespace lf
