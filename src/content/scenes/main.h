#pragma once
// The game scene "Main" and the splitter sandbox as scene data: physics and sorting
// layers, the pools with a template for every name the game asks them for, the music,
// the player's vehicle, the outer wall, the HUD frame and the pause menu. Also the
// weapon data and the templates of the weapons, their effects and the splitter.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "weapons/gun_data.h"

namespace lf {
class Scene;
class GameObject;
struct Template;
}  // namespace lf

namespace lf::content {

/// Names the physics layers and sets the collision matrix of the whole game.
void SetUpPhysicsLayers();
/// Names the sorting layers, bottom to top.
void SetUpSortingLayers();

/// Reads "weapons.toml" from the data folder (once; later calls reuse it). False with
/// `error` naming the file and line when it is missing or broken.
bool LoadWeaponData(std::string& error);
/// The weapon data read by LoadWeaponData, with its sprites and sounds resolved.
const WeaponData& Weapons();

/// Registers the templates of the player's projectiles (one per projectile of the weapon
/// data), their hit effects ("ShotHit", "RocketBoom", "LaserHit", "LaserObject",
/// "Biforcation"), the splitter ("Tower", which layers place) and the vehicle ("Player").
void RegisterSpineTemplates();
/// Registers the vehicle's template "Player" (called by RegisterSpineTemplates).
void RegisterPlayerTemplate();

/// The names the object pool must hold: every name the game's code asks for and every
/// projectile of the weapon data.
std::vector<std::string> ObjectPoolNames();
/// The pool's template for a name: the registered one, or a plain effect that switches
/// itself off (for names whose behaviour comes with later parts of the game).
const Template* PoolTemplate(std::string_view name);
/// One sound template per effect clip, each an audio source with a SoundObject.
std::vector<const Template*> SoundTemplates();

/// Adds the vehicle (at `at`), the pools, the music loop, the outer wall, the HUD frame
/// and the pause menu to `scene`. Returns the vehicle. The HUD's canvas object is
/// returned in `hud` (the arena adds its timer bar and banner there).
GameObject& AddSpine(Scene& scene, GameObject** hud = nullptr);
/// The whole "Main" scene: the spine and the arena with its level cycle.
void BuildMainScene(Scene& scene);
/// The splitter sandbox: the spine in an empty arena with splitters standing in it.
void BuildSandboxScene(Scene& scene);

/// The report's "player" and "pools".
void FillSpineReport(nlohmann::json& report);

}  // namespace lf::content
