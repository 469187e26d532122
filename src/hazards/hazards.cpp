#include "hazards/hazards.h"

#include <cmath>

#include "arena/game_board.h"
#include "core/damage.h"
#include "core/types.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace lf {

int CellOf(float v) { return int(std::trunc(v)); }

// ---- Hot plate ---------------------------------------------------------------------

void HotPlateController::OnCreate() { objectsToDamage.reserve(8); }

void HotPlateController::OnTriggerEnter(Collider& other) {
  GameObject& o = other.bodyObject();
  if (!o.CompareTag(tags::kPlayer) && !o.CompareTag(tags::kTower)) return;
  SendDamage(&o, 1, sources::kHotPlate);
  objectsToDamage.push_back(o.handle());
}

void HotPlateController::OnTriggerExit(Collider& other) {
  const ObjectHandle h = other.bodyObject().handle();
  for (size_t i = 0; i < objectsToDamage.size(); i++)
    if (objectsToDamage[i] == h) {
      objectsToDamage.erase(objectsToDamage.begin() + std::ptrdiff_t(i));
      return;
    }
}

void HotPlateController::OnUpdate() {
  // The clock is the plate's: it runs whether or not anything stands on it.
  if (!(Time::time() > timeOfLastDamage + timeBetweenDamage)) return;
  timeOfLastDamage = Time::time();
  for (size_t i = 0; i < objectsToDamage.size(); i++)
    if (GameObject* o = objectsToDamage[i].Get()) SendDamage(o, 1, sources::kHotPlate);
}

// ---- Pit ---------------------------------------------------------------------------

void PitController::OnStart() {
  if (!GameBoard::current) return;
  const Vec3 p = gameObject().position();
  GameBoard::current->HideTileAtPosition(CellOf(p.x), CellOf(p.y));
  hidCell_ = true;
}

void PitController::OnDestroy() {
  // The board clears its instance when it leaves, so a pit that goes later in the same
  // scene unload finds no board and leaves the floor alone.
  if (!hidCell_ || !GameBoard::current) return;
  const Vec3 p = gameObject().position();
  GameBoard::current->ShowTileAtPosition(CellOf(p.x), CellOf(p.y));
}

void PitController::OnTriggerEnter(Collider& other) { SendDamage(&other.bodyObject(), kRemovalAmount, sources::kPit); }

}  // namespace lf
