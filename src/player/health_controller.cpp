/*
 * Writes the player's health and armour into two HUD labels on request: nothing here polls, so
 * code that changes either number must call UpdateHealth afterwards.
 */
#include "player/health_controller.h"

#include <charconv>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/ui.h"
#include "player/player_controller.h"

namespace lf {

HealthController* HealthController::current = nullptr;

namespace {
UIText* LabelUnder(GameObject& root, std::string_view name) {
  GameObject* o = root.FindInChildren(name);
  return o ? o->Get<UIText>() : nullptr;
}

void Show(UIText* label, int value) {
  if (!label) return;
  // Sixteen characters hold any 32-bit int with its sign (11 at most), so the conversion cannot
  // run out of room.
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  label->SetText(std::string_view(digits, size_t(end - digits)));
}
}  // namespace

void HealthController::OnStart() {
  current = this;
  healthText = LabelUnder(gameObject(), "HealthText");
  armorText = LabelUnder(gameObject(), "ArmorText");
  // The shown values start at -1 and the player's health is never left below 0, so this first call
  // writes the numbers if the player exists.
  UpdateHealth();
}

void HealthController::OnDestroy() {
  if (current == this) current = nullptr;
}

void HealthController::UpdateHealth() {
  PlayerController* p = PlayerController::current;
  if (!p) return;
  // Only a changed number is written, so the HUD allocates nothing in play.
  if (p->health != shownHealth_) {
    shownHealth_ = p->health;
    Show(healthText.Get(), p->health);
  }
  if (p->armor != shownArmor_) {
    shownArmor_ = p->armor;
    Show(armorText.Get(), p->armor);
  }
}

}  // namespace lf
