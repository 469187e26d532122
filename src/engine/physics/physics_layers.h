#pragma once
// Physics layers: up to 32 named layers and the matrix of which layers collide (scene
// data). An object's layer is GameObject::layer(). Layer 2 is the layer that default
// queries ignore.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace lf {

/// The layer that ray casts and overlap queries skip unless asked for every layer.
inline constexpr int kIgnoreRaycastLayer = 2;
/// Every layer: the unfiltered form of a query.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
/// What queries see by default: every layer but the ignored one.
inline constexpr uint32_t kDefaultQueryMask = ~(1u << kIgnoreRaycastLayer);

class PhysicsLayers {
 public:
  static constexpr int kCount = 32;

  /// Names the layers by index (missing ones keep "Default", "TransparentFX",
  /// "IgnoreRaycast" for 0..2, empty above) and makes every pair collide again. The names
  /// are copied into the table's own strings, so setting them again allocates nothing.
  static void Set(std::initializer_list<std::string_view> names);
  /// Back to the default names, every pair colliding.
  static void Reset();
  /// The index of a named layer, or -1.
  static int IndexOf(std::string_view name);
  static const std::string& NameOf(int layer);
  /// Whether bodies on layers a and b form contacts (symmetric). Takes effect at the next step.
  static void SetCollides(int a, int b, bool collides);
  static bool Collides(int a, int b);
  /// The bit mask of the named layers (unknown names add nothing).
  static uint32_t Mask(std::initializer_list<std::string_view> names);
  /// Bumped by every change of the matrix, so the physics refilters its contacts.
  static uint32_t version();
};

}  // namespace lf
