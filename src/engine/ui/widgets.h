#pragma once
// Builders for the engine's generic widgets: an element placed by anchors, a label, a
// button and a slider, each drawn in a UI style (the installed one, UIStyle::current(),
// unless told otherwise). The engine's own screens are built with them; the game's kit
// (content/ui_kit.h) builds its screens on them with the game's look.
#include <string_view>

#include "engine/math.h"
#include "engine/ui/ui.h"

namespace lf {
class GameObject;
}  // namespace lf

namespace lf::widgets {

/// An empty element under `parent`: its `pivot` point `pos` canvas pixels from the parent's
/// `anchor` point (0..1, y down), `size` big.
GameObject& Element(GameObject& parent, std::string_view name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size);
/// A line of text in the style's text colour unless told otherwise.
UIText& Label(GameObject& parent, std::string_view name, std::string_view text, Vec2 anchor, Vec2 pivot, Vec2 pos,
              Vec2 size, TextAlign align, int scale = 1, Color color = UIStyle::current().text);
/// A button in the style's state colours with its text as the child "Label" (given back in
/// `labelOut` when asked), `textScale` times the font's size.
UIButton& Button(GameObject& parent, std::string_view name, std::string_view text, Vec2 anchor, Vec2 pivot, Vec2 pos,
                 Vec2 size, UIText** labelOut = nullptr, int textScale = 1, const UIStyle& style = UIStyle::current());
/// A slider whose handle and focus frame take the style's focus colour.
UISlider& Slider(GameObject& parent, std::string_view name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size,
                 const UIStyle& style = UIStyle::current());

}  // namespace lf::widgets
