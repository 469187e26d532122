/*
 * Times a pickup by game time and hands it over on touch. Once timeToLive has passed, OnUpdate
 * starts FlashOff, and from there FlashOff and FlashOn start each other until the last hide
 * destroys the object. OnTriggerEnter can cut in at any stage: it messages the vehicle first and
 * destroys the pickup afterwards, because the receiver still reads from it.
 */
#include "pickups/pickup.h"

#include "core/messages.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "pickups/body_object.h"
#include "pickups/shield.h"

namespace lf {

namespace {
int nextPickupId = 0;
}

int Pickup::NextId() { return ++nextPickupId; }
void Pickup::ResetIds() { nextPickupId = 0; }

void Pickup::OnStart() { timeStarted = Time::time(); }

void Pickup::OnUpdate() {
  if (Time::time() > timeStarted + timeToLive && !flashStarted) {
    flashStarted = true;
    StartRoutine("FlashOff", FlashOff());
  }
}

void Pickup::SetColor(float r, float g, float b, float a) {
  if (SpriteRenderer* s = sprite.Get()) s->color = Color(r, g, b, a);
  if (SpriteRenderer* s = dropShadow.Get()) s->color = Color(r, g, b, a);
}

Routine Pickup::FlashOff() {
  timeHolder = Time::time();
  while (timeHolder + timeToHideDuringFlash > Time::time()) {
    SetColor(0, 0, 0, 0);
    co_await NextFrame();
  }
  timesFlashed++;
  if (timesFlashed == timesToFlash) {
    Trace::Event("pickup_expire", {{"id", id}, {"type", PickupTypeName(type)}});
    gameObject().Destroy();
  } else {
    StartRoutine("FlashOn", FlashOn());
  }
}

Routine Pickup::FlashOn() {
  // Still counted from the start of the hide, since timeHolder is not set again here: 0.5 - 0.25
  // leaves 0.25 s shown.
  while (timeHolder + timeToShowDuringFlash > Time::time()) {
    SetColor(1, 1, 1, 1);
    co_await NextFrame();
  }
  StartRoutine("FlashOff", FlashOff());
}

void Pickup::OnTriggerEnter(Collider& other) {
  if (collected_) return;
  GameObject* body = BodyObject(other);
  if (!body || !body->CompareTag(tags::kPlayer)) return;
  // Set before the message goes out, so a second collider of the vehicle cannot apply the pickup
  // twice.
  collected_ = true;
  Trace::Event("pickup_collect", {{"id", id}, {"type", PickupTypeName(type)}});
  // The vehicle's PlayerController applies it; the pickup still exists during the call.
  Send(body, msg::kEnablePowerUp, handle(), Receiver::Required);
  // The vehicle's power-up dispatch has no row for the shield: the pickup raises it.
  if (type == PickupType::Shield && ShieldController::current) ShieldController::current->RaiseShield();
  // A blink in progress must not go on to trace an expiry for a collected pickup.
  StopAllRoutines();
  gameObject().Destroy();
}

}  // namespace lf
