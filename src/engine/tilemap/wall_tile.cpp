#include "engine/tilemap/wall_tile.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"

namespace lf {

uint8_t ReduceBlobMask(uint8_t m) {
  auto both = [m](uint8_t a, uint8_t b) { return (m & a) && (m & b); };
  if (!both(kNorth, kEast)) m &= uint8_t(~kNorthEast);
  if (!both(kSouth, kEast)) m &= uint8_t(~kSouthEast);
  if (!both(kSouth, kWest)) m &= uint8_t(~kSouthWest);
  if (!both(kNorth, kWest)) m &= uint8_t(~kNorthWest);
  return m;
}

namespace {

/// The registered tiles of one scene by cell: open addressing with linear probing, so a
/// tile joining or leaving costs no allocation once the table has grown to the wall count.
/// A cell may hold more than one tile for a moment (a retiring wall and a new one).
class TileGrid {
 public:
  // Long games' walls needed a table of at most 512 slots; both tables start with room
  // for four times that, so a game with more walls than any before does not grow them.
  static constexpr size_t kRoom = 2048;
  TileGrid() {
    slots_.reserve(kRoom);
    spare_.reserve(kRoom);
  }
  void Insert(TileCell c, WallTile* t) {
    if ((used_ + 1) * 2 > slots_.size()) Rehash();
    const uint64_t k = Key(c);
    for (size_t i = Home(k);; i = Next(i)) {
      Slot& s = slots_[i];
      if (s.state != kLive) {
        if (s.state == kEmpty) used_++;
        s = {k, t, kLive};
        live_++;
        return;
      }
    }
  }
  void Erase(TileCell c, WallTile* t) {
    if (slots_.empty()) return;
    const uint64_t k = Key(c);
    for (size_t i = Home(k); slots_[i].state != kEmpty; i = Next(i)) {
      Slot& s = slots_[i];
      if (s.state == kLive && s.key == k && s.tile == t) {
        s.state = kTomb;
        s.tile = nullptr;
        live_--;
        return;
      }
    }
  }
  WallTile* Find(TileCell c) const {
    if (slots_.empty()) return nullptr;
    const uint64_t k = Key(c);
    for (size_t i = Home(k); slots_[i].state != kEmpty; i = Next(i))
      if (slots_[i].state == kLive && slots_[i].key == k) return slots_[i].tile;
    return nullptr;
  }

 private:
  enum State : uint8_t { kEmpty, kLive, kTomb };
  struct Slot {
    uint64_t key = 0;
    WallTile* tile = nullptr;
    State state = kEmpty;
  };
  static uint64_t Key(TileCell c) { return (uint64_t(uint32_t(c.x)) << 32) | uint32_t(c.y); }
  size_t Home(uint64_t k) const {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    return size_t(k) & (slots_.size() - 1);
  }
  size_t Next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
  void Rehash() {
    size_t size = 64;
    while (size < live_ * 4) size *= 2;
    // The two tables take turns, so a rehash at a wall count seen before allocates nothing.
    std::vector<Slot>& old = spare_;
    old.swap(slots_);
    slots_.assign(size, Slot{});
    used_ = live_ = 0;
    for (const Slot& s : old)
      if (s.state == kLive) {
        for (size_t i = Home(s.key);; i = Next(i))
          if (slots_[i].state == kEmpty) {
            slots_[i] = s;
            used_++;
            live_++;
            break;
          }
      }
  }

  std::vector<Slot> slots_;  // power-of-two size
  std::vector<Slot> spare_;  // the table before the last rehash, kept for the next
  size_t used_ = 0;          // live and tombstone slots
  size_t live_ = 0;
};

// One grid per scene. A scene's tiles leave its grid before the scene goes away, so a
// grid left behind is empty and can serve a later scene at the same address.
TileGrid& GridOf(const Scene& scene) {
  static std::vector<std::pair<const Scene*, std::unique_ptr<TileGrid>>> grids;
  for (auto& g : grids)
    if (g.first == &scene) return *g.second;
  grids.emplace_back(&scene, std::make_unique<TileGrid>());
  return *grids.back().second;
}

WallTile::SpritePicker g_picker = nullptr;

// The open join batches, and the tiles marked in them (kept, so a batch allocates nothing).
int g_batches = 0;
std::vector<Ref<WallTile>>& Marked() {
  static std::vector<Ref<WallTile>> marked = [] {
    std::vector<Ref<WallTile>> m;
    m.reserve(2048);
    return m;
  }();
  return marked;
}

int RoundToCell(float v) { return int(std::floor(v + 0.5f)); }

// Neighbour offsets in bit order: N, NE, E, SE, S, SW, W, NW (north is +y).
constexpr TileCell kAround[8] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};

}  // namespace

void WallTile::SetSpritePicker(SpritePicker picker) { g_picker = picker; }
WallTile::SpritePicker WallTile::spritePicker() { return g_picker; }

bool WallTile::IsTile(const GameObject& o) { return o.Get<WallTile>() != nullptr; }

WallTile* WallTile::At(const Scene& scene, TileCell c) { return GridOf(scene).Find(c); }

uint8_t WallTile::NeighbourMask() const {
  const TileGrid& grid = GridOf(gameObject().scene());
  uint8_t mask = 0;
  for (int i = 0; i < 8; i++) {
    WallTile* t = grid.Find({cell_.x + kAround[i].x, cell_.y + kAround[i].y});
    if (t && t != this) mask |= uint8_t(1u << i);
  }
  return mask;
}

void WallTile::UpdateSprite(bool enableColliders) {
  if (enableColliders)
    for (Component* c : gameObject().components())
      if (auto* collider = dynamic_cast<Collider*>(c)) collider->SetEnabled(true);
  if (!g_picker) return;
  picked_ = g_picker(NeighbourMask());
  if (!picked_) return;
  if (auto* sr = gameObject().Get<SpriteRenderer>()) {
    sr->sprite = picked_;
    sr->frame = 0;
  }
}

void WallTile::UpdateNeighbours() {
  const TileGrid& grid = GridOf(gameObject().scene());
  for (const TileCell& d : kAround)
    if (WallTile* t = grid.Find({cell_.x + d.x, cell_.y + d.y}); t && t != this) t->UpdateSprite();
}

void WallTile::RemoveTile() {
  if (removed_) return;
  removed_ = true;
  Leave();
  gameObject().Destroy();
}

void WallTile::Mark() {
  if (marked_) return;
  marked_ = true;
  Marked().emplace_back(this);
}

WallTile::JoinBatch::JoinBatch() { g_batches++; }

WallTile::JoinBatch::~JoinBatch() {
  if (--g_batches > 0) return;
  // Each pick reads only the grid and writes only its own tile: the order does not matter.
  std::vector<Ref<WallTile>>& marked = Marked();
  for (const Ref<WallTile>& r : marked)
    if (WallTile* t = r.Get(); t && t->marked_) {
      t->marked_ = false;
      t->UpdateSprite();
    }
  marked.clear();
}

void WallTile::Join() {
  if (registered_ || removed_) return;
  const Vec2 p = gameObject().position2();
  cell_ = {RoundToCell(p.x), RoundToCell(p.y)};
  GridOf(gameObject().scene()).Insert(cell_, this);
  registered_ = true;
  if (g_batches > 0) {
    // The same tiles as the picks below would touch, picked once the batch closes.
    Mark();
    const TileGrid& grid = GridOf(gameObject().scene());
    for (const TileCell& d : kAround)
      if (WallTile* t = grid.Find({cell_.x + d.x, cell_.y + d.y}); t && t != this) t->Mark();
    return;
  }
  UpdateSprite();
  UpdateNeighbours();
}

void WallTile::Leave() {
  if (!registered_) return;
  if (marked_) {  // its last pick, from the grid it leaves, as without a batch
    marked_ = false;
    UpdateSprite();
  }
  GridOf(gameObject().scene()).Erase(cell_, this);
  registered_ = false;
  UpdateNeighbours();
}

void WallTile::OnEnable() { Join(); }
void WallTile::OnDisable() { Leave(); }
void WallTile::OnDestroy() { Leave(); }

}  // namespace lf
