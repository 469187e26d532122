#pragma once
// A pickup lying in the arena: it waits 30 s from its first frame, then blinks (hidden
// 0.25 s, shown 0.25 s) and vanishes at the end of the tenth hide, 30 + 9 x 0.5 + 0.25 s
// after it appeared. The vehicle collects it by driving over it, at any time, also while
// it is hidden. Pickups are not pooled: a collected or blinked-out one is removed.
#include "core/types.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/routine.h"

namespace lf {

class SpriteRenderer;
class Collider;

class Pickup : public Component {
  LF_COMPONENT(Pickup)

 public:
  /// How long the power-up lasts once collected (read by its timer bar), not the pickup's
  /// own lifetime.
  float timeToRemainActive = 12;
  float timeToLive = 30;
  float timeToShowDuringFlash = 0.5f;
  float timeToHideDuringFlash = 0.25f;
  int timesToFlash = 10;
  int timesFlashed = 0;
  float timeStarted = 0;
  bool flashStarted = false;
  float timeHolder = 0;
  Ref<SpriteRenderer> sprite;      ///< the picture; also the icon of the power-up's bar
  Ref<SpriteRenderer> dropShadow;  ///< blinks with `sprite`
  PickupType type = PickupType::ArmorSmall;
  bool isGun = false;  ///< a weapon: at most one weapon bar runs

  /// Unique per pickup in a run (given by the dropper), for the trace.
  int id = 0;
  static int NextId();
  /// Pickup ids count from 1 again (a new game).
  static void ResetIds();

  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  Routine FlashOff();
  Routine FlashOn();
  void SetColor(float r, float g, float b, float a);
  bool collected_ = false;
};

}  // namespace lf
