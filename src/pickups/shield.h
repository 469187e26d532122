#pragma once
// The shield: once raised it follows the player's turret for 10 s and stops the enemy
// projectiles that reach it. It lives on an object that stays active in the scene; being
// shown is its sprite being drawn, so it can be raised at any time.
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/physics/physics_world.h"

namespace lf {

class ShieldController : public Component {
  LF_COMPONENT(ShieldController)

 public:
  static ShieldController* current;
  float timeToLive = 10;
  float startTime = 0;
  ObjectHandle playerTurret;  ///< the "PlayerTurret" object, found when the shield is made
  float radius = 1.2f;        ///< world units: enemy shots inside end there

  /// Sets the start of the shield's 10 s.
  void SetStartTime();
  /// Shows the shield from now for `timeToLive` seconds (a collected "Shield" pickup).
  void RaiseShield();
  bool raised() const;

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void Lower();
  void Follow();
  ColliderList blocked_;
};

}  // namespace lf
