#pragma once
// The HUD's health and armour numbers, kept by the player's vehicle.
#include "engine/component.h"
#include "engine/handle.h"

namespace lf {

class UIText;

class HealthController : public Component {
  LF_COMPONENT(HealthController)

 public:
  /// The HUD's one health display (set when it first runs).
  static HealthController* current;
  Ref<UIText> healthText;  ///< the child "HealthText"
  Ref<UIText> armorText;   ///< the child "ArmorText"

  /// Shows the player's health and armour as plain decimal integers.
  void UpdateHealth();

  void OnStart() override;
  void OnDestroy() override;

 private:
  int shownHealth_ = -1, shownArmor_ = -1;
};

}  // namespace lf
