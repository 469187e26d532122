#pragma once
// The templates of the game loop: pickups of every kind, the fodder enemy, the splats
// and blood, the grinder and the shield of the vehicle, and the HUD pieces (score and
// combo, power-up timer bars, the game-over overlay), plus the dropper's list.
#include <vector>

namespace lf {
class Scene;
class GameObject;
struct Template;
}  // namespace lf

namespace lf::content {

/// Registers "Pickup_<PickupType name>" for all 14 kinds, "EnemyFodder", "Splatter",
/// "SplatterWithoutParticles", "BloodParticles", "PlayerGrinder", "Shield",
/// "PickupDropper", "ScoreHud", "PowerUpHub", "PowerUpTimer" and "GameOverOverlay".
void RegisterLoopTemplates();

/// The object pool's entries of the loop, in pool order.
std::vector<const Template*> LoopPoolTemplates();

/// The dropper's list: every pickup template, the common ones several times.
std::vector<const Template*> DropperPickups();

/// Adds to the Main scene the dropper, the shield, and under `hud` (the HUD's canvas
/// object) the score, the power-up bars and the game-over overlay; with `bot` the
/// autopilot too. Call from the Main scene's build after the vehicle exists.
void AddLoop(Scene& scene, GameObject* hud, bool bot);

}  // namespace lf::content
