/*
 * Builds menu elements from a parent, a name and a Spot, mostly through the engine's widgets, with
 * colours from the one palette in Style(). The plain builders only make and place; MenuButton()
 * passes its button on to MenuCues(), which ties it to the focus highlight and the menu sounds.
 * Those sounds find their player through UISounds::current at the moment they play, so elements
 * and the UISounds component may be created in either order.
 */
#include "content/ui_kit.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/platform.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/scene.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/ui/ui.h"
#include "engine/ui/widgets.h"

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

// One mutable instance shared by all callers: a change shows only in what reads it afterwards.
LayoutMetrics& Metrics() {
  static LayoutMetrics metrics;
  return metrics;
}

// Example: UI scale 3, output 1600 wide, window 800 wide give 3 * 800 / 1600 = 1.5 CSS pixels per
// canvas pixel, and 44 / 1.5 = 29.3 rounds up to 30.
float TouchTargetSide() {
  if (!platform::TouchScreen()) return 0;
  Engine* e = Engine::current();
  Input* in = Input::current();
  if (!e || !in) return 0;
  const Vec2 output = e->renderer().outputSize(), window = in->windowSize();
  // Both widths end up in a divisor; 0 tells Target() to enforce no minimum.
  if (output.x <= 0 || window.x <= 0) return 0;
  // CSS pixels per canvas pixel: output pixels per canvas pixel, over those per CSS pixel.
  const float css = float(e->renderer().uiScale()) * window.x / output.x;
  constexpr float kThumbCss = 44;
  return std::ceil(kThumbCss / css);
}

// Each side is raised on its own: with a minimum of 30, 76 x 19 becomes 76 x 30.
Vec2 Target(Vec2 size) {
  const float side = TouchTargetSide();
  return {std::max(size.x, side), std::max(size.y, side)};
}

void InstallStyle() {
  UIStyle::Set(Style());
  // A copy, not a link: a letter size changed in Metrics() later needs another call to reach
  // UIText.
  UIText::minimumLetterPx = Metrics().minimumLetterPx;
}

// Needs a current scene, which is dereferenced unchecked; `order` must fit 16 bits.
GameObject& Canvas(std::string_view name, GameObject* parent, int order, bool withEvents) {
  Scene& scene = *Scene::current();
  GameObject& o = scene.CreateObject(name, parent);
  o.Add<UIRect>().Stretch();
  o.Add<UICanvas>().sortOrder = int16_t(order);
  if (withEvents) o.Add<EventSystem>();
  return o;
}

// Reuses a rect the object already has, so it can also move an element placed earlier.
UIRect& Place(GameObject& o, const Spot& at) {
  UIRect* r = o.Get<UIRect>();
  if (!r) r = &o.Add<UIRect>();
  r->Anchor(at.anchor, at.pivot, at.pos, at.size);
  return *r;
}

GameObject& Element(GameObject& parent, std::string_view name, const Spot& at) {
  return widgets::Element(parent, name, at.anchor, at.pivot, at.pos, at.size);
}

GameObject& Panel(GameObject& parent, std::string_view name, const Spot& at, Color color) {
  GameObject& o = Element(parent, name, at);
  o.Add<UIImage>().color = color;
  return o;
}

UIImage& Image(GameObject& parent, std::string_view name, const Spot& at, std::string_view sprite) {
  UIImage& image = Element(parent, name, at).Add<UIImage>();
  image.sprite = SpriteLibrary::Get(sprite);
  return image;
}

UIText& Label(GameObject& parent, std::string_view name, std::string_view text, const Spot& at, int scale, Color color,
              TextAlign align) {
  return widgets::Label(parent, name, text, at.anchor, at.pivot, at.pos, at.size, align, scale, color);
}

UIButton& Button(GameObject& parent, std::string_view name, std::string_view label, const Spot& at,
                 std::function<void()> onClick, int textScale) {
  // Slate at rest, lighter with the focus and framed in teal, so the focus reads by brightness.
  UIButton& b = widgets::Button(parent, name, label, at.anchor, at.pivot, at.pos, at.size, nullptr, textScale, Style());
  b.onClick = std::move(onClick);
  return b;
}

UIButton& MenuButton(GameObject& parent, std::string_view name, std::string_view label, const Spot& at,
                     std::function<void()> onClick, UISounds::Cue click, int textScale) {
  UIButton& b = Button(parent, name, label, at, std::move(onClick), textScale);
  MenuCues(b, click);
  return b;
}

// Takes over the element's select, deselect and pointer-enter handlers, and a button's press
// handler; onClick stays the caller's.
void MenuCues(UISelectable& s, UISounds::Cue click) {
  HighlightFix::AttachTo(s);
  UISounds::Hook(s, click);
}

// Found by the child's name, so renaming that child makes this return null.
UIText* ButtonLabel(UIButton& button) {
  GameObject* l = button.gameObject().FindChild("Label");
  return l ? l->Get<UIText>() : nullptr;
}

UISlider& Slider(GameObject& parent, std::string_view name, const Spot& at, std::function<void(float)> onChanged,
                 float value) {
  UISlider& s = widgets::Slider(parent, name, at.anchor, at.pivot, at.pos, at.size, Style());
  // Set silently and before the callback is attached, so building a slider does not report a
  // change.
  s.SetValueWithoutNotify(value);
  s.onValueChanged = std::move(onChanged);
  return s;
}

}  // namespace lf::ui

namespace lf {

// ---- The menus' sounds ------------------------------------------------------------------

UISounds* UISounds::current = nullptr;

// The component enabled last answers Play().
void UISounds::OnEnable() { current = this; }

void UISounds::OnDisable() {
  // When another has already taken over, disabling this one must not silence it.
  if (current == this) current = nullptr;
}

void UISounds::Play(Cue cue) {
  UISounds* s = current;
  if (!s) return;
  // Without a current component or a live source the cue is simply silent.
  AudioSource* a = cue == Cue::Move ? s->move.Get() : cue == Cue::Confirm ? s->confirm.Get() : s->back.Get();
  if (a) a->Play();
}

void UISounds::Hook(UISelectable& s, Cue click) {
  s.onSelect = [] { Play(Cue::Move); };
  // Other elements, such as sliders, get just the move sound, and `click` goes unused.
  if (auto* b = dynamic_cast<UIButton*>(&s)) b->onPress = [click] { Play(click); };
}

// ---- The focus highlight ----------------------------------------------------------------

void HighlightFix::AttachTo(UISelectable& button) {
  // Attaching twice reuses the component instead of adding a second.
  HighlightFix* fix = button.gameObject().Get<HighlightFix>();
  if (!fix) fix = &button.gameObject().Add<HighlightFix>();
  // The handlers hold a Ref and check it on each call, since they may outlive the component.
  Ref<HighlightFix> ref(fix);
  button.onPointerEnter = [ref] {
    if (HighlightFix* h = ref.Get()) h->OnPointerEnter();
  };
  button.onDeselect = [ref] {
    if (HighlightFix* h = ref.Get()) h->OnDeselect();
  };
}

}  // namespace lf
