/*
 * Maps pad controls to glyph sprite names and sets those sprites into prompt labels. The lookups
 * narrow in steps, from an action to its binding, to a control name, to a sprite name, and ""
 * stands for no picture throughout. ShowPrompt writes the words with runs of spaces where pictures
 * belong, then puts child images over those runs at offsets measured from the same text.
 */
#include "core/controller_glyphs.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/font/pixel_font.h"
#include "engine/game_object.h"
#include "engine/render/sprite.h"
#include "engine/scene.h"
#include "engine/ui/ui.h"

namespace lf {

namespace {

// Each entry must match what Input::PadControlName returns letter for letter, as GlyphSprite
// compares the strings; it is also the tail of the sprite's name.
constexpr const char* kControls[] = {"South",    "East",      "West",       "North",        "Back",          "Guide",
                                     "Start",    "LeftStick", "RightStick", "LeftShoulder", "RightShoulder", "DpadUp",
                                     "DpadDown", "DpadLeft",  "DpadRight",  "LeftTrigger",  "RightTrigger"};
constexpr size_t kControlCount = std::size(kControls);

using NameTable = std::array<std::array<std::string, kControlCount>, kControllerLayoutCount>;

// Built on the first call and never changed after, so the c_str() pointers GlyphSprite hands out
// stay valid.
const NameTable& Names() {
  static const NameTable names = [] {
    NameTable t;
    for (int l = 0; l < kControllerLayoutCount; l++)
      for (size_t c = 0; c < kControlCount; c++)
        t[size_t(l)][c] = std::string("Glyph") + LayoutName(ControllerLayout(l)) + kControls[c];
    return t;
  }();
  return names;
}

}  // namespace

std::span<const char* const> GlyphControls() { return kControls; }

const char* LayoutName(ControllerLayout layout) {
  switch (layout) {
    case ControllerLayout::PlayStation: return "PlayStation";
    case ControllerLayout::Nintendo: return "Nintendo";
    case ControllerLayout::Xbox: break;
  }
  return "Xbox";
}

const char* GlyphSprite(ControllerLayout layout, const char* control) {
  for (size_t c = 0; c < kControlCount; c++)
    if (std::strcmp(control, kControls[c]) == 0) return Names()[size_t(layout)][c].c_str();
  return "";
}

const char* GlyphSprite(ControllerLayout layout, const InputSource& s) {
  const char* control = Input::PadControlName(s);
  return *control ? GlyphSprite(layout, control) : "";
}

const char* ControllerGlyph(const Input& in, ActionId action, int slot) {
  const ActionBinding& b = in.GetBinding(action, InputDevice::Controller, slot);
  // A binding with several sources is pictured by its first alone.
  return b.empty() ? "" : GlyphSprite(in.controllerLayout(), b.sources[0]);
}

const char* PromptGlyph(const Input& in, ActionId action) {
  return in.lastInput() == InputKind::Controller ? ControllerGlyph(in, action) : "";
}

namespace {

// How far the pen moves over `text`: trailing spaces count, unlike in a measured width.
int Advance(const std::string& text, int scale) {
  static thread_local std::string closed;  // kept: measuring allocates nothing once it has room
  // The closing "I" turns trailing spaces into inner ones so that they are measured; its own width
  // is taken off again.
  closed.assign(text).append("I");
  return PixelFont::MeasureWidth(closed, scale) - PixelFont::MeasureWidth("I", scale);
}

}  // namespace

void ShowPrompt(UIText& label, std::span<const PromptPiece> pieces) {
  const int scale = label.scale < 1 ? 1 : label.scale;
  // A glyph is drawn 16 pixels square, doubled for the big titles' sizes: never smaller
  // than its art, as tall as the capitals or more.
  const float side = 16.0f * float(scale > 2 ? scale / 2 : 1);
  const int spaceWidth = Advance(" ", scale);
  // Rounded up to whole spaces, with room for `scale` pixels on either side: at scale 2, with
  // spaces 8 wide, (16 + 4 + 7) / 8 gives 3 spaces, 24 pixels for a 16-pixel glyph.
  const int gapSpaces = (int(side) + 2 * scale + spaceWidth - 1) / spaceWidth;
  // Kept from one prompt to the next (the game over shows one each time): no allocation
  // once they have room.
  static thread_local std::string gap, line;
  gap.assign(size_t(gapSpaces), ' ');
  line.clear();
  struct Placed {
    const Sprite* sprite;
    int start;
  };
  static thread_local std::vector<Placed> placed;
  placed.clear();
  for (const PromptPiece& p : pieces) {
    line += p.text;
    const Sprite* sprite = p.glyph && *p.glyph ? SpriteLibrary::Find(p.glyph) : nullptr;
    if (!sprite) {
      line += p.word;
      continue;
    }
    // Measured before the gap is appended, so `start` is the gap's left edge.
    placed.push_back({sprite, Advance(line, scale)});
    line += gap;
  }
  label.SetText(line);

  // The label centres its measured width (trailing spaces left out) in its rect.
  GameObject& owner = label.gameObject();
  const float left = -0.5f * float(PixelFont::MeasureWidth(line, scale));
  const float gapWidth = float(Advance(gap, scale));
  size_t used = 0;
  // Reuses earlier pictures in child order; `used` moves on only when one is filled, and spare
  // ones are switched off.
  for (size_t i = 0; i < owner.childCount(); i++) {
    GameObject* c = owner.child(i);
    if (!c || c->name() != "PromptGlyph") continue;
    UIImage* image = c->Get<UIImage>();
    bool on = used < placed.size() && image;
    c->SetActive(on);
    if (!on) continue;
    image->sprite = placed[used].sprite;
    if (UIRect* r = c->Get<UIRect>()) r->position = Vec2(left + float(placed[used].start) + gapWidth * 0.5f, 0);
    used++;
  }
  for (; used < placed.size(); used++) {
    GameObject& c = owner.scene().CreateObject("PromptGlyph", &owner);
    c.Add<UIRect>().Anchor({0.5f, 0.5f}, {0.5f, 0.5f}, {left + float(placed[used].start) + gapWidth * 0.5f, 0},
                           {side, side});
    c.Add<UIImage>().sprite = placed[used].sprite;
  }
}

void ShowPrompt(UIText& label, std::string_view words) {
  // The empty glyph leaves `placed` empty, which switches off every picture child.
  const PromptPiece only[] = {{words, "", ""}};
  ShowPrompt(label, only);
}

}  // namespace lf
