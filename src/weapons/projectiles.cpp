#include "weapons/projectiles.h"

#include "core/camera_shake.h"
#include "core/messages.h"
#include "core/object_pool.h"
#include "core/sound_pool.h"
#include "core/types.h"
#include "engine/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "weapons/laser.h"

namespace lf {

namespace {
const Tag kPlayerTag(tags::kPlayer);
const Tag kTowerTag(tags::kTower);
const Tag kWallTag(tags::kWall);

void HitEffect(const char* effect, const char* sound, Vec3 at) {
  if (ObjectPool* pool = ObjectPool::current)
    if (GameObject* fx = pool->Instantiate(effect)) fx->SetPosition(at);
  if (SoundPool* sounds = SoundPool::current) sounds->Instantiate(sound, at);
}
}  // namespace

void LaunchAlongFacing(GameObject& object, Rigidbody* rb, float speed) {
  if (rb) rb->SetVelocity(object.down() * speed);
}

bool SparedByPlayerShots(const GameObject& o) { return o.CompareTag(kPlayerTag) || o.CompareTag(kTowerTag); }

// ---- BulletController -------------------------------------------------------------------

void BulletController::EnableBullet() {
  currentLifeTime = lifeTime;
  LaunchAlongFacing(gameObject(), rb.Get(), moveSpeed);
}

void BulletController::OnStart() { EnableBullet(); }

void BulletController::OnUpdate() {
  // Whatever the contacts did to it, the bullet keeps its speed along its facing.
  LaunchAlongFacing(gameObject(), rb.Get(), moveSpeed);
  currentLifeTime -= Time::deltaTime();
  if (currentLifeTime < 0 && useLifeTime) gameObject().SetActive(false);
}

void BulletController::OnCollisionEnter(const Collision& c) {
  if (c.other && !SparedByPlayerShots(*c.other)) Send(c.other, msg::kTakeDamage, 1);
  HitEffect("ShotHit", "Impact", gameObject().position());
  gameObject().SetActive(false);
}

// ---- PenetratorBullet -------------------------------------------------------------------

namespace {
// One scratch list for every blast (rockets explode one at a time), made roomy when the
// program starts rather than at the first blast.
ColliderList MakeBlastList() {
  ColliderList v;
  v.reserve(256);
  return v;
}
ColliderList g_blastList = MakeBlastList();
}  // namespace

void PenetratorBullet::OnCreate() { objectsDamaged.reserve(16); }

void PenetratorBullet::EnableBullet() {
  // Every flight starts with a clean list, however the last one ended (a splitter may
  // have switched the shot off before its own report of the splitter arrived).
  objectsDamaged.clear();
  LaunchAlongFacing(gameObject(), rb.Get(), moveSpeed);
}

void PenetratorBullet::OnStart() { LaunchAlongFacing(gameObject(), rb.Get(), moveSpeed); }

void PenetratorBullet::OnTriggerEnter(Collider& other) {
  GameObject& hit = other.bodyObject();
  bool seen = false;
  for (ObjectHandle h : objectsDamaged)
    if (h == hit.handle()) seen = true;
  if (!seen) {
    if (!SparedByPlayerShots(hit)) Send(&hit, msg::kTakeDamage, damage);
    objectsDamaged.push_back(hit.handle());
  }
  if (hit.CompareTag(kWallTag)) {
    objectsDamaged.clear();
    HitEffect("ShotHit", "Impact", gameObject().position());
    gameObject().SetActive(false);
  } else if (hit.CompareTag(kTowerTag)) {
    objectsDamaged.clear();
    // Both sides hear of the meeting; whichever hears first, the splitter splits the
    // shot. The split switches this shot off itself, and it may come straight back as
    // one of the copies, so it must not be switched off here again.
    SplitShots* splitter = hit.Get<SplitShots>();
    if (splitter && gameObject().CompareTag(Tag(tags::kPlayerBullet))) {
      splitter->Split(gameObject());
      return;
    }
    gameObject().SetActive(false);
  }
}

// ---- Rocket -----------------------------------------------------------------------------

void Rocket::EnableBullet() { LaunchAlongFacing(gameObject(), rb.Get(), moveSpeed); }

void Rocket::OnStart() { EnableBullet(); }

void Rocket::OnCollisionEnter(const Collision& c) {
  if (c.other && c.other->CompareTag(kTowerTag)) return;
  Vec3 at = gameObject().position();
  if (SoundPool* sounds = SoundPool::current) sounds->Instantiate("Explosion", at);
  ShakeCamera(shake::kStandard);
  if (ObjectPool* pool = ObjectPool::current)
    if (GameObject* boom = pool->Instantiate("RocketBoom")) boom->SetPosition(at);

  ColliderList& inBlast = g_blastList;
  if (PhysicsWorld* world = PhysicsWorld::current()) {
    world->OverlapCircle(at.xy(), explosionRadius, inBlast, kDefaultQueryMask);
    for (Collider* col : inBlast) {
      GameObject& victim = col->bodyObject();
      if (!SparedByPlayerShots(victim)) Send(&victim, msg::kTakeDamage, damage);
    }
  }
  gameObject().SetActive(false);
}

}  // namespace lf
