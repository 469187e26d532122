/*
 * Builds each widget as a new child object of the parent, adds the components that make it up and
 * returns the main one by reference, so the caller can go on adjusting it. Label, Button and
 * Slider all place themselves through Element, so anchor, pivot, position and size work alike in
 * each.
 */
#include "engine/ui/widgets.h"

#include "engine/game_object.h"
#include "engine/scene.h"

namespace lf::widgets {

GameObject& Element(GameObject& parent, std::string_view name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
  GameObject& o = parent.scene().CreateObject(name, &parent);
  o.Add<UIRect>().Anchor(anchor, pivot, pos, size);
  return o;
}

UIText& Label(GameObject& parent, std::string_view name, std::string_view text, Vec2 anchor, Vec2 pivot, Vec2 pos,
              Vec2 size, TextAlign align, int scale, Color color) {
  GameObject& o = Element(parent, name, anchor, pivot, pos, size);
  UIText& t = o.Add<UIText>();
  t.SetText(text);
  t.scale = scale;
  t.color = color;
  t.align = align;
  return t;
}

UIButton& Button(GameObject& parent, std::string_view name, std::string_view text, Vec2 anchor, Vec2 pivot, Vec2 pos,
                 Vec2 size, UIText** labelOut, int textScale, const UIStyle& style) {
  GameObject& o = Element(parent, name, anchor, pivot, pos, size);
  // A white image tinted by the style's state colours, framed while it has the focus.
  o.Add<UIImage>().color = Color::White();
  UIButton& b = o.Add<UIButton>();
  style.Apply(b);
  // The caption is a child with its own rect, stretched over the button's, so the caller gives
  // only the button's size.
  GameObject& l = parent.scene().CreateObject("Label", &o);
  l.Add<UIRect>().Stretch(2);
  UIText& t = l.Add<UIText>();
  t.SetText(text);
  t.scale = textScale;
  t.color = style.text;
  // The caller may pass null when it has no need to change the caption later.
  if (labelOut) *labelOut = &t;
  return b;
}

UISlider& Slider(GameObject& parent, std::string_view name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size,
                 const UIStyle& style) {
  GameObject& o = Element(parent, name, anchor, pivot, pos, size);
  // Only the focus colours and frame width come from the style; whatever is not set here keeps the
  // component's own defaults.
  UISlider& s = o.Add<UISlider>();
  // The handle stays pale (its tint is the state colour); the focus shows as the frame.
  s.highlightedColor = style.focusFrame;
  s.focusFrameColor = style.focusFrame;
  s.focusFrameWidth = style.focusFrameWidth;
  return s;
}

}  // namespace lf::widgets
