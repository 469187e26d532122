#include "engine/ui/widgets.h"

#include "engine/game_object.h"
#include "engine/scene.h"

namespace lf::widgets {

GameObject& Element(GameObject& parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
  GameObject& o = parent.scene().CreateObject(name, &parent);
  o.Add<UIRect>().Anchor(anchor, pivot, pos, size);
  return o;
}

UIText& Label(GameObject& parent, const char* name, std::string_view text, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size,
              TextAlign align, int scale, Color color) {
  GameObject& o = Element(parent, name, anchor, pivot, pos, size);
  UIText& t = o.Add<UIText>();
  t.SetText(text);
  t.align = align;
  t.scale = scale;
  t.color = color;
  return t;
}

UIButton& Button(GameObject& parent, const char* name, std::string_view text, Vec2 anchor, Vec2 pivot, Vec2 pos,
                 Vec2 size, UIText** labelOut) {
  GameObject& o = Element(parent, name, anchor, pivot, pos, size);
  // A white image tinted by the style's state colours, framed while it has the focus.
  o.Add<UIImage>().color = Color(1, 1, 1, 1);
  UIButton& b = o.Add<UIButton>();
  UIStyle::current().Apply(b);
  GameObject& l = parent.scene().CreateObject("Label", &o);
  l.Add<UIRect>().Stretch(2);
  UIText& t = l.Add<UIText>();
  t.SetText(text);
  t.color = UIStyle::current().text;
  if (labelOut) *labelOut = &t;
  return b;
}

}  // namespace lf::widgets
