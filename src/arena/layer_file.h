#pragma once
// The layer files under data/layers: one file per layer template, "<anything>.txt".
//
//   # Lines starting with '#' outside the grid are comments; blank lines are skipped.
//   name: Crossfire           the layer's name, shown on the banner (required)
//   boss: no                  yes for a boss layer (optional, default no)
//   grid:                     then exactly 40 rows of exactly 40 cells; the first row is
//   ........................................    the arena's top edge (y 19), the first
//   ....                                        column its left edge (x -20)
//   items:                    optional: the parametrised items the grid places by digit
//   1: Spawner template=EnemyFodder interval=4 count=3
//
// Spawners are held to a rate a player can meet (see kLayerMostSpawnsPerSecond below).
//
// Grid symbols are listed by LayerLegend() (the arena's own, and each enemy kind's letter
// from its record, core/enemy_record.h); a digit 1..9 places the item of that number from
// the items list, as often as the digit appears. The items list's kinds are likewise the
// arena's and every placed enemy kind's (LayerItemKinds()). Items are made in grid order, row
// by row from the top, left to right, so a layer's children keep a stable order.
//
// Every item sits at its cell's lower-left corner, so that the warning tile placed at its
// position marks exactly that cell; a template centres its actor in the cell (as the
// splitter "Tower" does).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "arena/layer_template.h"

namespace lf {

inline constexpr int kLayerGridSize = 40;

/// A symbol of the grid and the template it places.
struct LayerSymbol {
  char symbol;
  std::string_view templateName;  ///< also the item's name
  std::string_view meaning;       ///< for messages and the format's documentation
};
/// Every symbol a grid may hold besides '.' (empty floor) and the digits.
const std::vector<LayerSymbol>& LayerLegend();

/// A kind of parametrised item of the items list (its template's name) and its parameters.
struct LayerItemKind {
  std::string_view name;
  std::vector<LayerParamRule> params;  ///< "rotation" (degrees) is accepted by every kind too
  Vec2 offset;                         ///< added to the cell's corner (0 for every kind so far)
};
const std::vector<LayerItemKind>& LayerItemKinds();

/// What spawners may ask of a layer, so that a file the checker passes can be played. A
/// wave spawner waits at least kSpawnerShortestInterval seconds between waves of at most
/// kSpawnerMostPerWave copies. A layer's spawners together release at most
/// kLayerMostSpawnsPerSecond copies a second (each wave spawner count / interval, times the
/// cells that place it; the busiest shipped layer releases 1.17) and at most
/// kLayerMostSpawnsAtOnce copies as the layer becomes active, when every wave spawner
/// releases its first wave and every one-time spawner its copy (the shipped most is 8).
/// A copy counts as one whatever it is.
inline constexpr double kSpawnerShortestInterval = 1;
inline constexpr int kSpawnerMostPerWave = 10;
inline constexpr double kLayerMostSpawnsPerSecond = 3;
inline constexpr int kLayerMostSpawnsAtOnce = 24;

/// Reads one layer file. `file` names it in messages. On failure returns false with
/// `error` set to "<file>:<line>:<column>: <what is wrong>".
bool ParseLayerFile(std::string_view text, std::string_view file, LayerTemplate& out, std::string& error);

/// The layers the board picks from.
struct LayerSet {
  std::vector<std::unique_ptr<LayerTemplate>> layers;  ///< every layer, in file order
  std::vector<const LayerTemplate*> boardLayers;       ///< the normal layers
  std::vector<const LayerTemplate*> bossLayers;
};

/// Checks what the level cycle needs of a set: two normal layers at least, one boss layer
/// (two when every layer is a boss layer), names distinct across both lists.
bool CheckLayerSet(const LayerSet& set, int levelsBetweenBosses, std::string& error);

/// The set read by LoadLayerSet (empty before).
LayerSet& LoadedLayerSet();

/// The loaded layer read from layers/<name>.txt, or null.
const LayerTemplate* FindLayerFile(std::string_view name);

/// Reads every layer file of the data folder's "layers" through Files, checks the set
/// (with LaunchOptions' levelsBetweenBosses when given, else the board's default) and
/// keeps it for the board. Call before the first frame; on failure the game must not
/// start, and `error` names the file, line and column.
bool LoadLayerSet(std::string& error);

}  // namespace lf
