#pragma once
// The arena's content: the templates of the layer items (walls, pits, hot plates), of the
// warning tile and the debris burst, the parameters layer files may give them, and the
// board with its floor, the warning tiles' container, the timer bar and the banner.
namespace lf {
class Scene;
class GameObject;
}  // namespace lf

namespace lf::content {

/// Registers "Wall", "Pit", "HotPlate", "TileSpawnEffect" and "TileDeathParticle", and
/// what the layer files' item parameters do. The layer set itself is read by
/// LoadLayerSet (arena/layer_file.h) before the game starts.
void RegisterArenaTemplates();

/// Adds the floor, the board (fed with the loaded layer set) and the warning tiles'
/// container to the Main scene, and the timer bar and the banner under `hud` (the HUD's
/// canvas object; null puts them at the top level). Call from the Main scene's build.
void AddArena(Scene& scene, GameObject* hud);

}  // namespace lf::content
