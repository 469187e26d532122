#include "enemies/turrets.h"

#include <cmath>

#include "core/enemy_record.h"
#include "core/damage.h"
#include "core/kill_reward.h"
#include "core/messages.h"
#include "core/object_pool.h"
#include "core/sound_pool.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/render/particles.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "player/player_controller.h"

namespace lf {

namespace {

// A placed turret's end: its record's reward, then gone for good. Every hit counts alike:
// the removal amount too.
void TurretDies(Component& turret) {
  PayKill(EnemyRecordOf(turret).Reward(), turret.gameObject().position(), true);
  turret.gameObject().Destroy();
}

float Wrap360(float v) { return Clamp(v - std::floor(v / 360.0f) * 360.0f, 0.0f, 360.0f); }
bool Up(float v) { return v > 180.0f; }
float Fold(float v) { return Up(v) ? v - 180.0f : v; }

}  // namespace

// ---- DemonTurretController ----------------------------------------------------------------

void DemonTurretController::OnStart() {
  if (GameObject* fp = gameObject().FindChild("FirePoint")) firePoint = fp->handle();
  if (GameObject* flash = gameObject().FindChild("MuzzleFlash")) {
    muzzleFlash = flash->handle();
    flash->SetActive(false);
  }
}

void DemonTurretController::Go() {
  timeOfLastShot = Time::time() + Random::Game().Range(0.0f, timeBetweenShots);
  // A pool's new copy hears "Go" before its first run, which switches the flash off itself.
  if (GameObject* flash = muzzleFlash.Get()) flash->SetActive(false);
}

void DemonTurretController::OnUpdate() {
  if (PlayerController* player = PlayerController::current)
    playerDirection = player->gameObject().position2() - gameObject().position2();
  rotationAngle = Atan2(playerDirection.y, playerDirection.x) * kRadToDeg + 90.0f;
  gameObject().SetRotation(rotationAngle);

  const float now = Time::time();
  if (!(now > timeOfLastShot + timeBetweenShots)) return;
  timeOfLastShot = now;
  if (GameObject* flash = muzzleFlash.Get()) flash->SetActive(true);
  if (SoundPool* sounds = SoundPool::current) sounds->Instantiate("TurretShoot", gameObject().position());
  GameObject* bullet = ObjectPool::current ? ObjectPool::current->Instantiate("EnemyBullet") : nullptr;
  if (!bullet) return;
  GameObject* fp = firePoint.Get();
  bullet->SetPosition(fp ? fp->position() : gameObject().position());
  bullet->SetRotation(gameObject().rotation());
  Send(bullet, msg::kEnableBullet, {}, Receiver::Required);
}

void DemonTurretController::TakeDamage(int) { TurretDies(*this); }

// ---- FlameSpinnerController ---------------------------------------------------------------

void FlameSpinnerController::OnStart() { gameObject().Rotate(Random::Game().Range(0.0f, 360.0f)); }

void FlameSpinnerController::OnUpdate() { gameObject().Rotate(rotationSpeed * Time::deltaTime()); }

void FlameSpinnerController::TakeDamage(int) { TurretDies(*this); }

// ---- FlameTurret --------------------------------------------------------------------------

ParticleSystem* FlameTurret::System() const { return gameObject().Get<ParticleSystem>(); }

void FlameTurret::OnStart() {
  if (!startFiringImmediately)
    if (ParticleSystem* ps = System()) ps->Stop();
}

void FlameTurret::StartFiring() {
  if (ParticleSystem* ps = System()) ps->Play();
}

void FlameTurret::StopFiring() {
  if (ParticleSystem* ps = System()) ps->Stop();
}

// No tag test: whatever the flames can reach (the physics layers decide) and answers
// "TakeDamage" burns, once per particle that touches it.
void FlameTurret::OnParticleCollision(GameObject& other) { SendDamage(&other, kDamage, sources::kFlame); }

// ---- RotateTowardsPlayer ------------------------------------------------------------------

float RotateTowardsPlayer::ClampAngle(float myAngle, float min, float max, float parentRotation) {
  float angle = Wrap360(myAngle);
  const float p = Wrap360(parentRotation);
  const float lo = Wrap360(p + min), hi = Wrap360(p + max);
  // Each limit is met from its own half of the circle: an angle on the same side as the
  // limit compares directly, one on the other side compares folded onto it.
  const bool passesLo = Up(angle) == Up(lo) ? Fold(angle) > Fold(lo) : Fold(angle) < Fold(lo);
  if (!passesLo) angle = lo;
  const bool passesHi = Up(angle) == Up(hi) ? Fold(angle) < Fold(hi) : Fold(angle) > Fold(hi);
  return passesHi ? angle : hi;
}

float RotateTowardsPlayer::BlendRotation(float from, float to, float t) {
  t = Clamp01(t);
  // Rotations about the depth axis as unit quaternions (cos, sin of the half angle).
  const float ha = from * kDegToRad * 0.5f, hb = to * kDegToRad * 0.5f;
  float ac = Cos(ha), as = Sin(ha), bc = Cos(hb), bs = Sin(hb);
  if (ac * bc + as * bs < 0) {  // the same rotation, the short way round
    bc = -bc;
    bs = -bs;
  }
  const float c = ac + (bc - ac) * t, s = as + (bs - as) * t;
  return 2.0f * Atan2(s, c) * kRadToDeg;
}

float RotateTowardsPlayer::ClampAngle(float myAngle, float min, float max) const {
  const GameObject* parent = gameObject().parent();
  return ClampAngle(myAngle, min, max, parent ? parent->rotation() : 0.0f);
}

void RotateTowardsPlayer::OnUpdate() {
  if (PlayerController* player = PlayerController::current)
    targetDirection = player->gameObject().position2() - gameObject().position2();
  const float desired = offsetRotation + (Atan2(targetDirection.y, targetDirection.x) * kRadToDeg + 90.0f);
  const float target = ClampAngle(desired, minDegrees, maxDegrees);
  gameObject().SetRotation(BlendRotation(gameObject().rotation(), target, Time::deltaTime()));
}

}  // namespace lf
