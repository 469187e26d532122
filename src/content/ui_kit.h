#pragma once
// Small builders for the game's screens: canvases, panels, labels, buttons and sliders
// in the house style (dark slate plates, teal highlight, the pixel font).
#include <functional>
#include <string_view>

#include "engine/math.h"

namespace lf {
class GameObject;
class UIButton;
class UISlider;
class UIText;
class UIRect;
}  // namespace lf

namespace lf::ui {

inline constexpr Color kPanelColor{0.07f, 0.09f, 0.13f, 0.88f};
inline constexpr Color kButtonColor{0.16f, 0.22f, 0.30f, 1};
inline constexpr Color kTextColor{0.90f, 0.95f, 1.0f, 1};
inline constexpr Color kAccentColor{0.30f, 0.85f, 0.85f, 1};

/// A screen-space canvas (with an event system if `withEvents`) at the top level or under `parent`.
GameObject& Canvas(std::string_view name, GameObject* parent = nullptr, int order = 0, bool withEvents = true);
/// An element anchored at `anchor` (0..1 of the parent, y down: 0 is the top), its pivot
/// there, offset by `pos` canvas pixels.
UIRect& Place(GameObject& o, Vec2 anchor, Vec2 pos, Vec2 size);
GameObject& Panel(GameObject& parent, std::string_view name, Vec2 anchor, Vec2 pos, Vec2 size,
                  Color color = kPanelColor);
UIText& Label(GameObject& parent, std::string_view name, std::string_view text, Vec2 anchor, Vec2 pos, Vec2 size,
              int scale = 1, Color color = kTextColor);
UIButton& Button(GameObject& parent, std::string_view name, std::string_view label, Vec2 anchor, Vec2 pos, Vec2 size,
                 std::function<void()> onClick, int textScale = 1);
UISlider& Slider(GameObject& parent, std::string_view name, Vec2 anchor, Vec2 pos, Vec2 size,
                 std::function<void(float)> onChanged, float value = 1);

}  // namespace lf::ui
