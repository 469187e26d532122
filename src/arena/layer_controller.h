#pragma once
// The component on every running layer object: the layer's items are its direct children.
// It answers the board's three messages: "StageForActivation" marks each item's cell with
// a warning tile, "BecomeActive" wakes the items, clears what stands in the marked cells
// and parks the tiles, and "BecomeInactive" takes the layer apart, at most 10 items per
// frame, each with a small burst of debris, and finally removes the layer object.
#include "engine/component.h"
#include "core/messages.h"
#include "engine/routine.h"

namespace lf {

class LayerController : public Component {
  LF_COMPONENT(LayerController)

 public:
  /// How many warning tiles this layer has taken: one per item at staging.
  int numberOfObjectsToDisable = 0;
  /// Whether the layer came from the boss list (for the trace).
  bool isBossLayer = false;

  /// The most removals retirement makes per frame, and the most colliders one activation
  /// considers.
  static constexpr int kRemovalsPerFrame = 10;
  static constexpr int kMaxClearedColliders = 5000;

  static void RegisterMessages(MessageTable<LayerController>& m) {
    m.On(msg::kStageForActivation, &LayerController::StageForActivation);
    m.On(msg::kBecomeActive, &LayerController::BecomeActive);
    m.On(msg::kBecomeInactive, &LayerController::BecomeInactive);
  }

  /// Marks the cells of the layer's items with the board's warning tiles 0..n-1.
  void StageForActivation();
  /// Enables the items, sends 9999 to whatever else stands in the marked cells (objects
  /// tagged "Turret" and the layer's own items excepted) and parks the tiles again.
  void BecomeActive();
  /// Starts taking the layer apart.
  void BecomeInactive();

  /// The slowest frame of any layer's activation in this run: the frame of BecomeActive
  /// or the next one, where the woken items start and join the physics; update and
  /// physics in milliseconds of wall time, as the frame stats count them (the report's
  /// layer_activation_ms).
  static double slowestActivationMs;

 private:
  Routine DisableItems();
  /// Over the first frames of the warning, gathers the marked cells' shape that the
  /// activation clears, so that the activation itself has only to query it.
  Routine PrepareClearing();
  static constexpr size_t kPreparedPerFrame = 200;
  /// Whether `o` is this layer object or lies below it.
  bool IsOwnItem(const GameObject& o) const;
};

/// An optional component of the warning tile: clears the tile's own cell the way an
/// activation does. Nothing in the game calls it; a tile's animation may.
class TileSpawnController : public Component {
  LF_COMPONENT(TileSpawnController)

 public:
  static void RegisterMessages(MessageTable<TileSpawnController>& m) {
    m.On(msg::kDealDamageToThings, &TileSpawnController::DealDamageToThings);
  }
  void DealDamageToThings();
};

}  // namespace lf
