#pragma once
// The game's physics layers with what meets what, and its sorting layers.

namespace lf::content {

/// Names the physics layers and sets the collision matrix of the whole game.
void SetUpPhysicsLayers();
/// Names the sorting layers, bottom to top.
void SetUpSortingLayers();

}  // namespace lf::content
