#include "core/controller_glyphs.h"

#include <array>
#include <cstring>
#include <string>

namespace lf {

namespace {

constexpr const char* kControls[] = {"South",      "East",         "West",          "North",       "Back",
                                     "Guide",      "Start",        "LeftStick",     "RightStick",  "LeftShoulder",
                                     "RightShoulder", "DpadUp",    "DpadDown",      "DpadLeft",    "DpadRight",
                                     "LeftTrigger", "RightTrigger"};
constexpr size_t kControlCount = std::size(kControls);

using NameTable = std::array<std::array<std::string, kControlCount>, kControllerLayoutCount>;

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
  return b.empty() ? "" : GlyphSprite(in.controllerLayout(), b.sources[0]);
}

const char* PromptGlyph(const Input& in, ActionId action) {
  return in.lastInput() == InputKind::Controller ? ControllerGlyph(in, action) : "";
}

}  // namespace lf
