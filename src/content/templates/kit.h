#pragma once
// Small pieces every template builder uses.
#include <cstdint>
#include <string_view>

#include "core/types.h"
#include "engine/math.h"

namespace lf {
class GameObject;
class SpriteRenderer;
struct EnemyRecord;
}  // namespace lf

namespace lf::content {

/// Index of a physics layer by name (0, the default layer, if the scene has none of that name).
int LayerIndex(std::string_view name);
/// Adds a sprite renderer showing `sprite` in a sorting layer.
SpriteRenderer& AddSprite(GameObject& o, std::string_view sprite, std::string_view sortingLayer, int16_t order = 0,
                          bool additive = false);
/// A sprite among the actors (the sorting layer of creatures, vehicles and bosses).
inline SpriteRenderer& AddActorSprite(GameObject& o, std::string_view sprite, int16_t order) {
  return AddSprite(o, sprite, sorting::kActors, order);
}
/// Hands an enemy kind's record to the game and registers what it names: its template and
/// what its layer-file parameters do.
void RegisterKind(const EnemyRecord& record);
/// A child object `name` of `parent` at local position `at`, turned by `rotation` degrees.
GameObject& Child(GameObject& parent, const char* name, Vec2 at, float rotation = 0);

}  // namespace lf::content
