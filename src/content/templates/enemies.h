#pragma once
// The templates of the fodder ("EnemyFodder") and of the shooting and spawning enemies:
// the enemy shots ("EnemyBullet",
// "Fireball"), the small blast ("SmallExplosion"), the shotgunner ("DoomGuy"), the demon
// turret ("DemonTurret"), the flame spinner ("FlameSpinner") with its turret heads and
// flame throwers, and the wave and one-time spawners ("Spawner", "OneTimeSpawner"),
// with what their layer-file parameters set.
#include <span>

#include "enemies/turrets.h"

namespace lf {
class GameObject;
struct EnemyRecord;
}  // namespace lf

namespace lf::content {

/// Registers the templates above and the layer items' parameter hooks.
void RegisterEnemyTemplates();

/// The records of the fodder, the shotgunner and the two turrets.
std::span<const EnemyRecord> EnemyKindRecords();

/// Adds to `parent` a child named `name` carrying a flame thrower: a `FlameTurret` whose
/// sparse, burning particles fly along the child's downward axis (about `range` world
/// units), with a denser flame drawn around them that hurts nothing. The particles pass
/// whatever carries them. The snake's segments use the same.
FlameTurret& AddFlameThrower(GameObject& parent, const char* name, float range = 2.6f,
                             bool startFiringImmediately = true);

}  // namespace lf::content
