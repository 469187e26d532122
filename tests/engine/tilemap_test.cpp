// The wall tile kit: neighbour masks, re-picking as walls are built and broken, the
// "DestroyTile" message and the blob reduction.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/tilemap/wall_tile.h"
#include "engine/time.h"
#include "support/headless_engine.h"

namespace lf {
namespace {

// The test picker hands out sprite number `mask`, so a tile's picked sprite says which
// neighbour mask it was picked from.
std::array<Sprite, 256> g_sprites;
int g_picks = 0;
const Sprite* PickByMask(uint8_t mask) {
  g_picks++;
  return &g_sprites[mask];
}
int MaskOf(const WallTile& t) { return t.pickedSprite() ? int(t.pickedSprite() - g_sprites.data()) : -1; }

class TileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    engine = testing::MakeHeadlessEngine();
    WallTile::SetSpritePicker(&PickByMask);
    g_picks = 0;
  }
  void TearDown() override {
    engine.reset();
    WallTile::SetSpritePicker(nullptr);
  }
  Scene& scene() { return engine->scene(); }
  void Frame() { engine->Frame(1.0f / 60.0f); }
  WallTile& Tile(float x, float y) {
    GameObject& o = scene().CreateObject("Wall");
    o.SetPosition(Vec2{x, y});
    o.Add<SpriteRenderer>();
    return o.Add<WallTile>();
  }

  std::unique_ptr<Engine> engine;
};

struct MaskCase {
  const char* name;
  std::vector<TileCell> around;  // offsets from the centre tile
  int mask;
};

TEST_F(TileTest, NeighbourMaskReadsTheEightCellsAround) {
  const MaskCase cases[] = {
      {"alone", {}, 0},
      {"north is +y", {{0, 1}}, kNorth},
      {"south", {{0, -1}}, kSouth},
      {"east and west", {{1, 0}, {-1, 0}}, kEast | kWest},
      {"corners only", {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}}, kNorthEast | kSouthEast | kSouthWest | kNorthWest},
      {"everything", {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}}, 255},
      {"two away does not count", {{2, 0}, {0, -2}, {2, 2}}, 0},
      {"inner corner", {{0, 1}, {1, 1}, {1, 0}}, kNorth | kNorthEast | kEast},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<WallTile*> made;
    // Off-grid placements round to the nearest cell.
    WallTile& centre = Tile(10.02f, -4.97f);
    made.push_back(&centre);
    for (TileCell d : c.around) made.push_back(&Tile(10.0f + float(d.x) - 0.03f, -5.0f + float(d.y) + 0.04f));
    EXPECT_EQ(centre.cell(), (TileCell{10, -5}));
    EXPECT_EQ(centre.NeighbourMask(), c.mask);
    EXPECT_EQ(MaskOf(centre), c.mask);  // picked again as each neighbour joined
    for (WallTile* t : made) t->RemoveTile();
    Frame();
  }
}

TEST_F(TileTest, WallBuiltInAnyOrderEndsWithEveryJoinRight) {
  // A 3 x 3 block added in a scrambled order: each tile re-picks as its neighbours arrive.
  const TileCell order[] = {{1, 1}, {-1, -1}, {0, 1}, {1, -1}, {0, 0}, {-1, 1}, {1, 0}, {0, -1}, {-1, 0}};
  std::vector<WallTile*> tiles;
  for (TileCell c : order) tiles.push_back(&Tile(float(c.x), float(c.y)));
  for (WallTile* t : tiles) EXPECT_EQ(MaskOf(*t), t->NeighbourMask());
  EXPECT_EQ(MaskOf(*WallTile::At(scene(), {0, 0})), 255);
  EXPECT_EQ(MaskOf(*WallTile::At(scene(), {-1, 1})), kEast | kSouthEast | kSouth);
}

TEST_F(TileTest, RemovingATileMakesItsNeighboursRepickAtOnce) {
  WallTile& west = Tile(0, 0);
  WallTile& middle = Tile(1, 0);
  WallTile& east = Tile(2, 0);
  WallTile& above = Tile(1, 1);
  ASSERT_EQ(MaskOf(west), kEast | kNorthEast);
  ASSERT_EQ(MaskOf(middle), kEast | kWest | kNorth);

  middle.RemoveTile();
  // Still in the scene until the end of the frame, but no longer part of the wall.
  EXPECT_TRUE(middle.gameObject().handle().Valid());
  EXPECT_EQ(WallTile::At(scene(), {1, 0}), nullptr);
  EXPECT_EQ(MaskOf(west), kNorthEast);
  EXPECT_EQ(MaskOf(east), kNorthWest);
  EXPECT_EQ(MaskOf(above), kSouthWest | kSouthEast);
  // What was picked is what the tile shows.
  EXPECT_EQ(west.gameObject().Get<SpriteRenderer>()->sprite, &g_sprites[kNorthEast]);

  const ObjectHandle gone = middle.gameObject().handle();
  Frame();
  EXPECT_FALSE(gone.Valid());
}

TEST_F(TileTest, DestroyTileMessageRemovesTheTileAtTheEndOfTheFrame) {
  WallTile& a = Tile(0, 0);
  WallTile& b = Tile(0, 1);
  GameObject& bo = b.gameObject();
  const ObjectHandle h = bo.handle();
  EXPECT_TRUE(Send(&bo, "DestroyTile"));
  EXPECT_TRUE(h.Valid());
  EXPECT_TRUE(bo.markedForRemoval());
  EXPECT_EQ(MaskOf(a), 0);
  Frame();
  EXPECT_FALSE(h.Valid());
  EXPECT_EQ(WallTile::At(scene(), {0, 1}), nullptr);

  // A second "DestroyTile" in the same frame is harmless: marked objects hear no messages.
  WallTile& c = Tile(1, 0);
  Send(&c.gameObject(), "DestroyTile");
  EXPECT_FALSE(Send(&c.gameObject(), "DestroyTile"));
  Frame();
  EXPECT_EQ(MaskOf(a), 0);
}

TEST_F(TileTest, SwitchedOffTilesLeaveTheWallAndRejoinWhenSwitchedOn) {
  WallTile& a = Tile(0, 0);
  GameObject& layer = scene().CreateObject("Layer");
  GameObject& item = scene().CreateObject("Wall", &layer);
  item.SetPosition(Vec2{0, -1});
  WallTile& b = item.Add<WallTile>();
  EXPECT_EQ(MaskOf(a), kSouth);

  layer.SetActive(false);  // the layer object going off takes its items with it
  EXPECT_FALSE(b.registered());
  EXPECT_EQ(MaskOf(a), 0);
  layer.SetActive(true);
  EXPECT_EQ(MaskOf(a), kSouth);
  EXPECT_EQ(MaskOf(b), kNorth);
}

// A layer's walls wake in one go inside a join batch. Whatever the order, and with tiles
// leaving or removed while it is open, every sprite must come out as joining one by one
// gives it, for fewer picks.
TEST_F(TileTest, AJoinBatchPicksTheSameSpritesAsJoiningOneByOneForFewerPicks) {
  struct Step {
    int tile;
    enum { Wake, SwitchOff, Remove } what;
  };
  // A 4 x 3 block with a hole, a tail, and a tile standing apart; tiles 0 and 1 already stand.
  const TileCell cells[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {2, 1}, {3, 1},
                            {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 3}, {5, 4}, {9, 9}};
  const std::vector<std::vector<Step>> orders = {
      {{2, Step::Wake}, {3, Step::Wake}, {4, Step::Wake}, {5, Step::Wake}, {6, Step::Wake}, {7, Step::Wake},
       {8, Step::Wake}, {9, Step::Wake}, {10, Step::Wake}, {11, Step::Wake}, {12, Step::Wake}, {13, Step::Wake}},
      {{13, Step::Wake}, {9, Step::Wake}, {5, Step::Wake}, {1, Step::SwitchOff}, {10, Step::Wake},
       {2, Step::Wake}, {6, Step::Wake}, {12, Step::Wake}, {11, Step::Wake}, {2, Step::SwitchOff}},
      {{5, Step::Wake}, {4, Step::Wake}, {5, Step::Remove}, {8, Step::Wake}, {7, Step::Wake}, {0, Step::Remove},
       {3, Step::Wake}, {6, Step::Wake}, {9, Step::Wake}, {6, Step::SwitchOff}, {10, Step::Wake}},
  };
  auto play = [&](const std::vector<Step>& order, bool batched, float offset) {
    std::vector<WallTile*> tiles;
    for (size_t i = 0; i < std::size(cells); i++) {
      WallTile& t = Tile(float(cells[i].x) + offset, float(cells[i].y));
      if (i > 1) t.gameObject().SetActive(false);
      tiles.push_back(&t);
    }
    const int before = g_picks;
    {
      std::unique_ptr<WallTile::JoinBatch> batch;
      if (batched) batch = std::make_unique<WallTile::JoinBatch>();
      for (const Step& s : order) {
        WallTile& t = *tiles[size_t(s.tile)];
        if (s.what == Step::Wake) t.gameObject().SetActive(true);
        if (s.what == Step::SwitchOff) t.gameObject().SetActive(false);
        if (s.what == Step::Remove) t.RemoveTile();
      }
    }
    std::vector<int> masks;
    for (WallTile* t : tiles) masks.push_back(MaskOf(*t));
    return std::make_pair(masks, g_picks - before);
  };
  for (size_t k = 0; k < orders.size(); k++) {
    SCOPED_TRACE("order " + std::to_string(k));
    const auto one = play(orders[k], false, 100.0f * float(2 * k));
    const auto batch = play(orders[k], true, 100.0f * float(2 * k + 1));
    EXPECT_EQ(batch.first, one.first);
    EXPECT_LT(batch.second, one.second);
    Frame();  // removed tiles go
  }
}

TEST_F(TileTest, IsTileTellsWallTilesFromOtherObjects) {
  WallTile& t = Tile(3, 3);
  GameObject& plain = scene().CreateObject("Pits(Clone)");
  EXPECT_TRUE(WallTile::IsTile(t.gameObject()));
  EXPECT_FALSE(WallTile::IsTile(plain));
  EXPECT_FALSE(Send(&plain, "DestroyTile"));  // no receiver needed, nothing happens
  Frame();
  EXPECT_TRUE(plain.handle().Valid());
}

TEST_F(TileTest, EachScenesTilesAreTheirOwn) {
  Tile(0, 0);
  const int picks = g_picks;
  engine.reset();  // the scene's tiles leave its grid with it
  Time::Reset();
  engine = testing::MakeHeadlessEngine();
  EXPECT_EQ(WallTile::At(scene(), {0, 0}), nullptr);
  WallTile& fresh = Tile(0, 1);
  EXPECT_EQ(MaskOf(fresh), 0);
  EXPECT_GT(g_picks, picks);
}

TEST(BlobMask, ReductionKeepsOnlyCornersClosedByBothEdges) {
  struct Case {
    int in, out;
  } cases[] = {
      {0, 0},
      {255, 255},
      {kNorthEast | kSouthEast | kSouthWest | kNorthWest, 0},
      {kNorth | kNorthEast, kNorth},
      {kNorth | kNorthEast | kEast, kNorth | kNorthEast | kEast},
      {kSouth | kSouthWest | kWest | kNorthWest, kSouth | kSouthWest | kWest},
      {255 & ~kEast, kNorth | kSouth | kSouthWest | kWest | kNorthWest},
  };
  for (const Case& c : cases) EXPECT_EQ(ReduceBlobMask(uint8_t(c.in)), c.out) << "mask " << c.in;

  std::set<int> distinct;
  for (int m = 0; m < 256; m++) {
    distinct.insert(ReduceBlobMask(uint8_t(m)));
    EXPECT_EQ(ReduceBlobMask(ReduceBlobMask(uint8_t(m))), ReduceBlobMask(uint8_t(m)));
  }
  EXPECT_EQ(distinct.size(), 47u);
}

}  // namespace
}  // namespace lf
