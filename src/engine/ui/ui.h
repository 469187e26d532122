#pragma once
// The user interface: a screen-space canvas in canvas pixels (output pixels / the
// renderer's uiScale, origin top-left, y down), laid out by anchors so that HUD corners
// stay in their corners on a 16:9 monitor and on a phone held sideways.
//
// A UI tree is a subtree of scene objects under an object carrying UICanvas. Each object
// may carry a UIRect (its placement; without one it takes its parent's rect), graphics
// (UIImage, UIText, UISlider) drawn in hierarchy order, one selectable (UIButton,
// UISlider) and a UICanvasGroup (opacity and interactivity for its subtree).
// The EventSystem component handles pointer, touch, keyboard and controller input for
// every canvas once per frame, in its OnUpdate.
//
// Only elements active in the scene, under a canvas, whose groups are interactable,
// block raycasts and are visible take input.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/recycling_allocator.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite_renderer.h"

namespace lf {

struct Sprite;
class UISelectable;

/// A rectangle in canvas pixels.
struct UIBox {
  Vec2 min, size;
  Vec2 max() const { return min + size; }
  Vec2 Center() const { return min + size * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y; }
};

/// Placement of a UI object relative to its parent's rect. Anchors and pivot are 0..1
/// with (0, 0) the parent's top-left and (1, 1) its bottom-right. With both anchors at
/// one point the rect is `size` big, its pivot `position` pixels from that point; with
/// anchors apart the rect stretches between them and `size` is added to that span.
class UIRect : public Component {
  LF_COMPONENT(UIRect)

 public:
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 position;  ///< canvas pixels from the anchor point to the pivot
  Vec2 size{100, 30};

  /// Anchored at one point of the parent (corners stay in corners).
  void Anchor(Vec2 anchor, Vec2 pivot_, Vec2 position_, Vec2 size_) {
    anchorMin = anchorMax = anchor;
    pivot = pivot_;
    position = position_;
    size = size_;
  }
  /// Fills the parent, inset by `inset` pixels on every side.
  void Stretch(float inset = 0) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    position = {};
    size = {-2 * inset, -2 * inset};
  }
  /// The rect within a parent rect.
  UIBox Compute(const UIBox& parent) const;
  /// The rect on the canvas from the last layout: the drawing's, or the event system's
  /// pass, which lays out only the objects on the way to a selectable.
  const UIBox& screenRect() const { return screen_; }

 private:
  friend class UICanvas;
  UIBox screen_;
};

/// Opacity and interactivity for a subtree: alpha multiplies the drawing of everything
/// below; a group that is not interactable (or does not block raycasts) lets none of its
/// selectables take input.
class UICanvasGroup : public Component {
  LF_COMPONENT(UICanvasGroup)

 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  /// Called when the player backs out (Escape, controller B) while this screen has the
  /// focus, or while no element does and this is the last group shown with a hook.
  std::function<void()> onCancel;
};

/// A component that draws into its canvas, in hierarchy order.
class UIGraphic : public Component {
 public:
  /// Adds this element's commands for `rect`. `alpha` is the groups' product, `tint` the
  /// state colour of a selectable on the same object (white otherwise).
  virtual void Emit(DrawList& out, const UIBox& rect, float alpha, Color tint, int16_t order) = 0;
};

/// A sprite stretched over the rect, or a flat colour when there is none.
class UIImage : public UIGraphic {
  LF_COMPONENT(UIImage)

 public:
  const Sprite* sprite = nullptr;
  Color color = Color::White();  ///< the flat colour, or the sprite's tint
  void Emit(DrawList& out, const UIBox& rect, float alpha, Color tint, int16_t order) override;
};

enum class TextAlign : uint8_t { Left, Center, Right };

/// A label in the pixel font, centred vertically in its rect.
class UIText : public UIGraphic {
  LF_COMPONENT(UIText)

 public:
  int scale = 1;  ///< canvas pixels per font pixel
  /// No capital letter is drawn shorter than this many window pixels: text that would be
  /// is drawn at the next whole scale that reaches it (so lay out small text with room).
  static inline int minimumLetterPx = 9;
  /// The scale the text is drawn at with a canvas of `uiScale` output pixels per canvas pixel.
  int DrawnScale(int uiScale) const;
  Color color = Color::White();
  TextAlign align = TextAlign::Center;

  /// Copies into owned storage only when the text changed (no allocation in steady play
  /// once the storage is big enough).
  void SetText(std::string_view t) {
    if (t != text_) text_.assign(t);
  }
  std::string_view text() const { return text_; }
  void Emit(DrawList& out, const UIBox& rect, float alpha, Color tint, int16_t order) override;

 private:
  // From the recycling: a rebuilt scene's labels take the last one's text storage.
  std::basic_string<char, std::char_traits<char>, RecycledAllocator<char>> text_;
};

/// Something the player can point at, select and press.
class UISelectable : public UIGraphic {
 public:
  enum class State : uint8_t { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  /// Reached by the keyboard's and controller's focus moves; false for what only a pointer
  /// or a finger presses (the HUD's pause button: WASD in play must not land on it).
  bool navigable = true;
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{1.0f, 0.85f, 0.45f, 1};
  Color pressedColor{0.7f, 0.6f, 0.35f, 1};
  Color disabledColor{0.45f, 0.45f, 0.45f, 0.6f};
  /// A frame drawn round it while it has the focus (or is pressed), so the focus reads
  /// by brightness and not by a change of hue alone; none while its opacity is 0.
  Color focusFrameColor{0, 0, 0, 0};
  float focusFrameWidth = 2;             ///< canvas pixels
  std::function<void()> onPointerEnter;  ///< the pointer moved onto it
  std::function<void()> onSelect;        ///< it took the focus
  std::function<void()> onDeselect;      ///< it lost the focus

  State state() const { return state_; }
  Color StateColor() const;
  /// The rect from the last layout.
  const UIBox& rect() const { return rect_; }
  /// Active, under a canvas, interactable, in interactable visible groups (as of the last
  /// layout).
  bool Usable() const;

  void OnEnable() override;
  void OnDisable() override;
  /// Draws the focus frame while highlighted or pressed.
  void Emit(DrawList& out, const UIBox& rect, float alpha, Color tint, int16_t order) override;

  // Called by the event system.
  virtual void Submit() {}
  /// A direction pressed while focused; returns true when it used it (a slider's
  /// left/right), false to move the focus on.
  virtual bool Move(Vec2) { return false; }
  virtual void PointerDown(Vec2) {}
  virtual void Drag(Vec2) {}
  virtual void Click() {}

 private:
  friend class UICanvas;
  friend class EventSystem;
  State state_ = State::Normal;
  UIBox rect_;
  uint64_t layoutStamp_ = 0;
  int order_ = 0;
  float groupAlpha_ = 1;
  bool groupInteractable_ = true;
};

/// A push button. Its look is the UIImage on the same object (tinted by the state
/// colours); a label is an optional child with a UIText.
class UIButton : public UISelectable {
  LF_COMPONENT(UIButton)

 public:
  std::function<void()> onClick;
  /// Runs first at each press, with or without an onClick (a menu's click sound).
  std::function<void()> onPress;
  /// Runs onPress and onClick if the button is interactable (tests, scripts).
  void Press() {
    if (!interactable) return;
    if (onPress) onPress();
    if (onClick) onClick();
  }
  void Submit() override { Press(); }
  void Click() override { Press(); }
};

/// A horizontal slider with a value 0..1: dragged by the pointer, moved by left/right
/// when focused.
class UISlider : public UISelectable {
  LF_COMPONENT(UISlider)

 public:
  float step = 0.1f;  ///< keyboard/controller step, and the snap of every value (0: none)
  Color trackColor{0.2f, 0.22f, 0.28f, 1};
  Color fillColor{0.25f, 0.75f, 0.8f, 1};
  Color handleColor{0.9f, 0.95f, 1.0f, 1};
  /// Called whenever the value changes, by the player or by SetValue.
  std::function<void(float)> onValueChanged;

  float value() const { return value_; }
  /// Sets the value (clamped, snapped to the step) and notifies when it changed.
  void SetValue(float v);
  void SetValueWithoutNotify(float v) { value_ = Snap(v); }

  bool Move(Vec2 dir) override;
  void PointerDown(Vec2 p) override { Drag(p); }
  void Drag(Vec2 p) override;
  void Emit(DrawList& out, const UIBox& rect, float alpha, Color tint, int16_t order) override;

 private:
  float Snap(float v) const;
  float value_ = 1;
};

/// The look of every screen: one palette, set once by the game (the screens it builds and
/// the ones the engine builds itself, such as the controls screen, share it). Until the
/// game sets one, a plain default.
struct UIStyle {
  Color veil{0.02f, 0.03f, 0.05f, 0.8f};     ///< over the game or the menu's floor behind a screen
  Color window{0.05f, 0.06f, 0.09f, 0.96f};  ///< a screen's window
  Color text{0.9f, 0.95f, 1.0f, 1};
  Color dimText{0.62f, 0.7f, 0.8f, 1};      ///< headers and captions
  Color warningText{1.0f, 0.62f, 0.3f, 1};  ///< a binding that clashes with another
  Color promptText{1.0f, 0.85f, 0.45f, 1};  ///< what the screen waits for
  Color buttonNormal{0.1f, 0.14f, 0.2f, 1};
  Color buttonHighlighted{0.12f, 0.24f, 0.3f, 1};
  Color buttonPressed{0.08f, 0.18f, 0.22f, 1};
  Color buttonDisabled{0.08f, 0.09f, 0.11f, 1};
  Color focusFrame{0.55f, 1.0f, 1.0f, 1};
  float focusFrameWidth = 2;

  static const UIStyle& current();
  static void Set(const UIStyle& style);
  /// Gives a selectable the state colours and the focus frame (its image should be white,
  /// tinted by the state).
  void Apply(UISelectable& s) const;
};

/// Objects by their handles (sorted keys): those on the way down to a selectable, which
/// are all the event system's layout pass has to reach.
struct UIObjectSet {
  static uint64_t Key(ObjectHandle h) { return uint64_t(h.index) << 32 | h.generation; }
  static uint64_t Bit(ObjectHandle h) { return uint64_t(1) << (h.index & 63); }
  const uint64_t* first = nullptr;
  const uint64_t* last = nullptr;
  uint64_t bits = 0;  ///< Bit of every member: most others are turned away without a search
  bool Has(ObjectHandle h) const { return (bits & Bit(h)) && Search(h); }

 private:
  bool Search(ObjectHandle h) const;
};

/// The root of a UI tree: lays out and draws its subtree in screen space.
class UICanvas : public Component, public Drawable {
  LF_COMPONENT(UICanvas)

 public:
  int16_t sortOrder = 0;  ///< canvases with a higher order draw on top and take input first

  void OnEnable() override;
  void OnDisable() override;
  void Collect(DrawList& out, float alpha) override;
  /// Computes the rects and the groups' effect on the selectables below; with `reach`,
  /// only down the objects in it (the rects elsewhere wait for the drawing).
  void Layout(uint64_t stamp, int& order, const UIObjectSet* reach = nullptr);
  static const std::vector<UICanvas*>& All();

 private:
  void Walk(GameObject& o, const UIBox& parent, float alpha, bool interactable, DrawList* out, uint64_t stamp,
            int& order, const UIObjectSet* reach);
  DrawableRegistration registration_;
};

/// The UI's event handling, once per frame in OnUpdate: pointer hover and clicks (mouse
/// and touch taps), focus moved by direction to the nearest selectable that way, submit
/// and cancel. One per scene with a UI.
class EventSystem : public Component {
  LF_COMPONENT(EventSystem)

 public:
  static EventSystem* current() { return current_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

  UISelectable* selected() const;
  /// Moves the focus (onDeselect for the old, onSelect for the new; null clears it).
  void SetSelected(UISelectable* s);
  UISelectable* hovered() const;

  /// Presses the button on the active object of that name if it is shown: enabled,
  /// interactable, in interactable groups whose alpha is above 0.5. False otherwise.
  static bool PressButtonByName(std::string_view objectName);
  /// Whether a usable selectable lies under a canvas point (touch: UI, not a stick).
  static bool HitTest(Vec2 canvasPoint);
  /// The shorter side, in canvas pixels, of the smallest button or slider shown (usable, in
  /// groups more than half opaque) as of the last layout; 0 when none is.
  static float SmallestTargetSide();
  /// Where the button or slider on the active object of that name is, in canvas pixels, as
  /// of the last layout; false when it is not shown and usable.
  static bool TargetRect(std::string_view objectName, UIBox& out);

 private:
  void LayoutAll();
  UISelectable* TopmostAt(Vec2 p) const;
  UISelectable* FirstUsable() const;
  UISelectable* Neighbour(const UISelectable& from, Vec2 dir) const;
  void Cancel();

  static EventSystem* current_;
  ComponentHandle selected_, hovered_, pressed_;
  uint64_t stamp_ = 0;
  RecycledVector<UICanvas*> sorted_;  // reused every frame, and by the next scene's
  // Every selectable's object and its parents (sorted, repeats dropped), made again at each
  // layout pass; more than fit, and the pass goes everywhere.
  static constexpr size_t kMaxReach = 512;
  std::array<uint64_t, kMaxReach> reach_{};
};

}  // namespace lf
