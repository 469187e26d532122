/*
 * Times the collected power-ups on the HUD. AddPickup finds or instantiates the bar for the
 * pickup's type and stamps its start time; the bar's own OnUpdate then shrinks the fill and, when
 * the time is used up, messages the vehicle to undo the effect. A bar's object being active is
 * what marks its power-up as running, so hiding a bar also stops its clock from ending anything.
 */
#include "pickups/power_ups.h"

#include <cctype>

#include "core/messages.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "engine/ui/ui.h"
#include "pickups/body_object.h"
#include "pickups/pickup.h"
#include "player/player_controller.h"

namespace lf {

// ---- Hub ----------------------------------------------------------------------------

PowerUpTimerControllerHub* PowerUpTimerControllerHub::current = nullptr;

void PowerUpTimerControllerHub::OnCreate() {
  current = this;
  currentPickups.reserve(kPickupTypeCount);
}

void PowerUpTimerControllerHub::OnDestroy() {
  // Cleared only if it still points here, so a newer hub that has already taken over stays
  // current.
  if (current == this) current = nullptr;
}

void PowerUpTimerControllerHub::AddPickup(Pickup* newPickup) {
  if (!newPickup) return;
  if (newPickup->isGun) {
    for (const Ref<PowerUpController>& bar : currentPickups) {
      PowerUpController* b = bar.Get();
      if (!b || !b->isGun) continue;
      // The replaced weapon ends here (NewGun already swapped it), not through DisablePowerUp.
      if (b->gameObject().activeSelf() && b->type != newPickup->type)
        Trace::Event("powerup_off", {{"type", PickupTypeName(b->type)}});
      // This hides the same weapon's bar too; the loop below shows it again, so taking one weapon
      // twice traces two powerup_on and no powerup_off between them.
      b->DisableWithoutEffects();
    }
  }
  Trace::Event("powerup_on", {{"type", PickupTypeName(newPickup->type)}});
  for (const Ref<PowerUpController>& bar : currentPickups) {
    PowerUpController* b = bar.Get();
    if (!b || b->type != newPickup->type) continue;
    // Restarts rather than extends: a 12 s bar with 5 s left goes back to 12, not 17.
    b->startTime = Time::time();
    b->gameObject().SetActive(true);
    return;
  }
  if (!powerUpTimer) return;
  GameObject* copy = gameObject().scene().Instantiate(*powerUpTimer, &gameObject());
  if (!copy) return;
  PowerUpController* b = copy->Get<PowerUpController>();
  if (!b) return;
  currentPickups.push_back(b);
  b->SetPickup(newPickup);
}

void PowerUpTimerControllerHub::OnUpdate() {
  // Shown bars stack downwards in the order they were first made, without gaps.
  int row = 0;
  for (const Ref<PowerUpController>& bar : currentPickups) {
    PowerUpController* b = bar.Get();
    // A hidden bar takes no row: with the second of three hidden, the others sit at 0 and 30.
    if (!b || !b->gameObject().activeSelf()) continue;
    if (UIRect* r = b->gameObject().Get<UIRect>()) r->position.y = float(row) * barSpacing;
    row++;
  }
}

// ---- One bar --------------------------------------------------------------------------

void PowerUpController::SetPickup(Pickup* newPickup) {
  // Everything needed is copied, because the pickup is destroyed as soon as it has been collected.
  type = newPickup->type;
  isGun = newPickup->isGun;
  timeToLive = newPickup->timeToRemainActive;
  if (UIImage* i = icon.Get())
    if (SpriteRenderer* s = newPickup->sprite.Get()) i->sprite = s->sprite;
  if (UIText* t = label.Get()) {
    // "RocketLauncher" -> "ROCKET LAUNCHER", in a buffer of the bar's own.
    size_t n = 0;
    for (char c : PickupTypeName(type)) {
      // Each letter may need two places, a space and itself, so a long name is cut at 30 or 31
      // characters and cannot overrun the buffer.
      if (n + 2 >= sizeof labelText_) break;
      if (n > 0 && std::isupper(static_cast<unsigned char>(c))) labelText_[n++] = ' ';
      labelText_[n++] = char(std::toupper(static_cast<unsigned char>(c)));
    }
    t->SetText(std::string_view(labelText_, n));
  }
  startTime = Time::time();
}

void PowerUpController::SetStartTime() { startTime = Time::time(); }

float PowerUpController::GetPercentage() const { return (Time::time() - startTime) / timeToLive; }

void PowerUpController::OnUpdate() {
  // Runs from 0 (full) to 1 (spent): 3 s into a 12 s power-up p is 0.25 and the bar is drawn at
  // 0.75.
  float p = (Time::time() - startTime) / timeToLive;
  percentage = p;
  if (p >= 1) {
    DisableThis();
    return;
  }
  SetBarScale(1 - p);
}

void PowerUpController::SetBarScale(float x) {
  GameObject* bar = barImage.Get();
  if (!bar) return;
  bar->SetLocalScale(Vec2(x, 1));
  // The canvas lays out by rects: a fill anchored at its left edge shows the scale.
  if (UIRect* r = bar->Get<UIRect>()) r->anchorMax.x = r->anchorMin.x + x * (1 - r->anchorMin.x);
}

void PowerUpController::Hide() {
  percentage = 1;
  SetBarScale(1);
  gameObject().SetActive(false);
}

void PowerUpController::DisableThis() {
  percentage = 1;
  // Refilled before hiding, since AddPickup shows the bar again without touching its scale.
  SetBarScale(1);
  Trace::Event("powerup_off", {{"type", PickupTypeName(type)}});
  // Also after the player's death: the vehicle's root stays in the scene and only
  // switches the effect off.
  if (PlayerController* player = PlayerController::current)
    Send(&player->gameObject(), msg::kDisablePowerUp, int32_t(type), Receiver::Required);
  gameObject().SetActive(false);
}

void PowerUpController::DisableWithoutEffects() { Hide(); }

}  // namespace lf
