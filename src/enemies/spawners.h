#pragma once
// Spawners bring enemies into the arena while their layer is active. Both place what
// they release at their child "SpawnPoint", announce it with "SpawnLarge" and send it
// "Go" (no receiver required), after placing it, so its Go handler sees where it is.
//   SpawnerController  every `timeBetweenWaves` s while enabled, `amountToSpawnPerWave`
//                      copies from the object pool by the template's name; a spawner
//                      enabled late (or again) releases a wave in its very first frame
//   OneTimeSpawner     once in its life, at its first run, a fresh copy of the template
//                      at the top level of the scene (never a pooled one)
#include <cstdint>

#include "engine/component.h"
#include "engine/handle.h"

namespace lf {

struct Template;

class SpawnerController : public Component {
  LF_COMPONENT(SpawnerController)

 public:
  const Template* objectToSpawn = nullptr;  ///< only its name is used: the pool is asked for it
  float timeBetweenWaves = 0;
  int32_t amountToSpawnPerWave = 0;
  float timeOfLastWave = 0;
  ObjectHandle spawnPoint;  ///< the child "SpawnPoint"
  ObjectHandle lastSpawn;

  void OnStart() override;
  void OnUpdate() override;
};

class OneTimeSpawner : public Component {
  LF_COMPONENT(OneTimeSpawner)

 public:
  const Template* objectToSpawn = nullptr;
  ObjectHandle spawnPoint;
  ObjectHandle lastSpawn;

  void OnStart() override;
};

}  // namespace lf
