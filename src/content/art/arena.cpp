// The arena: floor cell, walls (the 47 blob tiles), pits, hot plates, the
// warning tile of a coming layer and wall debris.
#include "content/art/sheet_maker.h"

namespace lf::art {
namespace {

constexpr int kCell = kPixelsPerUnit;
SheetDef Cell(const char* name, int frames = 1, float fps = 0.0f) {
  return {name, kCell, kCell, frames, fps, Finish::kPlain, 0.0f, 1.0f};
}

void DrawFloor(Canvas& c) {
  const Rgba8 base = Hex(0x1b2130), grid = Hex(0x252d3f), gridDark = Hex(0x151a26);
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      // Large, soft blotches plus fine grain; periodic in the cell so rows of
      // floor tiles join without seams.
      const float n = ValueNoise(x / 6.0f, y / 6.0f, 11) * 0.6f + Rand01(x, y, 12) * 0.4f;
      Rgba8 col = Scale(base, 0.92f + n * 0.16f);
      if (x == 0 || y == 0) col = grid;  // the faint cell grid
      else if (x == kCell - 1 || y == kCell - 1) col = gridDark;
      c.Put(x, y, col);
    }
  // A few scuffs and rivets so a large floor does not look flat.
  c.Put(3, 3, Hex(0x2a3245));
  c.Put(kCell - 4, kCell - 4, Hex(0x2a3245));
  c.Put(kCell - 4, 3, Hex(0x141926));
  c.Put(3, kCell - 4, Hex(0x141926));
}

// Wall tiles. The wall fills its cell out to the edges on the sides where a
// neighbour continues it; elsewhere it stops one pixel short and shows a dark
// outline, a lit rim on the north and west and a darker front face to the south.
struct WallShape {
  uint8_t mask;
  static constexpr int kMargin = 1;
  bool Has(uint8_t bit) const { return (mask & bit) != 0; }
  bool Inside(int x, int y) const {
    const int tx = x < 0 ? -1 : (x >= kCell ? 1 : 0);
    const int ty = y < 0 ? -1 : (y >= kCell ? 1 : 0);
    if (tx != 0 || ty != 0) {
      static constexpr uint8_t dirs[3][3] = {{128, 1, 2}, {64, 0, 4}, {32, 16, 8}};  // [ty+1][tx+1]
      return Has(dirs[ty + 1][tx + 1]);
    }
    const int zx = x < kMargin ? 0 : (x >= kCell - kMargin ? 2 : 1);
    const int zy = y < kMargin ? 0 : (y >= kCell - kMargin ? 2 : 1);
    static constexpr uint8_t zone[3][3] = {{128, 1, 2}, {64, 0, 4}, {32, 16, 8}};
    const uint8_t bit = zone[zy][zx];
    if (bit == 0) return true;
    if (bit == 1 || bit == 4 || bit == 16 || bit == 64) return Has(bit);
    // Corner zone: needs both edges; the diagonal closes the inner notch.
    const uint8_t e1 = (bit == 2 || bit == 128) ? 1 : 16;
    const uint8_t e2 = (bit == 2 || bit == 8) ? 4 : 64;
    return Has(e1) && Has(e2) && Has(bit);
  }
};

void DrawWall(Canvas& c, uint8_t mask) {
  const WallShape s{mask};
  const Rgba8 top = Hex(0x56627a), topDark = Hex(0x485269), rim = Hex(0x8593ad), shade = Hex(0x3a4256);
  const Rgba8 face = Hex(0x2e3546), faceLine = Hex(0x262c3a), seam = Hex(0x3f485c);
  constexpr int kFace = 5;
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      if (!s.Inside(x, y)) continue;
      if (!s.Inside(x - 1, y) || !s.Inside(x + 1, y) || !s.Inside(x, y - 1) || !s.Inside(x, y + 1)) {
        c.Put(x, y, kOutline);
        continue;
      }
      int below = 1;
      while (below <= kFace && s.Inside(x, y + below)) ++below;
      if (below <= kFace) {  // the south face, seen from above at a slant
        Rgba8 col = below == kFace ? Hex(0x3a4356) : face;
        if ((x + 2) % 6 == 0) col = faceLine;
        c.Put(x, y, col);
        continue;
      }
      // Top face: plates in a brick bond (12 × 8, every other row offset), with
      // a lit rim where the wall ends towards the light.
      const int row = (y + 2) / 8;
      const int bx = (x + (row % 2) * 6) % 12;
      const int by = (y + 2) % 8;
      Rgba8 col = (Rand01(x, y, 31) < 0.5f) ? top : Mix(top, topDark, 0.5f);
      if (by == 0 || bx == 0) col = seam;
      else if (by == 1 || bx == 1) col = Mix(top, rim, 0.35f);
      if (!s.Inside(x, y - 2) || !s.Inside(x - 2, y)) col = rim;
      else if (!s.Inside(x + 2, y)) col = shade;
      c.Put(x, y, col);
    }
}

void DrawOuterWall(Canvas& c) {
  const Ramp steel = RampOf(0x3b4152);
  c.Bevel(RoundRect{12, 12, 12, 12, 0}, steel, 2.5f);
  // Hazard chevrons across the middle band; rivets in the corners.
  for (int y = 8; y < 16; ++y)
    for (int x = 1; x < kCell - 1; ++x) c.Put(x, y, ((x + y) / 4) % 2 ? Hex(0xc89a2a) : Hex(0x1d1f26));
  c.Line(0, 7, kCell - 1, 7, kOutline);
  c.Line(0, 16, kCell - 1, 16, kOutline);
  for (int p : {3, 20}) {
    c.Put(p, 3, steel.shine);
    c.Put(p, 20, steel.shine);
    c.Put(p + 1, 4, steel.dark);
    c.Put(p + 1, 21, steel.dark);
  }
}

// A pit seen from above: a lighter broken rim, then the far (north) inner
// wall catching a little light and falling away into black.
void DrawPit(Canvas& c, bool rimOnly) {
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      const int edge = std::min(std::min(x, y), std::min(kCell - 1 - x, kCell - 1 - y));
      const float jag = Rand01(x, y, 41);
      if (edge == 0) {
        c.Put(x, y, jag < 0.3f ? Hex(0x4f5a70) : Hex(0x3d4659));
      } else if (edge == 1) {
        c.Put(x, y, Hex(0x0a0b10));
      } else if (!rimOnly) {
        const float depth = std::clamp((y - 2) / 12.0f, 0.0f, 1.0f);  // north wall lit, then void
        Rgba8 col = Mix(Hex(0x22283a), Hex(0x020204), std::sqrt(depth));
        if (y < 5 && jag < 0.25f) col = Hex(0x2d3449);
        c.Put(x, y, col);
      }
    }
}

void DrawHotPlate(Canvas& c, int frame, int frames) {
  const float pulse = 0.5f - 0.5f * std::cos(frame * 2 * kPi / frames);  // 0..1..0
  const Ramp metal = RampOf(0x4a3a36);
  c.Bevel(RoundRect{12, 12, 11, 11, 2}, metal, 1.5f);
  c.Outline();  // on the cell's own border: the plate stands out of the floor
  const Rgba8 cold = Hex(0x6a2412), hot = Hex(0xffb040), white = Hex(0xfff0c0);
  // Grille slots glowing from inside.
  for (int i = 0; i < 4; ++i) {
    const int y = 5 + i * 4;
    for (int x = 5; x < 19; ++x) {
      const float t = pulse * (0.75f + 0.25f * std::sin(x * 0.9f + i));
      c.Put(x, y, Mix(cold, hot, t));
      c.Put(x, y + 1, Mix(Hex(0x2a1410), Mix(cold, hot, t * 0.7f), 0.8f));
    }
  }
  c.Glow(12, 12, 11, hot, 0.25f + 0.45f * pulse, 1.5f);
  if (pulse > 0.7f) c.Glow(12, 12, 4, white, (pulse - 0.7f) * 1.5f, 2.0f);
}

void DrawWarning(Canvas& c, int frame, int frames) {
  const float pulse = 0.5f - 0.5f * std::cos(frame * 2 * kPi / frames);
  const Rgba8 red = Hex(0xe8302a), amber = Hex(0xffa21f);
  const Rgba8 col = Mix(red, amber, pulse);
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      const bool hatch = ((x + y + frame) / 3) % 2 == 0;
      const int edge = std::min(std::min(x, y), std::min(kCell - 1 - x, kCell - 1 - y));
      float a = hatch ? 0.30f + 0.30f * pulse : 0.10f + 0.10f * pulse;
      if (edge == 0) a = 0.0f;
      else if (edge == 1) a = 0.65f + 0.3f * pulse;  // bright frame so tiles read as cells
      c.Blend(x, y, WithAlpha(col, a));
    }
  // Corner brackets.
  for (int i = 1; i < 7; ++i)
    for (auto [x, y] : {std::pair{i, 1},
                        {1, i},
                        {kCell - 1 - i, 1},
                        {kCell - 2, i},
                        {i, kCell - 2},
                        {1, kCell - 1 - i},
                        {kCell - 1 - i, kCell - 2},
                        {kCell - 2, kCell - 1 - i}})
      c.Put(x, y, WithAlpha(Mix(col, Hex(0xffffff), 0.35f), 0.95f));
}

void DrawDebris(Canvas& c, int variant) {
  const Ramp stone = RampOf(0x5b667e);
  const float a = variant * 1.3f;
  c.Bevel(Star(4, 4, 3 + variant % 2 * 2, 3.2f, 2.0f + variant * 0.3f, a), stone, 1.2f);
}

}  // namespace

void AddArenaSheets(std::vector<Sheet>& out) {
  out.push_back(MakeSheet(Cell("Floor"), [](Canvas& c, int) { DrawFloor(c); }));
  out.push_back(MakeSheet(Cell("OuterWall"), [](Canvas& c, int) { DrawOuterWall(c); }));
  for (int i = 0; i < 47; ++i) {
    const std::string name = "WallTile_" + std::to_string(i);
    out.push_back(MakeSheet(SheetDef{name, kCell, kCell, 1, 0, Finish::kPlain, 0, 1},
                            [i](Canvas& c, int) { DrawWall(c, BlobMask(i)); }));
  }
  out.push_back(MakeSheet(Cell("Pit"), [](Canvas& c, int) { DrawPit(c, false); }));
  out.push_back(MakeSheet(Cell("PitRim"), [](Canvas& c, int) { DrawPit(c, true); }));
  out.push_back(MakeSheet(Cell("HotPlate", 8, 8), [](Canvas& c, int f) { DrawHotPlate(c, f, 8); }));
  out.push_back(MakeSheet(Cell("TileSpawnEffect", 8, 10), [](Canvas& c, int f) { DrawWarning(c, f, 8); }));
  out.push_back(MakeSheet(SheetDef{"TileDeathParticle", 8, 8, 3, 0, Finish::kOutline},
                          [](Canvas& c, int f) { DrawDebris(c, f); }));
}

}  // namespace lf::art
