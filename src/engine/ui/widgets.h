#pragma once
// Builders for the engine's generic widgets: an element placed by anchors, a label and a
// button drawn in the installed UI style (UIStyle::current()). The engine's own screens
// are built with them; the game's screens use the content's kit, which gives its look.
#include <string_view>

#include "engine/math.h"
#include "engine/ui/ui.h"

namespace lf {
class GameObject;
}  // namespace lf

namespace lf::widgets {

/// An empty element under `parent`: its `pivot` point `pos` canvas pixels from the parent's
/// `anchor` point (0..1, y down), `size` big.
GameObject& Element(GameObject& parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size);
/// A line of text in the style's text colour unless told otherwise.
UIText& Label(GameObject& parent, const char* name, std::string_view text, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size,
              TextAlign align, int scale = 1, Color color = UIStyle::current().text);
/// A button in the style's state colours with its text as the child "Label" (given back in
/// `labelOut` when asked).
UIButton& Button(GameObject& parent, const char* name, std::string_view text, Vec2 anchor, Vec2 pivot, Vec2 pos,
                 Vec2 size, UIText** labelOut = nullptr);

}  // namespace lf::widgets
