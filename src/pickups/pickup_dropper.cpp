/*
 * Creates pickups from a list of templates at a given place. A routine raises the drop chance each
 * frame; a successful roll resets it, while a certain drop bypasses it. Both ways end in Drop,
 * which picks the template, places the copy and gives it its id.
 */
#include "pickups/pickup_dropper.h"

#include "core/types.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "pickups/pickup.h"

namespace lf {

PickupDropper* PickupDropper::current = nullptr;

void PickupDropper::OnCreate() {
  current = this;
  StartRoutine("IncreaseChanceOverTime", IncreaseChanceOverTime());
}

void PickupDropper::OnDestroy() {
  // A newer dropper may have taken over current; it must stay registered.
  if (current == this) current = nullptr;
}

Routine PickupDropper::IncreaseChanceOverTime() {
  for (;;) {
    powerUpChancePercent += Time::deltaTime();
    co_await NextFrame();
  }
}

GameObject* PickupDropper::SpawnPickupWithChance(Vec3 location) {
  int r = Random::Game().Range(0, 100);
  // r is a whole number from 0 to 99, so a chance of 25 succeeds for 0 to 24, and a chance of 0
  // never does.
  if (!(powerUpChancePercent > float(r))) return nullptr;
  // Reset before the drop, so the chance is spent even if Drop returns null.
  powerUpChancePercent = 0;
  return Drop(location, false);
}

GameObject* PickupDropper::SpawnPickup(Vec3 location) { return Drop(location, true); }

GameObject* PickupDropper::Drop(Vec3 location, bool certain) {
  if (pickups.empty()) return nullptr;
  const Template* t = pickups[size_t(Random::Game().Range(0, int(pickups.size())))];
  if (!t) return nullptr;
  GameObject* copy = gameObject().scene().Instantiate(*t);
  if (!copy) return nullptr;
  copy->SetPosition(location);
  copy->SetRotation(0);
  if (Pickup* p = copy->Get<Pickup>()) {
    p->id = Pickup::NextId();
    Trace::Event(
        "pickup_drop",
        {{"id", p->id}, {"type", PickupTypeName(p->type)}, {"certain", certain}, {"x", location.x}, {"y", location.y}});
  }
  return copy;
}

}  // namespace lf
