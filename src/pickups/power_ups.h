#pragma once
// The HUD's power-up timer bars and the shield.
//
// PowerUpTimerControllerHub keeps one bar (PowerUpController) per kind of timed pickup
// ever collected, in order of creation; bars are hidden, never removed, and reused full.
// A bar empties over its pickup's duration and then switches the effect off through the
// player's DisablePowerUp. A weapon pickup hides every other weapon bar silently, so at
// most one weapon bar runs.

#include <vector>

#include "engine/recycling_allocator.h"
#include "core/types.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/scene.h"

namespace lf {

class Pickup;
class PowerUpController;
class UIImage;
class UIText;
class Collider;

class PowerUpTimerControllerHub : public Component {
  LF_COMPONENT(PowerUpTimerControllerHub)

 public:
  static PowerUpTimerControllerHub* current;
  const Template* powerUpTimer = nullptr;                 ///< one bar; carries a PowerUpController
  RecycledVector<Ref<PowerUpController>> currentPickups;  ///< every bar ever made
  float barSpacing = 30;                                  ///< canvas pixels between two shown bars, top to bottom

  /// Starts or restarts the bar for a collected timed pickup.
  void AddPickup(Pickup* newPickup);

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;
};

class PowerUpController : public Component {
  LF_COMPONENT(PowerUpController)

 public:
  PickupType type = PickupType::ArmorSmall;
  bool isGun = false;
  ObjectHandle barImage;  ///< the bar that shrinks (its horizontal scale is the time left)
  Ref<UIImage> icon;      ///< shows the pickup's picture
  Ref<UIText> label;      ///< and its name ("MACHINE GUN"), beside the bar
  float timeToLive = 10;
  float startTime = 0;
  float percentage = 0;

  void SetPickup(Pickup* newPickup);
  /// Ends the power-up (DisablePowerUp on the player) and hides the bar.
  void DisableThis();
  /// Hides the bar without ending anything (another weapon replaced this one).
  void DisableWithoutEffects();
  void SetStartTime();
  float GetPercentage() const;

  void OnUpdate() override;

 private:
  void Hide();
  void SetBarScale(float x);

 private:
  char labelText_[32] = {};
};

}  // namespace lf
