/*
 * Releases enemies from a template, either in timed waves out of the object pool or once as a new
 * scene object. Both ways remember the newest copy in `lastSpawn` and finish in Release().
 */
#include "enemies/spawners.h"

#include "core/messages.h"
#include "core/object_pool.h"
#include "core/sound_pool.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace lf {

namespace {

// Falls back to the spawner's own position when the handle yields no object.
Vec3 PointOf(const ObjectHandle& spawnPoint, const GameObject& spawner) {
  const GameObject* p = spawnPoint.Get();
  return p ? p->position() : spawner.position();
}

void Release(GameObject& spawned, Vec3 at) {
  spawned.SetPosition(at);
  Send(&spawned, msg::kGo);
}

}  // namespace

void SpawnerController::OnStart() {
  if (GameObject* p = gameObject().FindChild("SpawnPoint")) spawnPoint = p->handle();
}

void SpawnerController::OnUpdate() {
  const float now = Time::time();
  // The stamp starts at 0, so with 10 s between waves a spawner first enabled at 30 s releases one
  // wave at once, not three.
  if (!(now > timeOfLastWave + timeBetweenWaves)) return;
  if (SoundPool* sounds = SoundPool::current) sounds->Instantiate("SpawnLarge", gameObject().position());
  // Stamped before the checks below, so a spawner without pool or template waits a full interval
  // before trying again.
  timeOfLastWave = now;
  ObjectPool* pool = ObjectPool::current;
  if (!pool || !objectToSpawn) return;
  const Vec3 at = PointOf(spawnPoint, gameObject());
  for (int32_t i = 0; i < amountToSpawnPerWave; i++) {
    GameObject* spawned = pool->Instantiate(objectToSpawn->name);
    // An exhausted pool ends the wave; the remainder isn't carried over.
    if (!spawned) return;
    lastSpawn = spawned->handle();
    Release(*spawned, at);
  }
}

void OneTimeSpawner::OnStart() {
  if (GameObject* p = gameObject().FindChild("SpawnPoint")) spawnPoint = p->handle();
  if (SoundPool* sounds = SoundPool::current) sounds->Instantiate("SpawnLarge", gameObject().position());
  if (!objectToSpawn) return;
  GameObject* spawned = gameObject().scene().Instantiate(*objectToSpawn);
  if (!spawned) return;
  lastSpawn = spawned->handle();
  Release(*spawned, PointOf(spawnPoint, gameObject()));
}

}  // namespace lf
