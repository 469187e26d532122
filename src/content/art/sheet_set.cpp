/*
 * Collects all generated sheets into one list built on first use, and offers lookup by name and a
 * labelled picture of the whole set. It also maps the 256 possible wall neighbour masks to 47 tile
 * shapes, through a table that is likewise built once.
 */
#include <algorithm>
#include <array>

#include "content/art/sheet_maker.h"
#include "engine/font/pixel_font.h"

namespace lf::art {
namespace {

// A corner bit survives only when both edges beside it are set: a lone
// diagonal neighbour does not touch the tile's wall at all.
uint8_t Reduce(uint8_t m) {
  // Bits run clockwise from north. N with NE (3) reduces to 1, since E is missing; N, NE and E (7)
  // stays 7.
  constexpr uint8_t N = 1, NE = 2, E = 4, SE = 8, S = 16, SW = 32, W = 64, NW = 128;
  uint8_t r = m & (N | E | S | W);
  if ((m & NE) && (m & N) && (m & E)) r |= NE;
  if ((m & SE) && (m & S) && (m & E)) r |= SE;
  if ((m & SW) && (m & S) && (m & W)) r |= SW;
  if ((m & NW) && (m & N) && (m & W)) r |= NW;
  return r;
}

struct BlobTable {
  std::array<uint8_t, 256> indexOfMask{};
  std::array<uint8_t, 47> maskOfIndex{};
  BlobTable() {
    int count = 0;
    std::array<int, 256> seen;
    seen.fill(-1);
    for (int m = 0; m < 256; ++m) {  // ascending reduced masks: 0 is the lone pillar
      const uint8_t r = Reduce(uint8_t(m));
      // Masks that reduction leaves unchanged are the distinct shapes. They are numbered in order:
      // 0, 1, 4, 5, 7 become indices 0 to 4.
      if (r != m) continue;
      seen[r] = count;
      maskOfIndex[size_t(count++)] = r;
    }
    // Needs the finished numbering from the first pass. Mask 3 reduces to 1 and so shares index 1.
    for (int m = 0; m < 256; ++m) indexOfMask[size_t(m)] = uint8_t(seen[Reduce(uint8_t(m))]);
  }
};

const BlobTable& Blob() {
  static const BlobTable table;
  return table;
}

}  // namespace

int BlobIndex(uint8_t neighbourMask) { return Blob().indexOfMask[neighbourMask]; }

// Out of range indices are clamped to the first or last shape.
uint8_t BlobMask(int index) { return Blob().maskOfIndex[size_t(std::clamp(index, 0, 46))]; }

std::vector<Sheet> GenerateSheets() {
  std::vector<Sheet> out;
  out.reserve(220);
  AddArenaSheets(out);
  AddPlayerSheets(out);
  AddEffectSheets(out);
  AddPickupSheets(out);
  AddHudSheets(out);
  AddEnemySheets(out);
  AddBossSheets(out);
  AddGlyphSheets(out);
  return out;
}

const std::vector<Sheet>& AllSheets() {
  static const std::vector<Sheet> sheets = GenerateSheets();
  return sheets;
}

// A linear search that returns null when nothing matches. The pointer stays valid because the list
// is static and const.
const Sheet* FindSheet(std::string_view name) {
  for (const Sheet& s : AllSheets())
    if (s.name == name) return &s;
  return nullptr;
}

Image ContactSheet(int scale) {
  scale = std::max(scale, 1);
  const auto& sheets = AllSheets();
  constexpr int kWidth = 1400, kPad = 6;
  const int labelH = PixelFont::kCellHeight + 2;
  // Shelf packing, left to right, in generation order.
  struct Place {
    int x, y;
  };
  std::vector<Place> places;
  int x = kPad, y = kPad, shelf = 0;
  for (const Sheet& s : sheets) {
    // A cell is as wide as its label when the name is longer than the picture.
    const int w = std::max(s.image.width * scale, PixelFont::MeasureWidth(s.name));
    const int h = s.image.height * scale + labelH;
    // The second test stops an oversized sheet from wrapping off a row that is still empty.
    if (x + w + kPad > kWidth * 1 && x > kPad) {
      x = kPad;
      y += shelf + kPad;
      shelf = 0;
    }
    places.push_back({x, y});
    x += w + kPad * 2;
    shelf = std::max(shelf, h);
  }
  // The height is known only after placement, hence the separate drawing pass.
  Image out(kWidth, y + shelf + kPad, Hex(0x262b38));
  for (size_t i = 0; i < sheets.size(); ++i) {
    const Sheet& s = sheets[i];
    const Place p = places[i];
    for (int sy = 0; sy < s.image.height * scale; ++sy)
      for (int sx = 0; sx < s.image.width * scale; ++sx) {
        const int ox = p.x + sx, oy = p.y + sy;
        if (!out.Contains(ox, oy)) continue;
        // Checker behind the sprite so transparency and outlines show.
        const bool check = ((sx / (4 * scale)) + (sy / (4 * scale))) % 2 == 0;
        Rgba8 bg = check ? Hex(0x39404f) : Hex(0x313746);
        const Rgba8 src = s.image.At(sx / scale, sy / scale);
        const float a = src.a / 255.0f;
        // Blends over the opaque checker: 57 under 255 at alpha 128 gives 156.
        bg = {uint8_t(bg.r + (src.r - bg.r) * a), uint8_t(bg.g + (src.g - bg.g) * a),
              uint8_t(bg.b + (src.b - bg.b) * a), 255};
        out.At(ox, oy) = bg;
      }
    PixelFont::Draw(out, p.x, p.y + s.image.height * scale + 2, s.name, Hex(0xd8dde8));
  }
  return out;
}

}  // namespace lf::art
