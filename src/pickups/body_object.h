#pragma once
// The object that a trigger report is about: the one carrying the entering collider's
// physics body (a vehicle's collider may sit on a child), else the collider's own.
#include "engine/game_object.h"
#include "engine/physics/collider.h"

namespace lf {

inline GameObject* BodyObject(Collider& c) { return &c.bodyObject(); }

}  // namespace lf
