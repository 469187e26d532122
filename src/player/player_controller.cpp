/*
 * Drives the vehicle from the sticks and keeps its health, armour and power-ups. In each unpaused
 * frame ReadInput samples the sticks and gives the turret its shooting order, then HandleInput
 * turns the same samples into headings and velocity. Damage and power-ups arrive as messages
 * instead: TakeDamage may end in Die, whose isDead flag stops all input handling, while
 * EnablePowerUp hands timed pickups to the HUD hub, whose bar later sends DisablePowerUp back.
 */
#include "core/run_facts.h"
#include "player/player_controller.h"

#include "core/messages.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/animation.h"
#include "engine/render/particles.h"
#include "engine/scene.h"
#include "menus/pause_menu.h"

#include "core/damage.h"
#include "core/sound_pool.h"
#include "effects/flash_for_damage.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "pickups/grinder.h"
#include "pickups/pickup.h"
#include "pickups/power_ups.h"
#include "player/health_controller.h"
#include "score/game_over_controller.h"
#include "score/score_controller.h"
#include "weapons/gun_controller.h"

namespace lf {

PlayerController* PlayerController::current = nullptr;

void PlayerController::RegisterMessages(MessageTable<PlayerController>& m) {
  m.On(msg::kTakeDamage, &PlayerController::TakeDamage);
  m.On(msg::kEnablePowerUp, &PlayerController::EnablePowerUp);
  m.On(msg::kDisablePowerUp, &PlayerController::DisablePowerUp);
}

void PlayerController::OnCreate() { current = this; }

void PlayerController::OnDestroy() {
  if (current == this) current = nullptr;
}

void PlayerController::OnStart() {
  if (Input* in = Input::current()) player = &in->GetPlayer(playerID);
  StartRoutine("LowHealthWatcher", LowHealthWatcher());
}

void PlayerController::OnUpdate() {
  // Returns before the Pause button is read, so a dead player cannot open the pause menu either.
  if (isDead) return;
  PauseMenuController* pause = PauseMenuController::current;
  bool paused = pause && pause->isPaused;
  if (!paused) {
    ReadInput();
    HandleInput();
  }
  // Read while paused too, because the same button has to end the pause.
  if (player && player->GetButtonDown("Pause") && pause) {
    if (pause->isPaused) pause->UnpauseGame();
    else pause->PauseGame();
  }
}

void PlayerController::ReadInput() {
  // The mouse aims from where the vehicle is; a held Fire with nothing else aiming keeps
  // the turret's heading.
  GameObject* turret = playerTurret.Get();
  if (Input* in = Input::current()) in->SetAimOrigin(gameObject().position2(), turret ? turret->down() : Vec2());
  if (player) {
    leftStick = player->GetAxis2D("LeftStickHorizontal", "LeftStickVertical");
    rightStick = player->GetAxis2D("RightStickHorizontal", "RightStickVertical");
  } else {
    leftStick = rightStick = Vec2();
  }
  // Sent every unpaused frame, not just when the stick crosses the dead zone, so the turret's
  // handlers have to accept repeats.
  Send(turret, rightStick.Length() > kStickDeadZone ? msg::kStartShooting : msg::kStopShooting, {}, Receiver::Required);
}

void PlayerController::HandleInput() {
  float left = leftStick.Length();
  // Inside the dead zone the last angle is kept, so a released stick does not snap the vehicle or
  // turret to a default heading.
  if (left > kStickDeadZone) leftStickAngle = HeadingOf(leftStick);
  if (rightStick.Length() > kStickDeadZone) rightStickAngle = HeadingOf(rightStick);

  GameObject* body = playerBody.Get();
  if (body) body->SetRotation(leftStickAngle);
  if (GameObject* turret = playerTurret.Get()) turret->SetRotation(rightStickAngle);

  Animator* a = anim.Get();
  Rigidbody* r = rb.Get();
  ParticleSystem* dust = dustParticles.Get();
  if (left > kDriveThreshold) {
    if (a) a->SetFloat("Speed", left);
    // Read after the body was turned above, so the vehicle drives towards this frame's heading;
    // with no body it stands still.
    Vec2 facing = body ? body->down() : Vec2();
    // The stick's length scales the speed up to 1: 0.6 gives 60 %, and a diagonal of length 1.41
    // gives no more than full speed.
    if (r) r->SetVelocity(facing * (left < 1 ? left : 1.0f) * speedMultiplier);
    if (dust && !dust->isPlaying()) dust->Play(false);
  } else {
    if (a) a->SetFloat("Speed", 0);
    if (r) r->SetVelocity(Vec2());
    if (dust) dust->Stop(false);
  }
}

// ---- Health, damage and death --------------------------------------------------------

void PlayerController::Vibrate(int motor, float level, float seconds) {
  if (player) player->SetVibration(motor, level, seconds);
}

void PlayerController::PlaySound(std::string_view name) {
  if (SoundPool* pool = SoundPool::current) pool->Instantiate(name, gameObject().position());
}

void PlayerController::RefreshHud() {
  if (HealthController* hud = HealthController::current) hud->UpdateHealth();
}

void PlayerController::TakeDamage(int amount) {
  GrinderController* g = grinder.Get();
  // A running grinder swallows the hit entirely, with no sound, flash or trace; kRemovalAmount
  // still gets through.
  if (amount != kRemovalAmount && g && g->grinderActive) return;
  lastDamageSource = CurrentDamageSource();
  PlaySound("Hurt");
  int remaining = amount;
  // Armour takes the whole hit first and a negative result is the part it could not cover. With
  // armour 10, health 100 and a hit of 25, armour goes to -15, so remaining becomes 15, armour 0
  // and health 85. With armour 30 it drops to 5 and health is untouched.
  if (armor > 0) {
    armor -= amount;
    Vibrate(0, 0.5f, 0.2f);
    remaining = 0;
  }
  if (armor < 0) {
    remaining = -armor;
    armor = 0;
  }
  if (remaining > 0) {
    Vibrate(0, 1.0f, 0.2f);
    health -= remaining;
    // Only lost health costs the score multiplier; a hit that armour absorbs leaves it alone.
    if (ScoreController* score = ScoreController::current) score->ResetMultiplier();
  }
  if (health < 0) health = 0;
  RunFacts::Tell({RunFact::Kind::PlayerHurt, 0, false, lastDamageSource});
  Trace::Event("player_damage",
               {{"amount", amount}, {"armor", armor}, {"health", health}, {"source", lastDamageSource}});
  RefreshHud();
  FlashSprites sprites{playerBodySprite.Get(), playerTurretSprite.Get()};
  RestartFlashForDamage(*this, sprites);
  // The vehicle's object outlives its death, so damage can still arrive at health 0; isDead keeps
  // Die from running twice.
  if (health == 0 && !isDead) Die();
}

void PlayerController::AddHealth(int amount) {
  if (amount > 0) PlaySound("HealthPickup");
  // Capped at 100, while the trace reports the amount offered: 90 + 25 gives 100 and traces 25.
  health = health + amount > 100 ? 100 : health + amount;
  Trace::Event("player_heal", {{"kind", "health"}, {"amount", amount}, {"health", health}, {"armor", armor}});
  RefreshHud();
}

void PlayerController::AddArmor(int amount) {
  if (amount > 0) PlaySound("ArmorPickup");
  armor = armor + amount > 100 ? 100 : armor + amount;
  Trace::Event("player_heal", {{"kind", "armor"}, {"amount", amount}, {"health", health}, {"armor", armor}});
  RefreshHud();
}

void PlayerController::Die() {
  Vibrate(0, 1.0f, 2.0f);
  // The last order the turret gets from here: it goes out before the children are switched off,
  // and OnUpdate sends none once isDead is set.
  Send(playerTurret.Get(), msg::kStopShooting, {}, Receiver::Required);
  // TakeDamage has just started a flash for this same hit.
  StopFlashForDamage(*this);
  PlaySound("Death");
  Vec2 at = gameObject().position2();
  if (deathObject)
    if (GameObject* wreck = gameObject().scene().Instantiate(*deathObject)) {
      wreck->SetPosition(at);
      wreck->SetRotation(0);
    }
  isDead = true;
  RunFacts::Tell({RunFact::Kind::PlayerDeath, 0, false, lastDamageSource});
  Trace::Event("player_death", {{"x", at.x}, {"y", at.y}, {"source", lastDamageSource}});
  // Only the children are switched off; the root stays, so `current` remains set and running timer
  // bars can still deliver DisablePowerUp.
  for (size_t i = 0; i < gameObject().childCount(); i++)
    if (GameObject* child = gameObject().child(i)) child->SetActive(false);
  if (CircleCollider* c = gameObject().Get<CircleCollider>()) gameObject().Remove(*c);
  // The first child is laid out to be one that nothing refers to (see the vehicle's template).
  if (GameObject* first = gameObject().child(0)) first->Destroy();
  if (GameOverController* over = GameOverController::current) over->GameOver();
}

Routine PlayerController::LowHealthWatcher() {
  float timeOfLastBeep = 0;
  for (;;) {
    if (Time::time() > timeOfLastBeep + kTimeBetweenBeeps) {
      // Moves on whether or not a beep sounds, so after health drops the first beep can be up to
      // kTimeBetweenBeeps late.
      timeOfLastBeep = Time::time();
      // Armour counts towards the limit, and a dead player is silent.
      if (health + armor < kLowHealth && health > 0) PlaySound("LowHealth");
    }
    co_await NextFrame();
  }
}

// ---- Power-ups -----------------------------------------------------------------------

void PlayerController::EnablePowerUp(Pickup* pickup) {
  if (!pickup) return;
  GunController* guns = gunController.Get();
  GrinderController* g = grinder.Get();
  PowerUpTimerControllerHub* hub = powerUpController.Get();
  // Armour and health act at once and return; the cases that break last for a time and go on to
  // get a bar.
  switch (pickup->type) {
    case PickupType::ArmorSmall: AddArmor(10); return;
    case PickupType::ArmorMedium: AddArmor(25); return;
    case PickupType::ArmorLarge: AddArmor(50); return;
    case PickupType::HealthSmall: AddHealth(10); return;
    case PickupType::HealthMedium: AddHealth(25); return;
    case PickupType::HealthLarge: AddHealth(50); return;
    case PickupType::Grinder:
      if (g) g->EnableGrinder();
      break;
    case PickupType::Triforcater:
      if (guns) guns->GetTriShot();
      break;
    default:
      if (!GunOfPickup(pickup->type)) return;  // the shield raises itself; nothing else here
      if (guns) guns->NewGun(pickup->type);
      break;
  }
  // Comes after the effect, because AddPickup hides another weapon's bar without sending
  // DisablePowerUp and relies on NewGun having replaced that weapon.
  if (hub) hub->AddPickup(pickup);
}

// Undoes a timed effect when its bar runs out; `type` is a PickupType sent as an integer.
void PlayerController::DisablePowerUp(int type) {
  GunController* guns = gunController.Get();
  switch (PickupType(type)) {
    case PickupType::Grinder:
      if (GrinderController* g = grinder.Get()) g->DisableGrinder();
      break;
    case PickupType::Triforcater:
      if (guns) guns->LoseTriShot();
      break;
    default:
      // No type is passed on: AddPickup leaves one weapon bar running at most, so the one that
      // ends belongs to the weapon collected last.
      if (GunOfPickup(PickupType(type)) && guns) guns->GunExpire();
      break;
  }
}

}  // namespace lf
