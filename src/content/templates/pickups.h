#pragma once
// The templates of the pickups and what they give the vehicle: "Pickup_<PickupType name>"
// for all 14 kinds, the grinder ("PlayerGrinder") and the shield ("Shield"), and the
// dropper ("PickupDropper") with its list.
#include <vector>

#include "engine/recycling_allocator.h"

namespace lf {
struct Template;
}  // namespace lf

namespace lf::content {

/// Registers "Pickup_<PickupType name>" for all 14 kinds, "PlayerGrinder", "Shield" and
/// "PickupDropper".
void RegisterPickupTemplates();

/// The dropper's list: every pickup template, the common ones several times.
RecycledVector<const Template*> DropperPickups();

}  // namespace lf::content
