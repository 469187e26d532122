// Controller button glyphs for the three layouts, 16 x 16: a dark key cap with a light rim
// so that it reads on any panel, and the layout's own marking on it (Xbox letters in their
// colours, PlayStation shapes, Nintendo letters by position, shoulder and trigger names).
#include <string>

#include "content/art/sheet_maker.h"
#include "core/controller_glyphs.h"
#include "engine/font/pixel_font.h"

namespace lf::art {

namespace {

// Paints one 16 x 16 sheet for each pairing of a controller layout with a control name and appends
// them to the caller's list. AddGlyphSheets walks the pairings and hands DrawGlyph to MakeSheet,
// which calls it at once on a fresh canvas. DrawGlyph compares the name with those it knows, and
// the matching branch paints a key cap first and its marking on top. Later fills cover earlier
// ones, so that order must stay.
constexpr int kSize = 16;
constexpr float kC = 8.0f;  // centre
const Rgba8 kCap = Hex(0x1b2130), kRim = Hex(0xc9d1de), kInk = Hex(0xf2f5fa), kDim = Hex(0x8d97a8);

// Centres by measured width, so one and two character names both sit in the middle; an odd
// leftover pixel goes to the right. A positive dy moves the text down.
void Text(Canvas& c, std::string_view text, Rgba8 ink, int dy = 0) {
  int w = PixelFont::MeasureWidth(text);
  PixelFont::Draw(c.img, (kSize - w) / 2, (kSize - PixelFont::kAscent) / 2 + dy, text, ink);
}

// The full disc goes down in the rim colour and a disc one pixel smaller covers its middle, which
// leaves a one pixel rim.
void RoundCap(Canvas& c) {
  c.Fill(Circle{kC, kC, 7.8f}, kRim);
  c.Fill(Circle{kC, kC, 6.8f}, kCap);
}

// hw and hh are half sizes measured to the outside of the rim, so 7.5 by 5 gives a cap 15 wide and
// 10 high.
void PillCap(Canvas& c, float hw, float hh) {
  c.Fill(RoundRect{kC, kC, hw, hh, 3.0f}, kRim);
  c.Fill(RoundRect{kC, kC, hw - 1, hh - 1, 2.2f}, kCap);
}

void TriggerCap(Canvas& c) {
  // Taller at the top, like a trigger seen from the front.
  c.Fill(RoundRect{kC, kC, 7.5f, 7.5f, 4.0f}, kRim);
  // The cap runs from y 2.5 to 14.5 inside a rim from 0.5 to 15.5, so the rim is two pixels thick
  // at the top and one at the bottom.
  c.Fill(RoundRect{kC, kC + 0.5f, 6.5f, 6.0f, 3.2f}, kCap);
}

void Dpad(Canvas& c, int dir) {  // 0 up, 1 down, 2 left, 3 right
  // The union makes the two bars one cross; the same cross, one pixel smaller on all sides, then
  // leaves the rim.
  c.Fill(Union{RoundRect{kC, kC, 2.8f, 7.5f, 1.0f}, RoundRect{kC, kC, 7.5f, 2.8f, 1.0f}}, kRim);
  c.Fill(Union{RoundRect{kC, kC, 1.8f, 6.5f, 0.6f}, RoundRect{kC, kC, 6.5f, 1.8f, 0.6f}}, kCap);
  // Offsets are indexed by dir, which must be 0 to 3. Up gives (0, -4.5), so the lit square is
  // centred at (8, 3.5), inside the upper arm.
  const float dx[] = {0, 0, -4.5f, 4.5f}, dy[] = {-4.5f, 4.5f, 0, 0};
  c.Fill(RoundRect{kC + dx[dir], kC + dy[dir], 1.6f, 1.6f, 0.5f}, kInk);
}

void Stick(Canvas& c, const char* letter) {
  c.Fill(Circle{kC, kC, 7.8f}, kRim);
  c.Fill(Circle{kC, kC, 6.8f}, kCap);
  // A ring 0.8 wide inside the cap tells a stick from a face button. The letter comes after it, so
  // the ring cannot cut through the text.
  c.Fill(Cut{Circle{kC, kC, 5.2f}, Circle{kC, kC, 4.4f}}, kDim);
  Text(c, letter, kInk);
}

// Both letter tables are indexed directly by position, so their order must match the one listed
// here and the numbers DrawGlyph passes.
void Face(Canvas& c, ControllerLayout layout, int position) {  // 0 south, 1 east, 2 west, 3 north
  RoundCap(c);
  switch (layout) {
    case ControllerLayout::Xbox: {
      static const char* const kLetters[] = {"A", "B", "X", "Y"};
      const Rgba8 kColours[] = {Hex(0x62d96b), Hex(0xf0605a), Hex(0x5aa2ff), Hex(0xf4cc4a)};
      Text(c, kLetters[position], kColours[position]);
      break;
    }
    case ControllerLayout::PlayStation: {
      const float k = kC;
      switch (position) {
        case 0:  // cross
          c.Fill(Union{Capsule{k - 3.2f, k - 3.2f, k + 3.2f, k + 3.2f, 0.9f},
                       Capsule{k - 3.2f, k + 3.2f, k + 3.2f, k - 3.2f, 0.9f}},
                 Hex(0x8cb4f5));
          break;
        case 1:  // circle
          c.Fill(Cut{Circle{k, k, 4.0f}, Circle{k, k, 2.4f}}, Hex(0xf27a7a));
          break;
        case 2:  // square
          c.Fill(Cut{RoundRect{k, k, 3.6f, 3.6f, 0.4f}, RoundRect{k, k, 2.0f, 2.0f, 0.2f}}, Hex(0xf09ae0));
          break;
        default: {  // triangle
          Polygon outer{k, k - 4.2f, k + 4.4f, k + 3.2f, k - 4.4f, k + 3.2f};
          Polygon inner{k, k - 1.6f, k + 2.2f, k + 2.0f, k - 2.2f, k + 2.0f};
          c.Fill(Cut{outer, inner}, Hex(0x5fe0b4));
          break;
        }
      }
      break;
    }
    case ControllerLayout::Nintendo: {
      static const char* const kLetters[] = {"B", "A", "Y", "X"};  // by position on the pad
      Text(c, kLetters[position], kInk);
      break;
    }
  }
}

void DrawGlyph(Canvas& c, ControllerLayout layout, std::string_view control) {
  // Rows are picked by the layout's numeric value and so must follow the enum's order. Columns are
  // left shoulder, right shoulder, left trigger, right trigger.
  static const char* const kShoulders[kControllerLayoutCount][4] = {
      {"LB", "RB", "LT", "RT"}, {"L1", "R1", "L2", "R2"}, {"L", "R", "ZL", "ZR"}};
  const auto& names = kShoulders[int(layout)];
  if (control == "South") return Face(c, layout, 0);
  if (control == "East") return Face(c, layout, 1);
  if (control == "West") return Face(c, layout, 2);
  if (control == "North") return Face(c, layout, 3);
  if (control == "LeftShoulder" || control == "RightShoulder") {
    PillCap(c, 7.5f, 5.0f);
    return Text(c, names[control == "LeftShoulder" ? 0 : 1], kInk);
  }
  if (control == "LeftTrigger" || control == "RightTrigger") {
    TriggerCap(c);
    // Text drops one pixel because the trigger's dark area is centred lower than the canvas.
    return Text(c, names[control == "LeftTrigger" ? 2 : 3], kInk, 1);
  }
  if (control == "LeftStick") return Stick(c, layout == ControllerLayout::PlayStation ? "L3" : "L");
  if (control == "RightStick") return Stick(c, layout == ControllerLayout::PlayStation ? "R3" : "R");
  if (control == "DpadUp") return Dpad(c, 0);
  if (control == "DpadDown") return Dpad(c, 1);
  if (control == "DpadLeft") return Dpad(c, 2);
  if (control == "DpadRight") return Dpad(c, 3);
  if (control == "Back" || control == "Start") {
    bool start = control == "Start";
    PillCap(c, 6.5f, 4.5f);
    if (layout == ControllerLayout::Nintendo) return Text(c, start ? "+" : "-", kInk);
    if (layout == ControllerLayout::Xbox && !start) {  // view: two overlapping windows
      // The rear window is a hollow frame; the solid front one is painted second and covers its
      // lower right corner.
      c.Fill(Cut{RoundRect{kC - 1, kC - 1, 2.6f, 2.0f, 0.3f}, RoundRect{kC - 1, kC - 1, 1.6f, 1.0f, 0.2f}}, kInk);
      c.Fill(RoundRect{kC + 1.5f, kC + 1.2f, 2.4f, 1.8f, 0.3f}, kInk);
      return;
    }
    // Xbox menu and PlayStation options: three lines; PlayStation share: a short bar and a dot.
    if (start) {
      for (float y : {-2.5f, 0.0f, 2.5f}) c.Fill(RoundRect{kC, kC + y, 3.2f, 0.75f, 0.3f}, kInk);
    } else {
      c.Fill(Circle{kC, kC - 1.2f, 1.5f}, kInk);
      c.Fill(RoundRect{kC, kC + 2.2f, 2.8f, 0.75f, 0.3f}, kInk);
    }
    return;
  }
  // The ring is the same for all layouts. A name that matches no branch leaves the canvas as it
  // was.
  if (control == "Guide") {
    RoundCap(c);
    c.Fill(Cut{Circle{kC, kC, 3.6f}, Circle{kC, kC, 2.5f}}, kInk);
  }
}

}  // namespace

void AddGlyphSheets(std::vector<Sheet>& out) {
  for (int l = 0; l < kControllerLayoutCount; l++)
    for (const char* control : GlyphControls()) {
      auto layout = ControllerLayout(l);
      // The default plain finish adds no outline, since the light rim already sets the cap apart.
      out.push_back(MakeSheet({GlyphSprite(layout, control), kSize, kSize},
                              [layout, control](Canvas& c, int) { DrawGlyph(c, layout, control); }));
    }
}

}  // namespace lf::art
