#pragma once
// The player's vehicle, "Player": the root with its body, collider, controller and
// animator; the body and turret sprites; the turret with its gun controller, three
// barrels and muzzle flash; the dust thrown up while driving.

namespace lf::content {

/// Registers the vehicle's template "Player".
void RegisterPlayerTemplate();

}  // namespace lf::content
