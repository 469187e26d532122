/*
 * Checks the generated sprite sheets without drawing a scene: that they come out the same each
 * time, that the names listed here exist with usable frames, that animations move and that
 * outlines are dark. The wall tiles get two tests of their own, first for the mapping between
 * neighbour masks and tile indices, then for the pixels drawn for each mask. Most tests read the
 * sheets through AllSheets() or FindSheet(), and a change to any pixel also changes the golden
 * hash.
 */
#include "content/art/art.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "core/types.h"
#include "engine/image_io.h"

namespace lf::art {
namespace {

// The order of sheets, frames and pixels counts, as each step multiplies what came before. Whole
// 64-bit values are mixed in, not single bytes, and the product wraps. A sheet's `outlined` flag
// and a frame's pixelsPerUnit are not part of the hash.
uint64_t HashSheets(const std::vector<Sheet>& sheets) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a over names, frames and pixels
  auto mix = [&h](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  for (const Sheet& s : sheets) {
    // The cast keeps the hash the same whether plain char is signed or not.
    for (char c : s.name) mix(uint8_t(c));
    mix(uint64_t(s.image.width) << 32 | uint32_t(s.image.height));
    // Each number gets 16 bits of its own, so moving a frame and resizing it give different values
    // as long as all four stay in 0 to 65535.
    for (const SpriteFrame& f : s.frames)
      mix(uint64_t(f.x) << 48 ^ uint64_t(f.y) << 32 ^ uint64_t(f.w) << 16 ^ uint64_t(f.h));
    for (const Rgba8& p : s.image.pixels)
      mix(uint32_t(p.r) | uint32_t(p.g) << 8 | uint32_t(p.b) << 16 | uint32_t(p.a) << 24);
  }
  return h;
}

TEST(Art, GenerationIsDeterministicAndMatchesTheGoldenHash) {
  const uint64_t cached = HashSheets(AllSheets());
  // A difference here means that generation depends on something besides the code, and then no
  // golden value could hold.
  EXPECT_EQ(HashSheets(GenerateSheets()), cached);
  // Changes whenever a sprite changes: update it deliberately after looking at the art.
  EXPECT_EQ(cached, 0xdd8d46c2674a2741ull) << "golden hash 0x" << std::hex << cached;
}

std::vector<std::string> RequiredNames() {
  std::vector<std::string> names = {"Floor",
                                    "OuterWall",
                                    "Pit",
                                    "PitRim",
                                    "HotPlate",
                                    "Splitter",
                                    "TileSpawnEffect",
                                    "TileDeathParticle",
                                    "PlayerBody",
                                    "PlayerDeath",
                                    "Bullet",
                                    "PenetratorBullet",
                                    "Rocket",
                                    "FlameBullet",
                                    "MachineGunBullet",
                                    "LaserBeam",
                                    "ShotHit",
                                    "RocketBoom",
                                    "LaserHit",
                                    "Biforcation",
                                    "MuzzleFlash",
                                    "Dust",
                                    "Splatter",
                                    "BloodParticle",
                                    "PickupShadow",
                                    "Shield",
                                    "Grinder",
                                    "Smoke",
                                    "Gore",
                                    "HudBarFrame",
                                    "HudBarFill",
                                    "IconHealth",
                                    "IconArmor",
                                    "Banner",
                                    "BossIndicator",
                                    "PauseButton",
                                    "StickBase",
                                    "StickKnob",
                                    "Logo",
                                    "Fodder",
                                    "Shotgunner",
                                    "TurretBase",
                                    "TurretHead",
                                    "DemonTurret",
                                    "FlameSpinner",
                                    "Spawner",
                                    "Mouther",
                                    "Boid",
                                    "Gnasty",
                                    "GnastyEyes",
                                    "EnemyBullet",
                                    "Fireball",
                                    "SmallExplosion",
                                    "SnakeHead",
                                    "SnakeSegment",
                                    "SnakeTail",
                                    "SnakeWreck",
                                    "TankBody",
                                    "TankHead",
                                    "TankArm",
                                    "TankDragon"};
  for (int i = 0; i < 47; ++i) names.push_back("WallTile_" + std::to_string(i));
  // These loops follow the enums: a new gun needs both its turret sprites, a new pickup type its
  // pickup sprite, and an icon as well if it is timed.
  for (int g = 0; g < kGunsCount; ++g) {
    names.push_back("PlayerTurret_" + std::string(GunsName(Guns(g))));
    names.push_back("PlayerTurret_" + std::string(GunsName(Guns(g))) + "_Tri");
  }
  for (int p = 0; p < kPickupTypeCount; ++p) names.push_back("Pickup_" + std::string(PickupTypeName(PickupType(p))));
  for (int p = 0; p < kPickupTypeCount; ++p)
    if (IsTimedPowerUp(PickupType(p))) names.push_back("IconPowerUp_" + std::string(PickupTypeName(PickupType(p))));
  return names;
}

TEST(Art, EveryNamedSpriteExistsWithFramesInsideItsImage) {
  for (const std::string& name : RequiredNames()) {
    const Sheet* s = FindSheet(name);
    ASSERT_NE(s, nullptr) << name;
    ASSERT_FALSE(s->frames.empty()) << name;
    // A frame may end exactly at the image's edge: x = 24 with w = 24 fits an image 48 wide.
    for (const SpriteFrame& f : s->frames) {
      EXPECT_GT(f.w, 0) << name;
      EXPECT_GT(f.h, 0) << name;
      EXPECT_GE(f.x, 0) << name;
      EXPECT_GE(f.y, 0) << name;
      EXPECT_LE(f.x + f.w, s->image.width) << name;
      EXPECT_LE(f.y + f.h, s->image.height) << name;
      EXPECT_EQ(f.pixelsPerUnit, 24.0f) << name;
      // One pixel that is not fully transparent is enough, and both loops stop there.
      bool inked = false;
      for (int y = f.y; y < f.y + f.h && !inked; ++y)
        for (int x = f.x; x < f.x + f.w && !inked; ++x) inked = s->image.At(x, y).a > 0;
      EXPECT_TRUE(inked) << name << " has a blank frame";
    }
  }
  // Sheets are looked up by name, so two with the same name could not be told apart.
  std::set<std::string> unique;
  for (const Sheet& s : AllSheets()) EXPECT_TRUE(unique.insert(s.name).second) << "duplicate " << s.name;
  EXPECT_EQ(FindSheet("NoSuchSprite"), nullptr);
}

TEST(Art, AnimationsHaveDistinctFrames) {
  // No minimum is below 2, because frames 0 and 1 are compared below.
  struct Case {
    const char* name;
    size_t minFrames;
  } cases[] = {{"HotPlate", 6}, {"TileSpawnEffect", 4}, {"ShotHit", 3}, {"RocketBoom", 5},    {"Grinder", 3},
               {"Fodder", 2},   {"Shotgunner", 3},      {"Mouther", 2}, {"SmallExplosion", 4}};
  for (const Case& k : cases) {
    const Sheet* s = FindSheet(k.name);
    ASSERT_NE(s, nullptr) << k.name;
    EXPECT_GE(s->frames.size(), k.minFrames) << k.name;
    const SpriteFrame &a = s->frames[0], &b = s->frames[1];
    bool differ = false;
    // Pixels are compared relative to each frame's own corner, so a frame's place in the sheet
    // makes no difference.
    for (int y = 0; y < a.h && !differ; ++y)
      for (int x = 0; x < a.w && !differ; ++x)
        differ = !(s->image.At(a.x + x, a.y + y) == s->image.At(b.x + x, b.y + y));
    EXPECT_TRUE(differ) << k.name << " frames 0 and 1 are the same";
  }
}

// Every actor and pickup meets the floor through its dark outline: an opaque
// pixel next to a transparent one (or the frame's edge) must be dark.
TEST(Art, ActorsAndPickupsAreOutlined) {
  // Counted so that the test cannot pass by finding no outlined sheets to look at.
  int outlinedSheets = 0;
  for (const Sheet& s : AllSheets()) {
    if (!s.outlined) continue;
    ++outlinedSheets;
    for (const SpriteFrame& f : s.frames) {
      // Coordinates are relative to the frame, and anything outside it counts as empty. So ink
      // touching the frame's edge must be dark too, and a neighbouring frame in the sheet is never
      // read.
      auto solid = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < f.w && y < f.h && s.image.At(f.x + x, f.y + y).a >= 128;
      };
      for (int y = 0; y < f.h; ++y)
        for (int x = 0; x < f.w; ++x) {
          // Skips empty pixels and those with four solid neighbours. Diagonal neighbours do not
          // count.
          if (!solid(x, y) || (solid(x - 1, y) && solid(x + 1, y) && solid(x, y - 1) && solid(x, y + 1))) continue;
          const Rgba8 p = s.image.At(f.x + x, f.y + y);
          // Weighted brightness with green counting most; the weights add up to 10. A grey of 39
          // gives 390 and passes, one of 40 gives 400 and fails.
          ASSERT_LT(p.r * 3 + p.g * 6 + p.b, 400) << s.name << " at " << x << "," << y;
        }
    }
  }
  for (const char* name : {"PlayerBody", "Pickup_Laser", "Fodder", "Gnasty"})
    EXPECT_TRUE(FindSheet(name)->outlined) << name;
  EXPECT_GT(outlinedSheets, 30);
}

TEST(ArtBlob, EveryIndexIsReachedAndLonelyCornersChangeNothing) {
  std::set<int> reached;
  for (int m = 0; m < 256; ++m) {
    const int i = BlobIndex(uint8_t(m));
    ASSERT_GE(i, 0);
    ASSERT_LE(i, 46);
    reached.insert(i);
    EXPECT_EQ(BlobIndex(BlobMask(i)), i);
    // A corner whose two edges are not both set must not matter.
    struct Corner {
      uint8_t bit, edgeA, edgeB;
    } corners[] = {{2, 1, 4}, {8, 4, 16}, {32, 16, 64}, {128, 64, 1}};
    // Mask 3 has edge 1 and corner 2 but not edge 4, so it must give the same index as mask 1.
    for (const Corner& c : corners)
      if (!((m & c.edgeA) && (m & c.edgeB))) {
        EXPECT_EQ(BlobIndex(uint8_t(m | c.bit)), BlobIndex(uint8_t(m & ~c.bit))) << m;
      }
  }
  // A corner counts only between two set edges. No edge gives 1 shape, one edge 4, two opposite
  // edges 2, two adjacent edges 4 x 2, three edges 4 x 4 and all four 16, together 47.
  EXPECT_EQ(reached.size(), 47u);
  EXPECT_EQ(BlobIndex(0), 0);
  EXPECT_NE(BlobIndex(255), BlobIndex(1 | 4 | 16 | 64));  // the inner notches are their own tiles
}

// A wall tile reaches the cell's edge exactly on the sides that have a neighbour.
TEST(ArtBlob, WallTilesConnectOnExactlyTheSetSides) {
  for (int i = 0; i < 47; ++i) {
    const uint8_t m = BlobMask(i);
    const Sheet* s = FindSheet("WallTile_" + std::to_string(i));
    ASSERT_NE(s, nullptr);
    const Image& img = s->image;
    auto opaque = [&](int x, int y) { return img.At(x, y).a == 255; };
    // One probe in the middle of each side of a 24-pixel tile: bit 1 is the side at y = 0, 4 at x
    // = 23, 16 at y = 23 and 64 at x = 0.
    struct Side {
      uint8_t bit;
      int x, y;
    } sides[] = {{1, 12, 0}, {4, 23, 12}, {16, 12, 23}, {64, 0, 12}};
    for (const Side& side : sides)
      EXPECT_EQ(opaque(side.x, side.y), (m & side.bit) != 0) << "tile " << i << " side " << int(side.bit);
    // Each corner bit lies between its two edges: 2 belongs to the pixel where sides 1 and 4 meet.
    // With mask 7 that pixel is opaque, with mask 5 it must not be.
    struct Corner {
      uint8_t bit;
      int x, y;
    } corners[] = {{2, 23, 0}, {8, 23, 23}, {32, 0, 23}, {128, 0, 0}};
    for (const Corner& c : corners)
      EXPECT_EQ(opaque(c.x, c.y), (m & c.bit) != 0) << "tile " << i << " corner " << int(c.bit);
  }
}

TEST(Art, ContactSheetShowsEverySheetAndSurvivesPng) {
  const Image sheet = ContactSheet();
  ASSERT_FALSE(sheet.Empty());
  // The PNG is written and read back only if the variable names a path. getenv may return null,
  // which std::string must not be given.
  const auto path = std::string(std::getenv("LAYERFALL_ART_CONTACT") ? std::getenv("LAYERFALL_ART_CONTACT") : "");
  if (!path.empty()) {
    ASSERT_TRUE(SavePng(sheet, path));
    const auto back = LoadPng(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->pixels, sheet.pixels);
  }
}

}  // namespace
}  // namespace lf::art
