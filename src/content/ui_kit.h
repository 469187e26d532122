#pragma once
// The one kit every screen of the game is built with: the palette (dark slate windows,
// pale text, a bright teal focus frame), the menus' sounds and focus highlight, and
// builders for canvases, panels, labels, buttons and sliders in the pixel font, made on
// the engine's generic widgets (engine/ui/widgets.h). The engine's own screens (the
// controls screen) get the same palette through the UI style that InstallStyle hands over.
//
// Contrast, as WCAG measures it: every text colour here is at least 4.5:1 against the
// window, the button and the backing plates; the focus frame is over 3:1 against both.
#include <functional>
#include <string_view>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/ui/ui.h"

namespace lf {
class AudioSource;
class GameObject;

/// The menus' move, confirm and back sounds: one per menu scene, played for every screen
/// of it (the current one answers Play).
class UISounds : public Component {
  LF_COMPONENT(UISounds)

 public:
  enum class Cue { Move, Confirm, Back };
  static UISounds* current;

  Ref<AudioSource> move, confirm, back;

  static void Play(Cue cue);
  /// A move sound when the element takes the focus and, for a button, `click` before its
  /// action runs.
  static void Hook(UISelectable& s, Cue click = Cue::Confirm);

  void OnEnable() override;
  void OnDisable() override;
};

/// On a menu's buttons: answers the pointer entering and the button losing the selection,
/// doing nothing in either, so that the focus highlight stays where the keys or the pad
/// put it instead of following the pointer.
class HighlightFix : public Component {
  LF_COMPONENT(HighlightFix)

 public:
  void OnPointerEnter() {}
  void OnDeselect() {}
  /// Hooks the button's pointer-enter and deselect events to this component.
  static void AttachTo(UISelectable& button);
};
}  // namespace lf

namespace lf::ui {

// ---- The palette ----------------------------------------------------------------------
inline constexpr Color kVeil{0.02f, 0.03f, 0.05f, 0.8f};     ///< over what a screen covers
inline constexpr Color kWindow{0.05f, 0.06f, 0.09f, 0.96f};  ///< a screen's window
inline constexpr Color kPlate{0.03f, 0.04f, 0.07f, 0.82f};   ///< backing of text over the arena
inline constexpr Color kText{0.9f, 0.95f, 1.0f, 1};
inline constexpr Color kDim{0.62f, 0.7f, 0.8f, 1};  ///< captions and headers
inline constexpr Color kAccent{0.3f, 0.85f, 0.85f, 1};
inline constexpr Color kGold{1.0f, 0.85f, 0.35f, 1};  ///< the best score, the combo
inline constexpr Color kWarning{1.0f, 0.62f, 0.3f, 1};
inline constexpr Color kAlarm{0.95f, 0.3f, 0.25f, 1};  ///< "GAME OVER"
inline constexpr Color kHealth{0.45f, 1.0f, 0.55f, 1};
inline constexpr Color kArmor{0.5f, 0.75f, 1.0f, 1};
inline constexpr Color kButtonNormal{0.1f, 0.14f, 0.2f, 1};
inline constexpr Color kButtonFocus{0.12f, 0.24f, 0.3f, 1};
inline constexpr Color kButtonPressed{0.08f, 0.18f, 0.22f, 1};
inline constexpr Color kButtonDisabled{0.08f, 0.09f, 0.11f, 1};
inline constexpr Color kFocusFrame{0.55f, 1.0f, 1.0f, 1};

// ---- The metrics ----------------------------------------------------------------------
/// The sizes every screen is laid out with, in canvas pixels, kept in one place: a layout
/// for small or touch screens raises them here and the screens follow. The UI scale (output
/// pixels per canvas pixel) is the renderer's; text is never drawn with letters shorter
/// than `minimumLetterPx` window pixels whatever the scale (the engine's UIText floor).
struct LayoutMetrics {
  int text = 2;                 ///< the smallest text scale the screens lay out for
  float textHeight = 16;        ///< a line of that text
  float rowHeight = 19;         ///< a line of a table (its WATCH button's height too)
  float rowPitch = 23;          ///< one table line to the next: the buttons never touch
  float buttonHeight = 28;      ///< the menus' buttons
  float tabHeight = 24;         ///< a tab of a tabbed panel
  float smallButtonWidth = 76;  ///< a table line's button (WATCH)
  int minimumLetterPx = 9;      ///< window pixels; UIText::minimumLetterPx follows it
};
LayoutMetrics& Metrics();

/// On a touch screen, the canvas pixels that make 44 CSS pixels (a thumb's width, as the
/// platforms' guidelines have it) at the UI scale in use; 0 elsewhere.
float TouchTargetSide();
/// A button or slider's size with neither side under TouchTargetSide(): what every target
/// a finger may press is laid out with.
Vec2 Target(Vec2 size);

/// The palette as the engine's UI style.
const UIStyle& Style();
/// Hands the palette to the engine (the controls screen draws with it). Call once at start-up.
void InstallStyle();

// ---- Builders -------------------------------------------------------------------------

/// Where an element sits: its pivot `pos` canvas pixels from the `anchor` point of the
/// parent (0..1, y down: 0 is the top), `size` big.
struct Spot {
  Vec2 anchor{0.5f, 0.5f}, pivot{0.5f, 0.5f}, pos, size{100, 30};
};
/// Centred on the spot.
inline Spot Centred(Vec2 anchor, Vec2 pos, Vec2 size) { return {anchor, {0.5f, 0.5f}, pos, size}; }
/// Pinned by the same point of itself (a corner hugs its corner).
inline Spot Pinned(Vec2 anchor, Vec2 pos, Vec2 size) { return {anchor, anchor, pos, size}; }

/// A screen-space canvas (with an event system if `withEvents`) at the top level or under `parent`.
GameObject& Canvas(std::string_view name, GameObject* parent = nullptr, int order = 0, bool withEvents = true);
UIRect& Place(GameObject& o, const Spot& at);
/// An empty element (a group, a frame for others).
GameObject& Element(GameObject& parent, std::string_view name, const Spot& at);
/// A flat plate of colour.
GameObject& Panel(GameObject& parent, std::string_view name, const Spot& at, Color color = kWindow);
UIText& Label(GameObject& parent, std::string_view name, std::string_view text, const Spot& at, int scale = 1,
              Color color = kText, TextAlign align = TextAlign::Center);
/// A button in the palette's state colours with its label as the child "Label".
UIButton& Button(GameObject& parent, std::string_view name, std::string_view label, const Spot& at,
                 std::function<void()> onClick, int textScale = 2);
/// A kit button with the menus' sounds and focus highlight: a screen's button.
UIButton& MenuButton(GameObject& parent, std::string_view name, std::string_view label, const Spot& at,
                     std::function<void()> onClick, UISounds::Cue click = UISounds::Cue::Confirm, int textScale = 2);
/// The menus' sounds and focus highlight on a control built otherwise (a slider, a toggle).
void MenuCues(UISelectable& s, UISounds::Cue click = UISounds::Cue::Confirm);
/// An image showing the sprite named `sprite` (the HUD's frames and signs).
UIImage& Image(GameObject& parent, std::string_view name, const Spot& at, std::string_view sprite);
/// The label of a button the kit built.
UIText* ButtonLabel(UIButton& button);
UISlider& Slider(GameObject& parent, std::string_view name, const Spot& at, std::function<void(float)> onChanged,
                 float value = 1);

// The same, pinned (Pinned(anchor, pos, size)): the test scenes' short form.
inline GameObject& Panel(GameObject& parent, std::string_view name, Vec2 anchor, Vec2 pos, Vec2 size,
                         Color color = kWindow) {
  return Panel(parent, name, Pinned(anchor, pos, size), color);
}
inline UIText& Label(GameObject& parent, std::string_view name, std::string_view text, Vec2 anchor, Vec2 pos, Vec2 size,
                     int scale = 1, Color color = kText) {
  return Label(parent, name, text, Pinned(anchor, pos, size), scale, color);
}
inline UIButton& Button(GameObject& parent, std::string_view name, std::string_view label, Vec2 anchor, Vec2 pos,
                        Vec2 size, std::function<void()> onClick, int textScale = 1) {
  return Button(parent, name, label, Pinned(anchor, pos, size), std::move(onClick), textScale);
}
inline UISlider& Slider(GameObject& parent, std::string_view name, Vec2 anchor, Vec2 pos, Vec2 size,
                        std::function<void(float)> onChanged, float value = 1) {
  return Slider(parent, name, Pinned(anchor, pos, size), std::move(onChanged), value);
}

}  // namespace lf::ui
