#pragma once
// Small pieces every template builder uses.
#include <cstdint>
#include <string_view>

namespace lf {
class GameObject;
class SpriteRenderer;
}  // namespace lf

namespace lf::content {

/// Index of a physics layer by name (0, the default layer, if the scene has none of that name).
int LayerIndex(std::string_view name);
/// Adds a sprite renderer showing `sprite` in a sorting layer.
SpriteRenderer& AddSprite(GameObject& o, std::string_view sprite, std::string_view sortingLayer, int16_t order = 0,
                          bool additive = false);

}  // namespace lf::content
