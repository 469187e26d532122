/*
 * Sets pooled shots moving and ends them on contact: damage goes out first, then Burst shows the
 * glow and plays the sound at the shot's place, then the object is switched off. EnemyBullet sets
 * its velocity once per launch, while FireballBullet sets it again every frame and also counts
 * down its life.
 */
#include "enemies/enemy_bullet.h"

#include "core/damage.h"
#include "core/object_pool.h"
#include "core/sound_pool.h"
#include "core/types.h"
#include "engine/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace lf {

namespace {

const Tag kPlayerTag(tags::kPlayer);
const Tag kTowerTag(tags::kTower);

// Every enemy shot ends the same way: a hit glow and the impact sound where it was.
void Burst(Vec3 at) {
  if (ObjectPool* pool = ObjectPool::current)
    if (GameObject* fx = pool->Instantiate("ShotHit")) fx->SetPosition(at);
  if (SoundPool* sounds = SoundPool::current) sounds->Instantiate("Impact", at);
}

}  // namespace

// ---- EnemyBullet ------------------------------------------------------------------------

void EnemyBullet::EnableBullet() {
  if (Rigidbody* body = rb.Get()) body->SetVelocity(gameObject().down() * moveSpeed);
}

void EnemyBullet::OnStart() { EnableBullet(); }

void EnemyBullet::OnCollisionEnter(const Collision& c) {
  if (c.other) SendDamage(c.other, damage, sources::kEnemyBullet);
  Burst(gameObject().position());
  gameObject().SetActive(false);
}

// ---- FireballBullet ---------------------------------------------------------------------

Color FireballBullet::FadeColor(float lifeLeft) {
  // With 0.5 s left, c is 0.5 and s is 0.75 - 0.25 = 0.5, so each channel sits halfway between 1
  // and 0.3, at 0.65. The clamp keeps s at 1 above one second and at 0 once life is negative.
  const float c = Clamp01(lifeLeft);
  const float s = 3 * c * c - 2 * c * c * c;
  return Color::Lerp(Color::White(), kDimColor, 1 - s);
}

void FireballBullet::Launch() {
  currentLifeTime = lifeTime;
  startTime = Time::time();
  Fly();
}

void FireballBullet::Fly() {
  if (Rigidbody* body = rb.Get()) body->SetVelocity(gameObject().down() * moveSpeed);
}

void FireballBullet::EnableBullet() {
  // The previous flight may have ended partly or fully dimmed.
  if (SpriteRenderer* s = sr.Get()) s->color = Color::White();
  Launch();
}

// The first flight keeps the colour the template gives it; only a relaunch restores white.
void FireballBullet::OnStart() { Launch(); }

void FireballBullet::OnUpdate() {
  Fly();
  currentLifeTime -= Time::deltaTime();
  if (SpriteRenderer* s = sr.Get()) s->color = FadeColor(currentLifeTime);
  if (currentLifeTime < 0) gameObject().SetActive(false);
}

void FireballBullet::OnCollisionEnter(const Collision& c) {
  // The player and towers take no damage, yet touching them still bursts the fireball and ends its
  // flight.
  if (c.other && !c.other->CompareTag(kPlayerTag) && !c.other->CompareTag(kTowerTag))
    SendDamage(c.other, 1, sources::kFireball);
  Burst(gameObject().position());
  gameObject().SetActive(false);
}

}  // namespace lf
