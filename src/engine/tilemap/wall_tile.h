#pragma once
// The tile-map kit: wall tiles that pick their sprite from their eight neighbours.
//
// Each WallTile registers its cell (its world position rounded to whole units) in a grid
// shared by the tiles of its scene while it is enabled on an active object. Whenever a
// tile joins or leaves the grid, it and its neighbours re-pick their sprites, so a wall
// built or broken in any order always shows the right joins. The art's numbering stays
// with the game's content: it supplies the picker that maps a neighbour mask to a sprite.
// Tiles are meant to stand still: one that moves while registered keeps its old cell until
// it is switched off and on again.
#include <cstdint>

#include "engine/component.h"

namespace lf {

struct Sprite;

/// Neighbour bits of a tile's mask; north is +y.
enum NeighbourBit : uint8_t {
  kNorth = 1,
  kNorthEast = 2,
  kEast = 4,
  kSouthEast = 8,
  kSouth = 16,
  kSouthWest = 32,
  kWest = 64,
  kNorthWest = 128,
};

/// Clears each corner bit whose two adjacent edges are not both set (the standard blob
/// reduction: a corner neighbour only matters when it closes an inner corner). What is
/// left is one of 47 masks.
uint8_t ReduceBlobMask(uint8_t mask);

/// An integer cell of the tile grid.
struct TileCell {
  int x = 0, y = 0;
  constexpr bool operator==(const TileCell&) const = default;
};

class WallTile : public Component {
  LF_COMPONENT(WallTile)

 public:
  /// The game's content maps a (raw, unreduced) neighbour mask to a sprite.
  using SpritePicker = const Sprite* (*)(uint8_t mask);
  /// Sets the picker every tile uses; null leaves sprites untouched.
  static void SetSpritePicker(SpritePicker picker);
  static SpritePicker spritePicker();

  /// Whether the object carries the kit's tile component.
  static bool IsTile(const GameObject& o);

  /// The cell this tile stands in (registered or not).
  TileCell cell() const { return cell_; }
  /// Tiles in the eight cells around this one: N=1, NE=2, E=4, SE=8, S=16, SW=32, W=64, NW=128.
  uint8_t NeighbourMask() const;
  /// Re-picks this tile's sprite from its neighbours and shows it on the object's sprite
  /// renderer; with `enableColliders`, also switches the object's colliders on.
  void UpdateSprite(bool enableColliders = false);
  /// Makes the (up to eight) registered neighbours re-pick their sprites.
  void UpdateNeighbours();
  /// Takes the tile out of the grid, lets its neighbours re-pick as if it were gone, and
  /// removes its object at the end of the frame. Also the "DestroyTile" message.
  void RemoveTile();
  /// The sprite last picked (null before the first pick or without a picker).
  const Sprite* pickedSprite() const { return picked_; }
  bool registered() const { return registered_; }

  /// The registered tile in `cell` of `scene`, or null.
  static WallTile* At(const Scene& scene, TileCell cell);

  static void RegisterMessages(MessageTable<WallTile>& m) { m.On("DestroyTile", &WallTile::RemoveTile); }

  /// While one is open, a tile that joins marks itself and its registered neighbours, and
  /// each marked tile re-picks once when the last batch closes, instead of at every join:
  /// the sprites come out the same, for a fraction of the picks when a whole wall joins at
  /// once (a layer waking). A marked tile that leaves first re-picks as it leaves.
  class JoinBatch {
   public:
    JoinBatch();
    ~JoinBatch();
    JoinBatch(const JoinBatch&) = delete;
    JoinBatch& operator=(const JoinBatch&) = delete;
  };

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void Join();
  void Leave();
  void Mark();

  TileCell cell_;
  const Sprite* picked_ = nullptr;
  bool registered_ = false;
  bool removed_ = false;
  bool marked_ = false;  // to re-pick when the open join batch closes
};

}  // namespace lf
