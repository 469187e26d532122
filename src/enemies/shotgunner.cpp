/*
 * Runs a walking gunner whose shots are shared out between the frame update and its animator's
 * clips. OnUpdate opens a cycle by timer, raises `shooting` and sets "cock"; the clips then call
 * Cock() and Shoot() in that order, and Shoot() fires and lowers the flag. Until that last call
 * the body is held still. Go() clears the same state, so a reused object does not begin a life
 * halfway through a shot.
 */
#include "enemies/shotgunner.h"

#include <cmath>

#include "core/enemy_record.h"
#include "core/damage.h"
#include "core/kill_reward.h"
#include "core/messages.h"
#include "core/object_pool.h"
#include "core/sound_pool.h"
#include "core/types.h"
#include "effects/flash_for_damage.h"
#include "enemies/enemy_fodder.h"
#include "engine/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/render/animation.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "player/player_controller.h"

namespace lf {

namespace {
const Tag kTowerTag(tags::kTower);
}  // namespace

void DoomGuyController::OnStart() {
  // `health` is 0 until set, so an object that never hears "Go" gets its hit points here.
  health = startHealth;
  GameObject& self = gameObject();
  if (GameObject* fp = self.FindChild("FirePoint")) firePoint = fp->handle();
  anim = self.Get<Animator>();
  rb = self.Get<Rigidbody>();
  sr = self.Get<SpriteRenderer>();
  if (GameObject* flash = self.FindChild("MuzzleFlash")) {
    muzzleFlash = flash->handle();
    flash->SetActive(false);
  }
}

// A pool's new copy hears "Go" before its first run, so this fetches what it touches.
void DoomGuyController::Go() {
  // The random lead keeps a wave from firing in step: "Go" at 100 s with a draw of 2 stores 102,
  // and the first cycle opens just after 107.
  timeOfLastShot = Time::time() + Random::Game().Range(0.0f, timeBetweenShots);
  health = startHealth;
  sr = gameObject().Get<SpriteRenderer>();
  if (SpriteRenderer* s = sr.Get()) s->color = Color::White();
  anim = gameObject().Get<Animator>();
  shooting = false;
  if (Animator* a = anim.Get()) {
    a->SetBool("cock", false);
    a->SetBool("shoot", false);
  }
}

void DoomGuyController::PickDirection() {
  PlayerController* player = PlayerController::current;
  // Without a player the last heading stays, and the walk goes on along it.
  if (!player) return;
  targetDirection = EnemyFodderController::EightWay(player->gameObject().position2() - gameObject().position2());
  const float a = Atan2(targetDirection.y, targetDirection.x);
  // At rotation 0 the front points down: heading (0, -1) gives -90 + 90 = 0, heading (1, 0) gives
  // 90.
  gameObject().SetRotation(a * kRadToDeg + 90.0f);
}

void DoomGuyController::OnUpdate() {
  const float now = Time::time();
  if (now > timeOfLastShot + timeBetweenShots) {
    timeOfLastShot = now;
    shooting = true;
    if (Animator* a = anim.Get()) a->SetBool("cock", true);
    if (SoundPool* sounds = SoundPool::current) sounds->Instantiate("Reload", gameObject().position());
  }
  // Runs while standing too, so the gunner keeps turning and the bullets take the facing it has at
  // the bang.
  if (now > timeOfLastDecision + timeBetweenDecisions) {
    timeOfLastDecision = now;
    PickDirection();
  }
  // Normalized so that a diagonal (1, 1) is walked at the same speed as (1, 0).
  if (Rigidbody* body = rb.Get()) body->SetVelocity(shooting ? Vec2() : targetDirection.Normalized() * speedMultiplier);
}

void DoomGuyController::Cock() {
  if (Animator* a = anim.Get()) a->SetBool("shoot", true);
}

void DoomGuyController::Shoot() {
  if (Animator* a = anim.Get()) {
    a->SetBool("cock", false);
    a->SetBool("shoot", false);
  }
  if (GameObject* flash = muzzleFlash.Get()) flash->SetActive(true);
  const Vec3 at = gameObject().position();
  if (SoundPool* sounds = SoundPool::current) sounds->Instantiate("Shotgun", at);
  GameObject* fp = firePoint.Get();
  const Vec3 from = fp ? fp->position() : at;
  const float facing = gameObject().rotation();
  for (int i = 0; i < shotsToFire; i++) {
    GameObject* bullet = ObjectPool::current ? ObjectPool::current->Instantiate("EnemyBullet") : nullptr;
    // An empty pool only shortens the volley; the cycle still ends below.
    if (!bullet) break;
    bullet->SetPosition(from);
    bullet->SetRotation(facing);
    // Each bullet draws its own angle: facing 90 with spread 20 gives 70 to 110.
    bullet->Rotate(Random::Game().Range(-shotSpread, shotSpread));
    // Sent last, once the bullet has its place and heading.
    Send(bullet, msg::kEnableBullet, {}, Receiver::Required);
  }
  shooting = false;
}

void DoomGuyController::TakeDamage(int amount) {
  health -= amount;
  RestartFlashForDamage(*this, FlashSprites{sr.Get()});
  if (health > 0) return;
  PayKill(EnemyRecordOf(*this).Reward(), gameObject().position(), amount != kRemovalAmount);
  StopFlashForDamage(*this);
  gameObject().SetActive(false);
}

// Only the splitters take harm from bumping into it; the vehicle just pushes against it.
void DoomGuyController::OnCollisionEnter(const Collision& c) {
  if (c.other && c.other->CompareTag(kTowerTag))
    SendDamage(c.other, kContactDamage, EnemyRecordOf(*this).Source(), Receiver::Required);
}

}  // namespace lf
