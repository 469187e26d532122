#include "player/player_controller.h"

#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/animation.h"
#include "engine/render/particles.h"
#include "engine/scene.h"
#include "menus/pause_menu.h"

namespace lf {

PlayerController* PlayerController::playerInstance = nullptr;

void PlayerController::OnCreate() { playerInstance = this; }

void PlayerController::OnDestroy() {
  if (playerInstance == this) playerInstance = nullptr;
}

void PlayerController::OnStart() {
  if (Input* in = Input::current()) player = &in->GetPlayer(playerID);
}

void PlayerController::OnUpdate() {
  if (isDead) return;
  PauseMenuController* pause = PauseMenuController::pauseMenu;
  bool paused = pause && pause->isPaused;
  if (!paused) {
    ReadInput();
    HandleInput();
  }
  if (player && player->GetButtonDown("Pause") && pause) {
    if (pause->isPaused)
      pause->UnpauseGame();
    else
      pause->PauseGame();
  }
}

void PlayerController::ReadInput() {
  // The mouse aims from where the vehicle is.
  if (Input* in = Input::current()) in->SetAimOrigin(gameObject().position2());
  if (player) {
    leftStick = player->GetAxis2D("LeftStickHorizontal", "LeftStickVertical");
    rightStick = player->GetAxis2D("RightStickHorizontal", "RightStickVertical");
  } else {
    leftStick = rightStick = Vec2();
  }
  GameObject* turret = playerTurret.Get();
  Send(turret, rightStick.Length() > kStickDeadZone ? "StartShooting" : "StopShooting", {}, Receiver::Required);
}

void PlayerController::HandleInput() {
  float left = leftStick.Length();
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
    Vec2 facing = body ? body->down() : Vec2();
    if (r) r->SetVelocity(facing * (left < 1 ? left : 1.0f) * speedMultiplier);
    if (dust && !dust->isPlaying()) dust->Play(false);
  } else {
    if (a) a->SetFloat("Speed", 0);
    if (r) r->SetVelocity(Vec2());
    if (dust) dust->Stop(false);
  }
}

}  // namespace lf
