#include "content/ui_kit.h"

#include "engine/scene.h"
#include "engine/ui/ui.h"

namespace lf::ui {

GameObject& Canvas(std::string_view name, GameObject* parent, int order, bool withEvents) {
  Scene& scene = *Scene::current();
  GameObject& o = scene.CreateObject(name, parent);
  o.Add<UIRect>().Stretch();
  o.Add<UICanvas>().sortOrder = int16_t(order);
  if (withEvents) o.Add<EventSystem>();
  return o;
}

UIRect& Place(GameObject& o, Vec2 anchor, Vec2 pos, Vec2 size) {
  UIRect* r = o.Get<UIRect>();
  if (!r) r = &o.Add<UIRect>();
  r->Anchor(anchor, anchor, pos, size);
  return *r;
}

GameObject& Panel(GameObject& parent, std::string_view name, Vec2 anchor, Vec2 pos, Vec2 size, Color color) {
  GameObject& o = parent.scene().CreateObject(name, &parent);
  Place(o, anchor, pos, size);
  o.Add<UIImage>().color = color;
  return o;
}

UIText& Label(GameObject& parent, std::string_view name, std::string_view text, Vec2 anchor, Vec2 pos, Vec2 size,
              int scale, Color color) {
  GameObject& o = parent.scene().CreateObject(name, &parent);
  Place(o, anchor, pos, size);
  UIText& t = o.Add<UIText>();
  t.SetText(text);
  t.scale = scale;
  t.color = color;
  return t;
}

UIButton& Button(GameObject& parent, std::string_view name, std::string_view label, Vec2 anchor, Vec2 pos, Vec2 size,
                 std::function<void()> onClick, int textScale) {
  GameObject& o = parent.scene().CreateObject(name, &parent);
  Place(o, anchor, pos, size);
  o.Add<UIImage>().color = kButtonColor;
  UIButton& b = o.Add<UIButton>();
  b.onClick = std::move(onClick);
  b.normalColor = Color{0.75f, 0.85f, 0.95f, 1};
  b.highlightedColor = Color{0.55f, 1.0f, 1.0f, 1};
  GameObject& text = parent.scene().CreateObject("Label", &o);
  text.Add<UIRect>().Stretch();
  UIText& t = text.Add<UIText>();
  t.SetText(label);
  t.scale = textScale;
  t.color = kTextColor;
  return b;
}

UISlider& Slider(GameObject& parent, std::string_view name, Vec2 anchor, Vec2 pos, Vec2 size,
                 std::function<void(float)> onChanged, float value) {
  GameObject& o = parent.scene().CreateObject(name, &parent);
  Place(o, anchor, pos, size);
  UISlider& s = o.Add<UISlider>();
  s.SetValueWithoutNotify(value);
  s.onValueChanged = std::move(onChanged);
  return s;
}

}  // namespace lf::ui
