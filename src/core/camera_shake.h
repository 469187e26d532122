#pragma once
// The game's names for the camera's shake presets, and the one call that shakes.

namespace lf {

namespace shake {
inline constexpr int kStandard = 0;  ///< hits, kills, explosions, the layer warning
inline constexpr int kHeavy = 1;     ///< reserved for the heaviest blows
inline constexpr int kLight = 2;     ///< a nudge
}  // namespace shake

/// Starts shake `preset` on the running engine's camera (nothing without an engine).
void ShakeCamera(int preset = shake::kStandard);

}  // namespace lf
