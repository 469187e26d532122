#pragma once
// The arena's fixed shooters and the pieces other enemies borrow from them:
//   DemonTurretController  faces the player exactly every frame, one bullet every 3 s
//   FlameSpinnerController a base that turns steadily, carrying whatever sits on it
//   FlameTurret            a flame emitter whose particles burn what they touch, for 5;
//                          "StartFiring"/"StopFiring" switch it (the snake's segments do)
//   RotateTowardsPlayer    turns its object smoothly at the player within an arc given
//                          relative to its parent's rotation
// Turrets die from any hit, 9999 included, for a multiplier step and 500 points, and
// leave the arena for good (they are placed, not pooled).
#include <cstdint>

#include "engine/component.h"
#include "core/messages.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace lf {

class ParticleSystem;

class DemonTurretController : public Component {
  LF_COMPONENT(DemonTurretController)

 public:
  static void RegisterMessages(MessageTable<DemonTurretController>& m) {
    m.On(msg::kGo, &DemonTurretController::Go);
    m.On(msg::kTakeDamage, &DemonTurretController::TakeDamage);
  }

  Vec2 playerDirection;     ///< from the turret to the player, this frame
  float rotationAngle = 0;  ///< degrees
  float timeBetweenShots = 3;
  float timeOfLastShot = 0;  ///< may lie in the future after "Go"
  ObjectHandle firePoint;    ///< the child "FirePoint"
  ObjectHandle muzzleFlash;  ///< the child "MuzzleFlash"

  /// Released by a spawner: the first shot 3 to 6 s from now.
  void Go();
  void TakeDamage(int amount);

  void OnStart() override;
  void OnUpdate() override;
};

class FlameSpinnerController : public Component {
  LF_COMPONENT(FlameSpinnerController)

 public:
  static void RegisterMessages(MessageTable<FlameSpinnerController>& m) {
    m.On(msg::kTakeDamage, &FlameSpinnerController::TakeDamage);
  }

  float rotationSpeed = 5;  ///< degrees per second, counter-clockwise

  void TakeDamage(int amount);

  void OnStart() override;
  void OnUpdate() override;
};

class FlameTurret : public Component {
  LF_COMPONENT(FlameTurret)

 public:
  static void RegisterMessages(MessageTable<FlameTurret>& m) {
    m.On(msg::kStartFiring, &FlameTurret::StartFiring);
    m.On(msg::kStopFiring, &FlameTurret::StopFiring);
  }

  bool startFiringImmediately = true;

  static constexpr int kDamage = 5;

  void StartFiring();
  void StopFiring();

  void OnStart() override;
  void OnParticleCollision(GameObject& other) override;

 private:
  ParticleSystem* System() const;
};

class RotateTowardsPlayer : public Component {
  LF_COMPONENT(RotateTowardsPlayer)

 public:
  float minDegrees = 0;  ///< lower end of the arc, relative to the parent's rotation
  float maxDegrees = 0;  ///< upper end of the arc, relative to the parent's rotation
  float offsetRotation = 0;
  Vec2 targetDirection;

  /// `myAngle` held within [parent + min, parent + max] on the circle, as 0..360 degrees
  /// (an angle outside the arc goes to the limit its half of the circle meets first).
  /// `parentRotation` is the parent's rotation in degrees (any turn).
  static float ClampAngle(float myAngle, float min, float max, float parentRotation);
  /// The normalised blend of two rotations (degrees) at `t` (0..1), the short way round.
  static float BlendRotation(float from, float to, float t);

  void OnUpdate() override;

 private:
  float ClampAngle(float myAngle, float min, float max) const;
};

}  // namespace lf
