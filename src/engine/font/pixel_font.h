#pragma once
// The game's own pixel font: every printable ASCII character drawn on a
// 5-wide, 9-tall cell (7 rows above the baseline, 2 for descenders), so that
// HUD text, menus and debug labels look the same on every platform without a
// font file. Letters are proportional where that reads better (i, l, punctuation);
// digits are all the same width so that a changing score does not wobble.
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/image.h"

namespace lf {

/// One character's bitmap. Row 0 is the top of the cell; bit (width - 1 - x)
/// of a row is the pixel in column x.
struct Glyph {
  uint8_t width = 0;    ///< inked columns, in pixels
  uint8_t advance = 0;  ///< pen movement to the next character, in pixels
  std::array<uint8_t, 9> rows{};

  /// Whether pixel (x, y) of the glyph is inked; false outside the glyph.
  bool Bit(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= int(rows.size())) return false;
    return (rows[size_t(y)] >> (width - 1 - x)) & 1u;
  }
};

class PixelFont {
 public:
  static constexpr int kCellHeight = 9;   ///< rows of a glyph, descenders included
  static constexpr int kAscent = 7;       ///< rows above the baseline (capital height)
  static constexpr int kLineHeight = 11;  ///< distance between baselines of two lines

  /// The glyph of a character; characters outside 32..126 give the glyph of '?'.
  static const Glyph& Get(char c);

  /// Width in pixels of the widest line of `text` ('\n' starts a new line) drawn
  /// at `scale`; no trailing spacing is counted.
  static int MeasureWidth(std::string_view text, int scale = 1);

  /// Height in pixels of `text` drawn at `scale`: lines × line height, the last
  /// line counted only down to the bottom of its descenders.
  static int MeasureHeight(std::string_view text, int scale = 1);

  /// Distance between two lines at scale 1, in pixels.
  static int LineHeight() { return kLineHeight; }
  static int lineHeight() { return kLineHeight; }  ///< same as LineHeight()

  /// Draws `text` with its top-left corner at (x, y) in `dst`, each font pixel as
  /// a `scale` × `scale` block (scale below 1 counts as 1). The colour is blended
  /// over what is there by its alpha; pixels outside `dst` are clipped.
  static void Draw(Image& dst, int x, int y, std::string_view text, Rgba8 color, int scale = 1);
};

}  // namespace lf
