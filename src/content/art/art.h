#pragma once
// The game's sprites, drawn by code at 24 pixels per world unit. Every sprite
// name maps to one sheet; animations lay their frames out left to right.
// Actors face down the image (their local −y axis), as the game turns them;
// cell-sized sprites (floor, walls, pits, plates, warning tiles) have their
// pivot at the bottom-left corner so that an object at an integer position
// covers exactly its cell.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image.h"

namespace lf::art {

inline constexpr int kPixelsPerUnit = 24;

struct Sheet {
  std::string name;
  Image image;
  std::vector<SpriteFrame> frames;
  float fps = 0.0f;       ///< 0 for single sprites and for sets of variants
  bool outlined = false;  ///< an actor or pickup: carries the 1 px dark outline
};

/// Every sheet of the game, generated on first use and kept for the program's life.
const std::vector<Sheet>& AllSheets();

/// Draws the whole set afresh (AllSheets() does this once and keeps the result).
std::vector<Sheet> GenerateSheets();

/// The sheet of that name, or nullptr.
const Sheet* FindSheet(std::string_view name);

/// Index 0..46 of the wall tile ("WallTile_<i>") for a wall whose neighbours are
/// set in `neighbourMask`: N=1, NE=2, E=4, SE=8, S=16, SW=32, W=64, NW=128
/// (north is up). A corner counts only when both edges beside it are set.
int BlobIndex(uint8_t neighbourMask);

/// The reduced neighbour mask drawn by wall tile `index` (the inverse of BlobIndex).
uint8_t BlobMask(int index);

/// One picture of the whole set: every sheet with its name under it, on a dark
/// backdrop, for looking at the art outside the game.
Image ContactSheet(int scale = 1);

}  // namespace lf::art
