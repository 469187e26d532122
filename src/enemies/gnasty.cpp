/*
 * Drives a boss that chases the player, spews swarms and dies in a timed series of bursts.
 * StartVomiting raises the animators' "Trigger" flags and restarts the spawn timer, SpawnGnats
 * releases the swarm itself, and DoneVomiting lowers the flags. The killing hit in TakeDamage pays
 * the kill and starts ExplosionEffects, which needs the object alive until it destroys it at the
 * end. A separate component turns the head within a limited angle of the body.
 */
#include "enemies/gnasty.h"

#include <cmath>

#include "core/enemy_record.h"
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
#include "engine/render/particles.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "pickups/pickup_dropper.h"
#include "player/player_controller.h"

namespace lf {

namespace {
constexpr MessageId kExplosionEffects{"ExplosionEffects"};
}  // namespace

void GnastyController::OnStart() { StartVomiting(); }

void GnastyController::OnUpdate() {
  if (PlayerController* player = PlayerController::current) {
    const Vec3 d = player->gameObject().position() - gameObject().position();
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The length includes depth, so a depth difference shortens the result: (3, 0, 4) gives (0.6,
    // 0) and 60% of moveSpeed. Coinciding positions give zero instead of a division by zero.
    // Without a player the last direction stands.
    directionToPlayer = length > 1e-12f ? Vec2(d.x / length, d.y / length) : Vec2();
  }
  if (Rigidbody* body = rb.Get()) body->SetVelocity(directionToPlayer * moveSpeed);
  LookAtPlayer();
  if (Time::time() > timeOfLastSpawn + timeBetweenSpawns) StartVomiting();
}

void GnastyController::LookAtPlayer() {
  if (Animator* eyes = eyesAnimator.Get()) {
    eyes->SetFloat("Horizontal", directionToPlayer.x);
    eyes->SetFloat("Vertical", directionToPlayer.y);
  }
}

void GnastyController::StartVomiting() {
  // Stamped at the start, so timeBetweenSpawns runs from one start to the next, however long the
  // animation takes.
  timeOfLastSpawn = Time::time();
  if (Animator* head = headAnimator.Get()) head->SetBool("Trigger", true);
  if (Animator* eyes = eyesAnimator.Get()) eyes->SetBool("Trigger", true);
}

void GnastyController::DoneVomiting() {
  if (Animator* head = headAnimator.Get()) head->SetBool("Trigger", false);
  if (Animator* eyes = eyesAnimator.Get()) eyes->SetBool("Trigger", false);
}

void GnastyController::SpawnGnats() {
  ObjectPool* pool = ObjectPool::current;
  GameObject* swarm = pool ? pool->Instantiate("Swarm") : nullptr;
  // Cleared when no swarm comes out, so the handle does not keep pointing at an earlier one.
  lastSpawn = swarm ? swarm->handle() : ObjectHandle{};
  if (!swarm) return;
  GameObject* mouth = spawnPoint.Get();
  swarm->SetPosition(mouth ? mouth->position() : gameObject().position());
  if (ParticleSystem* bile = mouth ? mouth->Get<ParticleSystem>() : nullptr) bile->Play();
  if (SoundPool::current) SoundPool::current->Instantiate("GnastyVomit", swarm->position());
  // Sent last, so the swarm is already at its release point when the message arrives.
  Send(swarm, msg::kGo);
}

void GnastyController::OnTriggerEnter(Collider& other) {
  // Reports reach this object for its contact area and for its solid body alike. A body
  // entering the area is what counts; the body's own brushes with other areas (a pit, a
  // hot plate, the grinder's teeth) are not something entering Gnasty.
  if (other.isTrigger) return;
  // What this amount means is up to the receiver: EnemyFodderController dies without reward,
  // BoidFlocking still pays, and this class ignores it.
  SendDamage(&other.gameObject(), kRemovalAmount, EnemyRecordOf(*this).Source());
}

void GnastyController::TakeDamage(int amount) {
  // The isDead test keeps hits during the bursts from paying the kill again or starting a second
  // ExplosionEffects.
  if (amount == kRemovalAmount || isDead) return;
  health -= amount;
  SpriteRenderer* head = headSR.Get();
  RestartFlashForDamage(*this, FlashSprites{head});
  if (health > 0) return;
  isDead = true;
  const Vec3 at = gameObject().position();
  PayKill(EnemyRecordOf(*this).Reward(), at, true);  // the bursts pay, as it goes up
  if (SoundPool::current) SoundPool::current->Instantiate("BossDeath2", at);
  // The flash restarted above must stop before the colour is reset, or its next step would tint
  // the head again.
  StopFlashForDamage(*this);
  if (head) head->color = Color::White();
  StartRoutine(kExplosionEffects, ExplosionEffects());
}

void GnastyController::Splat(Vec2 offset) {
  if (!ObjectPool::current) return;
  if (GameObject* splat = ObjectPool::current->Instantiate("Splatter"))
    splat->SetPosition(gameObject().position2() + offset);
}

Routine GnastyController::ExplosionEffects() {
  const float timeBetweenBursts = kTimeBetweenBursts;
  int burstsLeft = kBursts;
  float timeOfLastBurst = Time::time();
  for (;;) {
    // The timer starts at the death, so the first burst comes only after a full interval.
    if (Time::time() > timeOfLastBurst + timeBetweenBursts) {
      burstsLeft--;
      PayPoints(kBurstPoints);
      for (int i = 0; i < 2; i++) {
        // A point on the unit circle: each splat lies exactly 1 unit from the centre.
        const float a = Random::Game().Range(-1.0f, 1.0f);
        const float b = Random::Game().Range(-1.0f, 1.0f);
        Splat(Vec2(a, b).Normalized());
      }
      // Restarted from the current time, so a slow frame delays the later bursts rather than
      // bunching them.
      timeOfLastBurst = Time::time();
    }
    co_await NextFrame();
    if (burstsLeft <= 0) break;
  }
  for (int i = 0; i < kFinalSplats; i++) {
    // Not normalized, unlike the bursts: these splats scatter over a 1 by 1 square around the
    // centre.
    const float a = Random::Game().Range(-0.5f, 0.5f);
    const float b = Random::Game().Range(-0.5f, 0.5f);
    Splat(Vec2(a, b));
  }
  // Read again because the boss may have moved since the killing hit.
  const Vec3 at = gameObject().position();
  if (PickupDropper* dropper = PickupDropper::current) dropper->SpawnPickup(at);
  Trace::Event("boss_defeated", {{"kind", "GnastyController"}, {"x", at.x}, {"y", at.y}});
  gameObject().Destroy();
}

float TurnHeadTowardsPlayer::Target(float bearing, float current, float maxAngle) {
  // Behind it the sides are a hair apart: hold still rather than snap from one to the other.
  if (std::fabs(bearing) > 180 - maxAngle) return current;
  return Clamp(bearing, -maxAngle, maxAngle);
}

void TurnHeadTowardsPlayer::OnUpdate() {
  PlayerController* player = PlayerController::current;
  GameObject* body = gameObject().parent();
  if (!player || !body) return;
  const Vec2 d = player->gameObject().position2() - gameObject().position2();
  if (d.SqrLength() < 1e-6f) return;
  float bearing = HeadingOf(d) - body->rotation();
  // Brings the difference into -180..180, so 350 becomes -10 and the head turns the short way.
  bearing = std::remainder(bearing, 360.0f);
  const float current = gameObject().localRotation();
  const float target = Target(bearing, current, maxAngle);
  const float step = turnRate * Time::deltaTime();
  // Limits the turn to turnRate degrees per second; a smaller remaining difference is taken whole,
  // so the head never overshoots.
  gameObject().SetLocalRotation(current + Clamp(target - current, -step, step));
}

}  // namespace lf
