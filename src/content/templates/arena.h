#pragma once
// The templates of the arena's layer items (walls, pits, hot plates, the splitter), of
// the warning tile and the debris burst, and the parameters layer files may give them.

namespace lf::content {

/// Registers "Wall", "Pit", "HotPlate", "TileSpawnEffect" and "TileDeathParticle", and
/// what the layer files' item parameters do. The layer set itself is read by
/// LoadLayerSet (arena/layer_file.h) before the game starts.
void RegisterArenaTemplates();

/// Registers the splitter, "Tower": the layers place it, the range stands it around.
void RegisterSplitterTemplate();

}  // namespace lf::content
