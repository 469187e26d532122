#pragma once
// The game scene "Main": the vehicle, the pools with a template for every name the game
// asks them for, the music, the outer wall, the HUD frame and the pause menu (together
// the spine every game scene stands on), the arena with its level cycle and the game
// loop's pieces (the dropper, the shield, the score, the power-up bars, game over).
#include <nlohmann/json_fwd.hpp>

namespace lf {
class Scene;
class GameObject;
}  // namespace lf

namespace lf::content {

/// The floor's cells run from -kHalfArena to kHalfArena - 1 on both axes.
inline constexpr int kHalfArena = 20;

/// Adds the vehicle, the pools, the music loop, the outer wall, the HUD frame
/// and the pause menu to `scene`. Returns the vehicle. The HUD's canvas object is
/// returned in `hud` (the arena adds its timer bar and banner there).
GameObject& AddSpine(Scene& scene, GameObject** hud = nullptr);

/// Adds the floor, the board (fed with the loaded layer set) and the warning tiles'
/// container, and the timer bar and the banner under `hud` (the HUD's canvas object;
/// null puts them at the top level).
void AddArena(Scene& scene, GameObject* hud);

/// The whole "Main" scene: the spine, the arena with its level cycle and the game loop.
void BuildMainScene(Scene& scene);

/// The report's "player" and "pools".
void FillSpineReport(nlohmann::json& report);

}  // namespace lf::content
