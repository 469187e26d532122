#include "content/ui_kit.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/platform.h"
#include "engine/render/renderer.h"
#include "engine/scene.h"
#include "engine/ui/ui.h"

namespace lf::ui {

const UIStyle& Style() {
  static const UIStyle style = [] {
    UIStyle s;
    s.veil = kVeil;
    s.window = kWindow;
    s.text = kText;
    s.dimText = kDim;
    s.warningText = kWarning;
    s.promptText = kGold;
    s.buttonNormal = kButtonNormal;
    s.buttonHighlighted = kButtonFocus;
    s.buttonPressed = kButtonPressed;
    s.buttonDisabled = kButtonDisabled;
    s.focusFrame = kFocusFrame;
    s.focusFrameWidth = 2;
    return s;
  }();
  return style;
}

LayoutMetrics& Metrics() {
  static LayoutMetrics metrics;
  return metrics;
}

float TouchTargetSide() {
  if (!platform::TouchScreen()) return 0;
  Engine* e = Engine::current();
  Input* in = Input::current();
  if (!e || !in) return 0;
  const Vec2 output = e->renderer().outputSize(), window = in->windowSize();
  if (output.x <= 0 || window.x <= 0) return 0;
  // CSS pixels per canvas pixel: output pixels per canvas pixel, over those per CSS pixel.
  const float css = float(e->renderer().uiScale()) * window.x / output.x;
  constexpr float kThumbCss = 44;
  return std::ceil(kThumbCss / css);
}

Vec2 Target(Vec2 size) {
  const float side = TouchTargetSide();
  return {std::max(size.x, side), std::max(size.y, side)};
}

void InstallStyle() {
  UIStyle::Set(Style());
  UIText::minimumLetterPx = Metrics().minimumLetterPx;
}

GameObject& Canvas(std::string_view name, GameObject* parent, int order, bool withEvents) {
  Scene& scene = *Scene::current();
  GameObject& o = scene.CreateObject(name, parent);
  o.Add<UIRect>().Stretch();
  o.Add<UICanvas>().sortOrder = int16_t(order);
  if (withEvents) o.Add<EventSystem>();
  return o;
}

UIRect& Place(GameObject& o, const Spot& at) {
  UIRect* r = o.Get<UIRect>();
  if (!r) r = &o.Add<UIRect>();
  r->Anchor(at.anchor, at.pivot, at.pos, at.size);
  return *r;
}

GameObject& Element(GameObject& parent, std::string_view name, const Spot& at) {
  GameObject& o = parent.scene().CreateObject(name, &parent);
  Place(o, at);
  return o;
}

GameObject& Panel(GameObject& parent, std::string_view name, const Spot& at, Color color) {
  GameObject& o = Element(parent, name, at);
  o.Add<UIImage>().color = color;
  return o;
}

UIText& Label(GameObject& parent, std::string_view name, std::string_view text, const Spot& at, int scale, Color color,
              TextAlign align) {
  GameObject& o = Element(parent, name, at);
  UIText& t = o.Add<UIText>();
  t.SetText(text);
  t.scale = scale;
  t.color = color;
  t.align = align;
  return t;
}

UIButton& Button(GameObject& parent, std::string_view name, std::string_view label, const Spot& at,
                 std::function<void()> onClick, int textScale) {
  GameObject& o = Element(parent, name, at);
  // A white image tinted by the state colours: slate at rest, lighter with the focus and
  // framed in teal, so the focus reads by brightness.
  o.Add<UIImage>().color = Color::White();
  UIButton& b = o.Add<UIButton>();
  Style().Apply(b);
  b.onClick = std::move(onClick);
  GameObject& text = parent.scene().CreateObject("Label", &o);
  text.Add<UIRect>().Stretch(2);
  UIText& t = text.Add<UIText>();
  t.SetText(label);
  t.scale = textScale;
  t.color = kText;
  return b;
}

UIText* ButtonLabel(UIButton& button) {
  GameObject* l = button.gameObject().FindChild("Label");
  return l ? l->Get<UIText>() : nullptr;
}

UISlider& Slider(GameObject& parent, std::string_view name, const Spot& at, std::function<void(float)> onChanged,
                 float value) {
  GameObject& o = Element(parent, name, at);
  UISlider& s = o.Add<UISlider>();
  // The handle stays pale (its tint is the state colour); the focus shows as the frame.
  s.highlightedColor = Color(0.55f, 1.0f, 1.0f, 1);
  s.focusFrameColor = kFocusFrame;
  s.focusFrameWidth = Style().focusFrameWidth;
  s.SetValueWithoutNotify(value);
  s.onValueChanged = std::move(onChanged);
  return s;
}

}  // namespace lf::ui
