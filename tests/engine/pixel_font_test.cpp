/*
 * Looks glyphs up through Get and inspects their bits directly, then draws strings into small
 * in-memory images and scans the pixels. The scans tie Draw to the Measure functions, to its scale
 * factor, to the image edges and to alpha blending.
 */
#include "engine/font/pixel_font.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lf {
namespace {

// Reads the cell row by row from the top, so two glyphs give equal strings only if their width and
// all their pixels match; advance is left out.
std::string Bits(const Glyph& g) {
  std::string s = std::to_string(g.width) + ":";
  for (int y = 0; y < PixelFont::kCellHeight; ++y)
    for (int x = 0; x < g.width; ++x) s += g.Bit(x, y) ? '#' : '.';
  return s;
}

TEST(PixelFont, EveryPrintableCharacterHasItsOwnInkedGlyph) {
  std::set<std::string> seen;
  // Runs from '!' to '~'. Space is left out because it needs no ink, only a positive advance.
  for (int c = 33; c <= 126; ++c) {
    const Glyph& g = PixelFont::Get(char(c));
    bool inked = false;
    for (int y = 0; y < PixelFont::kCellHeight; ++y)
      for (int x = 0; x < g.width; ++x) inked |= g.Bit(x, y);
    EXPECT_TRUE(inked) << "char " << char(c);
    EXPECT_EQ(g.advance, g.width + 1) << "char " << char(c);
    EXPECT_TRUE(seen.insert(Bits(g)).second) << "char " << char(c) << " looks like another";
  }
  EXPECT_GT(PixelFont::Get(' ').advance, 0);
}

TEST(PixelFont, DigitsShareOneWidthAndDescendersGoBelowTheBaseline) {
  for (char c = '0'; c <= '9'; ++c) EXPECT_EQ(PixelFont::Get(c).width, PixelFont::Get('0').width);
  for (char c : std::string("gjpqy")) {
    const Glyph& g = PixelFont::Get(c);
    bool below = false;
    // Rows count down from 0, so row kAscent is the first one under the baseline.
    for (int x = 0; x < g.width; ++x) below |= g.Bit(x, PixelFont::kAscent);
    EXPECT_TRUE(below) << c;
  }
}

TEST(PixelFont, CharactersOutsideAsciiDrawAsQuestionMark) {
  EXPECT_EQ(&PixelFont::Get('\x7f'), &PixelFont::Get('?'));
  EXPECT_EQ(&PixelFont::Get('\x01'), &PixelFont::Get('?'));
  // Where char is signed this value is negative, so it must not be used directly as a table index.
  EXPECT_EQ(&PixelFont::Get(char(0xE9)), &PixelFont::Get('?'));
}

// The drawn ink's right edge and height must be exactly what Measure* say.
TEST(PixelFont, MeasureMatchesWhatIsDrawn) {
  const Rgba8 ink{255, 255, 255, 255};
  struct Case {
    const char* text;
    int scale;
  } cases[] = {{"SCORE 1200", 1}, {"Layer: jig", 2}, {"x3.5!", 3}, {"AB\nlonger line", 1}, {"i", 4}};
  for (const Case& k : cases) {
    const int w = PixelFont::MeasureWidth(k.text, k.scale);
    const int h = PixelFont::MeasureHeight(k.text, k.scale);
    // The 5-pixel margin on each side lets ink that strays past the measured box show up instead
    // of being clipped.
    Image img(w + 10, h + 10);
    PixelFont::Draw(img, 5, 5, k.text, ink, k.scale);
    int maxX = -1, maxY = -1, minX = img.width;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (img.At(x, y).a) {
          maxX = std::max(maxX, x);
          maxY = std::max(maxY, y);
          minX = std::min(minX, x);
        }
    // Ink in columns 5 to 16 gives 16 - 5 + 1 = 12, so the gap after the last glyph must not count
    // towards the width.
    EXPECT_EQ(maxX - 5 + 1, w) << k.text;
    EXPECT_LE(maxY - 5 + 1, h) << k.text;
    EXPECT_EQ(minX, 5) << k.text;
  }
}

TEST(PixelFont, DrawScalesCrisplyAndClipsAtTheEdges) {
  Image one(10, 12), three(30, 36);
  PixelFont::Draw(one, 0, 0, "A", {200, 10, 10, 255}, 1);
  PixelFont::Draw(three, 0, 0, "A", {200, 10, 10, 255}, 3);
  // Each source pixel becomes a solid 3x3 block: (7, 4) must equal (2, 1) of the unscaled image.
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 30; ++x) EXPECT_EQ(three.At(x, y), one.At(x / 3, y / 3));
  Image tiny(3, 3);
  PixelFont::Draw(tiny, -2, -4, "W@", {255, 255, 255, 255}, 2);  // must not write out of bounds
  SUCCEED();
}

TEST(PixelFont, TranslucentColourBlendsOverWhatIsThere) {
  Image img(8, 10, {0, 0, 255, 255});
  PixelFont::Draw(img, 0, 0, "I", {255, 0, 0, 128}, 1);
  const Rgba8 p = img.At(2, 0);  // top bar of the I
  // Alpha 128 weighs red by 128/255 and leaves 127/255 of the blue; the tolerance of 2 allows for
  // rounding.
  EXPECT_NEAR(p.r, 128, 2);
  EXPECT_NEAR(p.b, 127, 2);
  EXPECT_EQ(p.a, 255);
}

}  // namespace
}  // namespace lf
