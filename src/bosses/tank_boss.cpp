#include "bosses/tank_boss.h"

#include <cmath>

#include "bosses/turn.h"
#include "core/enemy_record.h"
#include "core/camera_shake.h"
#include "core/damage.h"
#include "core/kill_reward.h"
#include "core/messages.h"
#include "core/object_pool.h"
#include "core/sound_pool.h"
#include "effects/flash_for_damage.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/render/animation.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "pickups/pickup_dropper.h"
#include "player/player_controller.h"

namespace lf {

namespace {

const MessageId kExplosionEffects{"ExplosionEffects"};

SpriteRenderer* SpriteAt(GameObject& root, std::initializer_list<const char*> path) {
  GameObject* o = &root;
  for (const char* name : path) {
    o = o->FindChild(name);
    if (!o) return nullptr;
  }
  return o->Get<SpriteRenderer>();
}

void ShotHitAt(Vec3 at) {
  if (ObjectPool* pool = ObjectPool::current)
    if (GameObject* fx = pool->Instantiate("ShotHit")) fx->SetPosition(at);
}

void ImpactAt(Vec3 at) {
  if (SoundPool* sounds = SoundPool::current) sounds->Instantiate("Impact", at);
}

// A random spot of the cosmetic stream: where a blast shows changes nothing in the game.
Vec2 Scatter(float spread) {
  Random& r = Random::Cosmetic();
  const float rx = r.Range(-spread, spread), ry = r.Range(-spread, spread);
  return Vec2(rx, ry);
}

}  // namespace

// ---- TankBossController -------------------------------------------------------------------

void TankBossController::OnStart() {
  GameObject& o = gameObject();
  rb = o.Get<Rigidbody>();
  sr = o.Get<SpriteRenderer>();
  bodysr = SpriteAt(o, {"Pivot", "Body"});
  headsr = SpriteAt(o, {"Pivot", "Head"});
  armsr = SpriteAt(o, {"Pivot", "Arm"});
  dragonsr = SpriteAt(o, {"Pivot", "DragonPivot", "Dargon"});
}

void TankBossController::OnUpdate() {
  if (PlayerController* player = PlayerController::current) {
    const Vec2 d = player->gameObject().position2() - gameObject().position2();
    targetDirection = d;
    const float wanted = Atan2(d.y, d.x) * kRadToDeg + 90.0f;
    // The frame's duration as the fraction: a slow turn, about a sixtieth of what is left
    // per frame at 60 frames per second, and none while paused.
    gameObject().SetRotation(SlerpAngle(gameObject().rotation(), wanted, Time::deltaTime()));
  }
  if (Rigidbody* body = rb.Get()) body->SetVelocity(gameObject().down() * speed);
}

void TankBossController::OnTriggerEnter(Collider& other) {
  // Reports reach the tank both for bodies entering its trigger and for areas its solid
  // hull enters. Only a solid collider can be the former: a solid against the solid hull
  // is a contact, not a trigger report. Areas (pits, plates, pickups, the grinder's
  // ring) are the latter and are left alone.
  if (other.isTrigger) return;
  SendDamage(&other.bodyObject(), kRemovalAmount, EnemyRecordOf(*this).Source());
}

void TankBossController::TakeDamage(int amount) {
  if (amount == kRemovalAmount || isDead) return;
  health -= amount;
  const FlashSprites sprites{sr.Get(), bodysr.Get(), headsr.Get(), armsr.Get(), dragonsr.Get()};
  RestartFlashForDamage(*this, sprites);
  if (health > 0) return;

  isDead = true;
  const Vec3 at = gameObject().position();
  // The killing hit pays nothing itself: the explosions do.
  PayKill(EnemyRecordOf(*this).Reward(), at, true);
  if (SoundPool* sounds = SoundPool::current) sounds->Instantiate("BossDeath1", at);
  StopFlashForDamage(*this);
  for (int i = 0; i < sprites.count(); i++)
    if (SpriteRenderer* s = sprites.Get(i)) s->color = Color::White();
  StartRoutine(kExplosionEffects, ExplosionEffects());
}

Routine TankBossController::ExplosionEffects() {
  float t = Time::time();
  int n = kExplosions;
  while (n > 0) {
    if (Time::time() > t + kExplosionInterval) {
      n -= 1;
      PayPoints(kExplosionPoints);
      const Vec3 at = gameObject().position();
      ImpactAt(at);
      for (int k = 0; k < 2; k++) ShotHitAt(at + Vec3(Scatter(3).Normalized() * kExplosionRadius, 0));
      t = Time::time();
    }
    co_await NextFrame();
  }
  const Vec3 at = gameObject().position();
  for (int k = 0; k < kFinaleBlasts; k++) {
    ImpactAt(at);
    ShotHitAt(at + Vec3(Scatter(3), 0));
  }
  // The last blast reads as one: a big boom over the sparks.
  if (ObjectPool* pool = ObjectPool::current)
    for (Vec2 off : {Vec2(0, 0), Vec2(1.2f, 0.8f), Vec2(-1.1f, -0.9f)})
      if (GameObject* boom = pool->Instantiate("RocketBoom")) boom->SetPosition(at + Vec3(off, 0));
  if (SoundPool* sounds = SoundPool::current) sounds->Instantiate("Explosion", at);
  ShakeCamera(shake::kStandard);
  if (PickupDropper* dropper = PickupDropper::current) dropper->SpawnPickup(at);
  Trace::Event("boss_defeated", {{"kind", "TankBossController"}, {"x", at.x}, {"y", at.y}});
  gameObject().Destroy();
}

// ---- BossArmController --------------------------------------------------------------------

void BossArmController::OnStart() {
  GameObject& o = gameObject();
  anim = o.Get<Animator>();
  auto point = [&o](const char* name) {
    GameObject* p = o.FindChild(name);
    return p ? p->handle() : ObjectHandle{};
  };
  firePoint1 = point("FirePoint1");
  firePoint2 = point("FirePoint2");
  firePoint3 = point("FirePoint3");
  StartRoutine(msg::kShoot, Shoot());
}

Routine BossArmController::Shoot() {
  // From 0, so the first volley starts in the arm's first frame past 2 s of game time.
  float t = 0;
  for (;;) {
    if (Time::time() > t + kTimeBetweenVolleys) {
      if (Animator* a = anim.Get()) a->SetBool("IsShooting", true);
      t = Time::time();
    }
    co_await NextFrame();
  }
}

void BossArmController::FireBullet() {
  GameObject* first = firePoint1.Get();
  if (first)
    if (SoundPool* sounds = SoundPool::current) sounds->InstantiateWithoutPitch("BossTrident", first->position());
  ObjectPool* pool = ObjectPool::current;
  if (!pool || !bullet) return;
  for (ObjectHandle h : {firePoint1, firePoint2, firePoint3}) {
    GameObject* point = h.Get();
    if (!point) continue;
    // From the pool: a projectile only ever disables itself, so copies made outside it
    // would pile up for the rest of the game.
    GameObject* shot = pool->Instantiate(bullet->name);
    if (!shot) continue;
    shot->SetPosition(point->position());
    shot->SetRotation(point->rotation());
    Send(shot, msg::kEnableBullet, {}, Receiver::Required);
  }
}

void BossArmController::DoneShooting() {
  if (Animator* a = anim.Get()) a->SetBool("IsShooting", false);
}

}  // namespace lf
