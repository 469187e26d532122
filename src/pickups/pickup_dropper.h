#pragma once
// The scene's one source of pickups: a pickup for certain (bosses, Gnasty) or with a
// chance that grows by one percentage point per second of game time since the last
// chance-drop (ordinary kills).
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/recycling_allocator.h"
#include "engine/routine.h"
#include "engine/scene.h"

namespace lf {

class PickupDropper : public Component {
  LF_COMPONENT(PickupDropper)

 public:
  /// The pickups that can be dropped; each entry equally likely (list one twice for twice
  /// the odds). Must hold at least one.
  RecycledVector<const Template*> pickups;
  static PickupDropper* current;
  /// Percentage points; grows without limit, back to exactly 0 after a chance-drop.
  float powerUpChancePercent = 0;

  /// Rolls the chance; on success drops one pickup at `location` and returns it.
  GameObject* SpawnPickupWithChance(Vec3 location);
  /// Drops one pickup at `location` for certain; leaves the chance alone.
  GameObject* SpawnPickup(Vec3 location);

  void OnCreate() override;
  void OnDestroy() override;

 private:
  Routine IncreaseChanceOverTime();
  GameObject* Drop(Vec3 location, bool certain);
};

}  // namespace lf
