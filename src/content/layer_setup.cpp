#include "content/layer_setup.h"

#include <string_view>

#include "content/templates/kit.h"
#include "core/types.h"
#include "engine/physics/physics_layers.h"
#include "engine/render/draw_list.h"

namespace lf::content {

void SetUpPhysicsLayers() {
  // Index 2 is the engine's layer that default queries skip.
  PhysicsLayers::Set({layers::kDefault, "TransparentFX", layers::kIgnoreRaycast, layers::kPlayer, layers::kPlayerShot,
                      layers::kEnemy, layers::kEnemyShot, layers::kWall, layers::kHazard, layers::kPickup,
                      layers::kSplitter, layers::kEffect, layers::kPlayerArea});
  const int player = LayerIndex(layers::kPlayer), shot = LayerIndex(layers::kPlayerShot),
            enemy = LayerIndex(layers::kEnemy), enemyShot = LayerIndex(layers::kEnemyShot),
            wall = LayerIndex(layers::kWall), hazard = LayerIndex(layers::kHazard),
            pickup = LayerIndex(layers::kPickup), splitter = LayerIndex(layers::kSplitter),
            effect = LayerIndex(layers::kEffect), area = LayerIndex(layers::kPlayerArea), ignore = kIgnoreRaycastLayer;
  const int game[] = {0, player, shot, enemy, enemyShot, wall, hazard, pickup, splitter, effect, area, ignore};
  // Start from nothing and name what meets what.
  for (int a : game)
    for (int b : game) PhysicsLayers::SetCollides(a, b, false);
  auto meet = [](int a, std::initializer_list<int> others) {
    for (int b : others) PhysicsLayers::SetCollides(a, b, true);
  };
  // Objects left on the default layer meet every body, as they would without layers.
  meet(0, {0, player, shot, enemy, enemyShot, wall, hazard, pickup, splitter, area});
  meet(player, {enemy, enemyShot, wall, hazard, pickup});
  meet(shot, {enemy, wall, splitter});  // the player's shots pass their own vehicle and each other
  meet(enemy, {enemy, wall, hazard, area});
  meet(enemyShot, {wall, area});  // the shield stops enemy fire
  meet(area, {wall});             // the grinder wears down walls too
  (void)effect;                   // effects meet nothing
}

void SetUpSortingLayers() {
  SortingLayers::Set({sorting::kBottomLayer, sorting::kNextTilesLayer, sorting::kGround, sorting::kActors,
                      sorting::kShots, sorting::kEffects, sorting::kOverlay});
}

}  // namespace lf::content
