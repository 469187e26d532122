#pragma once
// Input mapping: named actions (axes and buttons) read per player, fed by the keyboard
// and mouse, SDL game controllers (hot-plugged), floating touch sticks and injected
// input (headless scripts and tests).
//
// Reading: actions are resolved to an ActionId once (Input::Action("Pause")); reads by
// id do no string work. The string forms look the name up in a small table.
// Frame order: the engine calls BeginFrame() at the top of each logic frame, then feeds
// the frame's SDL events through HandleEvent(). Controllers are polled in BeginFrame,
// so a controller (also a virtual one in tests) works in headless runs that get no events.
//
// Axes lie in -1..1 with +x right and +y up on screen. "Pressed this frame" means the
// action went down during this logic frame (or was injected for it).
//
// SDL's types stay out of this header so that game code never sees them.
#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

union SDL_Event;

namespace lf {

class Input;
class Renderer;
struct ActionFrame;

/// An action resolved once by name; -1 means no such action.
struct ActionId {
  int16_t index = -1;
  constexpr bool Valid() const { return index >= 0; }
  constexpr bool operator==(const ActionId&) const = default;
};

/// The menus' own actions, which the engine defines and the UI kit reads: they follow the
/// game's actions in the table (see Input::UI).
enum class UIAction : int16_t { Up, Down, Left, Right, Submit, Cancel, Count };
inline constexpr int kUIActionCount = int(UIAction::Count);
/// The most actions a table holds (the game's and the menus').
inline constexpr int kMaxActions = 24;

/// The two kinds of device a binding belongs to.
enum class InputDevice : uint8_t { KeyboardMouse, Controller };
inline constexpr int kDeviceCount = 2;

/// How a controller's buttons are labelled, from its type: the face buttons are named by
/// position (SDL's A is the bottom one), so only the pictures differ.
enum class ControllerLayout : uint8_t { Xbox, PlayStation, Nintendo };
inline constexpr int kControllerLayoutCount = 3;

/// What the player used last: prompts show that device's controls.
enum class InputKind : uint8_t { KeyboardMouse, Controller, Touch };

/// One physical input. `sign` turns it: on an axis action a key gives sign × 1 while held
/// and a controller axis gives sign × its value; on a button action a controller axis is
/// held when sign × value passes 0.5 (triggers, a stick pushed to one side).
struct InputSource {
  enum class Kind : uint8_t { None, Key, MouseButton, MouseAimX, MouseAimY, PadButton, PadAxis };
  Kind kind = Kind::None;
  int8_t sign = 1;
  int16_t code = 0;  // SDL scancode, mouse button (1 left, 2 middle, 3 right), controller button or axis
  constexpr bool operator==(const InputSource&) const = default;
  /// Same physical input (the sign aside): two actions sharing it conflict.
  constexpr bool SameInput(const InputSource& o) const { return kind == o.kind && code == o.code; }
};

/// One binding of an action on one device: a button, a controller axis, or for an axis
/// action a pair of keys or buttons (positive and negative). Empty means unbound.
struct ActionBinding {
  static constexpr int kMaxSources = 4;
  std::array<InputSource, kMaxSources> sources{};
  int count = 0;
  bool Add(InputSource s) {
    if (count >= kMaxSources) return false;
    sources[size_t(count++)] = s;
    return true;
  }
  bool empty() const { return count == 0; }
  bool operator==(const ActionBinding& o) const;
};

/// The two virtual sticks that scripts and touch feed (0 left, 1 right).
enum class StickAxis : int8_t { None = -1, LeftX, LeftY, RightX, RightY };

/// One action: what the remapping screen shows, how it reads, and its defaults. The game
/// gives its own (Input::DefineActions); the menus' actions come with the engine.
struct ActionInfo {
  std::string name;         // "LeftStickHorizontal"
  std::string displayName;  // "Move right / left"
  bool axis = false;        // read with GetAxis; false: a button
  bool remappable = false;
  std::string positiveName;  // for axes: which way is positive ("right", "up")
  std::string negativeName;
  /// What a touch screen does it with ("Left half: drag"), shown on the controls screen; not
  /// remappable. "" where touch does not.
  std::string touchName;
  /// The stick axis that injected sticks and touch add to this action.
  StickAxis stick = StickAxis::None;
  /// Defaults by device: the primary binding and the alternate.
  std::array<std::array<ActionBinding, 2>, kDeviceCount> defaults{};
  /// While this button action is held, this virtual stick (0 left, 1 right) reads at full
  /// length along the aim (the game's Fire holds the right stick); -1: none.
  int8_t holdsStick = -1;
};

/// Each action holds a primary and an alternate binding per device.
inline constexpr int kBindingSlots = 2;

/// A player's view of the actions. Any controller, the keyboard and mouse and touch all
/// drive player 0; other players read nothing until more devices are assigned.
class InputPlayer {
 public:
  int id() const { return id_; }
  float GetAxis(ActionId a) const;
  float GetAxis(std::string_view action) const;
  /// Two axes read together: (horizontal, vertical).
  Vec2 GetAxis2D(ActionId h, ActionId v) const { return {GetAxis(h), GetAxis(v)}; }
  Vec2 GetAxis2D(std::string_view h, std::string_view v) const;
  /// Held now.
  bool GetButton(ActionId a) const;
  bool GetButton(std::string_view action) const;
  /// Went down during this frame.
  bool GetButtonDown(ActionId a) const;
  bool GetButtonDown(std::string_view action) const;
  /// Rumble on every controller of this player: motor 0 low frequency, 1 high; level 0..1,
  /// duration in seconds of unscaled time. No effect without a controller.
  void SetVibration(int motor, float level, float duration) const;

 private:
  friend class Input;
  Input* input_ = nullptr;
  int id_ = 0;
};

/// Where a capture for the remapping screen stands.
enum class CaptureState : uint8_t { Idle, Waiting, Done, Cancelled, TimedOut };

class Input {
 public:
  static constexpr int kMaxPlayers = 4;
  static constexpr float kDefaultDeadZone = 0.15f;
  static constexpr float kCaptureTimeout = 5.0f;     // seconds of unscaled time
  static constexpr float kTouchStickRadius = 40.0f;  // canvas pixels of drag for a full stick
  /// Controller sticks are read in steps of 1/kAxisSteps (finer than any stick's noise),
  /// and the autopilot pushes its sticks in whole steps too: a replay stores a change of
  /// such a value as a small whole number of steps (others as they are).
  static constexpr int kAxisSteps = 4096;
  static float OnAxisSteps(float v) { return std::round(v * float(kAxisSteps)) / float(kAxisSteps); }
  static Vec2 OnAxisSteps(Vec2 v) { return {OnAxisSteps(v.x), OnAxisSteps(v.y)}; }

  /// Loads the stored bindings (Prefs must be open; defaults otherwise).
  Input();
  ~Input();
  Input(const Input&) = delete;  // owns controller handles and the touch stick drawable
  Input& operator=(const Input&) = delete;

  /// The running engine's input (the most recently constructed Input).
  static Input* current() { return current_; }

  /// Called by the engine at the top of every logic frame, before the frame's events.
  void BeginFrame();
  /// Called by the engine for every SDL event (windowed runs).
  void HandleEvent(const SDL_Event& e);

  // ---- Actions ------------------------------------------------------------------------
  /// Sets the game's actions (in this order, ids 0..n-1; the menus' actions follow) for
  /// every Input from now on, the running one included, whose bindings are then reloaded.
  /// False (with `error` set, nothing changed) when there are too many or a name repeats.
  static bool DefineActions(std::vector<ActionInfo> gameActions, std::string* error = nullptr);
  /// Number of actions in the table, the menus' included.
  static int actionCount();
  /// The id of a named action, or an invalid id.
  static ActionId Action(std::string_view name);
  /// One of the menus' actions.
  static ActionId UI(UIAction a);
  /// The game's action that a virtual stick axis feeds, or an invalid id.
  static ActionId StickAction(StickAxis axis);
  static const ActionInfo& Info(ActionId a);
  /// Where the touch sticks' pictures come from: sprite names for the base and the knob
  /// (set by the game's content; without them the sticks are plain discs).
  static void SetTouchStickSprites(std::string base, std::string knob);
  InputPlayer& GetPlayer(int id);

  float GetAxis(ActionId a, int player = 0) const;
  Vec2 GetAxis2D(ActionId h, ActionId v, int player = 0) const { return {GetAxis(h, player), GetAxis(v, player)}; }
  bool GetButton(ActionId a, int player = 0) const;
  bool GetButtonDown(ActionId a, int player = 0) const;
  /// Any key, mouse button, touch or controller button went down this frame (or anything
  /// was injected for this frame). The window's own keys (F11, Alt+Enter, the Alt and
  /// system keys that start the desktop's shortcuts) and the click that gives the window
  /// the focus are not the game's and never count.
  bool AnyKeyOrButtonDown() const;
  /// F11, or Return with Alt held: the window's fullscreen toggle, never a key of the game.
  static bool IsWindowToggleKey(int scancode, bool altHeld);
  /// Alt and the system keys: they start the desktop's shortcuts (Alt+Tab), so alone they
  /// are no "any key"; they stay readable as keys.
  static bool IsShortcutModifier(int scancode);
  /// The window lost the focus during this frame (the game pauses itself).
  bool focusLostThisFrame() const;
  /// The window loses the focus in the next frame (headless scripts, tests).
  void InjectFocusLost() { pendingFocusLost_ = true; }
  /// Rumble on every open controller; see InputPlayer::SetVibration.
  void SetVibration(int motor, float level, float duration);

  // ---- Mouse aim ----------------------------------------------------------------------
  /// The vehicle's world position and the turret's heading (a unit direction), set by the
  /// game every frame. The mouse aims from that position to the pointer; a held fire
  /// action with nothing else aiming keeps the heading.
  void SetAimOrigin(Vec2 worldPos, Vec2 heading = Vec2()) {
    aimOrigin_ = worldPos;
    if (heading.SqrLength() > 0) aimHeading_ = heading.Normalized();
  }
  /// Unit direction the turret should face: the right stick's while it is pushed (or held
  /// out by a fire action), else the pointer's once a mouse was used; (0, 0) when there is none.
  Vec2 AimDirection() const;

  // ---- Controllers --------------------------------------------------------------------
  int controllerCount() const;
  /// The layout of the first connected controller (Xbox when there is none).
  ControllerLayout controllerLayout() const { return layout_; }
  /// The device of the last key, button, stick or touch that went down.
  InputKind lastInput() const { return lastInput_; }
  /// A controller input by its place on the pad, the same on every layout: "South",
  /// "East", "West", "North", "Back", "Guide", "Start", "LeftStick", "RightStick",
  /// "LeftShoulder", "RightShoulder", "DpadUp", "DpadDown", "DpadLeft", "DpadRight",
  /// "LeftTrigger", "RightTrigger" (a stick's axes name the stick); "" for anything else.
  static const char* PadControlName(const InputSource& s);
  /// Radial dead zone of both sticks: values inside it read 0, beyond it are rescaled to 0..1.
  void SetDeadZone(float dz) { deadZone_ = Clamp(dz, 0.0f, 0.95f); }
  float deadZone() const { return deadZone_; }

  // ---- Touch --------------------------------------------------------------------------
  /// A virtual stick is held by a finger.
  bool touchActive() const;
  /// The UI's hit test for a finger going down (canvas pixels): a finger on a UI element
  /// is a pointer, not a stick.
  using UIHitTest = bool (*)(Vec2 canvasPoint);
  static void SetUIHitTest(UIHitTest test) { uiHitTest_ = test; }

  // ---- Raw pointer for the UI ---------------------------------------------------------
  /// Mouse or UI finger position in window pixels (origin top-left, y down).
  Vec2 pointerPosition() const { return pointer_; }
  /// The same in UI canvas pixels.
  Vec2 pointerCanvasPosition() const;
  bool pointerHeld() const;
  bool pointerPressed() const;
  bool pointerReleased() const;
  bool pointerMoved() const;
  /// The window's size in window pixels (the output size until the window reports one).
  Vec2 windowSize() const;

  // ---- Typing (a name) ----------------------------------------------------------------
  /// While on, the keys that type (letters, digits, space, '-', '_', '.', Backspace and
  /// Enter) type instead of acting: no action sees them, and typed() gives this frame's
  /// characters ('\b' for Backspace, '\n' for Enter). An injected letter types in capitals.
  void SetTyping(bool on) { typing_ = on; }
  bool typing() const { return typing_; }
  std::string_view typed() const { return {typed_, typedLength_}; }

  // ---- Injected input (headless scripts, tests) ---------------------------------------
  /// Holds a stick (0 left, 1 right) at `value` until changed.
  void InjectStick(int stick, Vec2 value);
  /// The action is pressed for one frame (the next frame to begin).
  void InjectPress(std::string_view action);
  void InjectPress(ActionId action);
  /// A key by SDL name ("Escape", "W", "Return") pressed for one frame. False if unknown.
  bool InjectKey(std::string_view keyName);
  /// Holds (down) or releases a key or mouse button as a real one would, from the next
  /// frame: a key by its SDL name with the spaces left out ("Space", "LeftShift", "A"), a
  /// mouse button as "MouseLeft", "MouseRight" or "MouseMiddle". False if unknown.
  bool InjectHold(std::string_view name, bool down);
  /// The name is one InjectHold knows.
  static bool IsHoldName(std::string_view name);
  /// Moves the mouse pointer (window pixels) from the next frame, as a real mouse would.
  void InjectMouseMove(Vec2 windowPixels);
  /// True when `keyName` names a key InjectKey can press.
  static bool IsKeyName(std::string_view keyName);
  /// Counts as any key for one frame.
  void InjectAny() { pendingAny_ = true; }
  /// Moves the pointer (window pixels) and sets the button; a change of the button is a
  /// press or release in the next frame.
  void InjectPointer(Vec2 windowPixels, bool held);

  // ---- Playback (replays) -------------------------------------------------------------
  /// While a frame is set, every read of actions, the pointer, the focus and the
  /// controller count answers from it instead of the devices (null: the devices again).
  /// Not owned. The Live reads below always see the devices.
  void SetPlayback(const ActionFrame* frame) { playback_ = frame; }
  bool playingBack() const { return playback_ != nullptr; }
  bool LiveButtonDown(ActionId a) const;
  bool LiveAnyKeyOrButtonDown() const { return anyDown_; }
  /// The pointer (the mouse, or a finger on the UI) let go this frame, and where, in canvas
  /// pixels: the devices', also while a recorded game is played back (its viewer's buttons).
  bool LivePointerReleased() const { return pointerReleased_; }
  Vec2 LivePointerCanvasPosition() const { return WindowToCanvas(pointer_); }
  /// Every action as the devices give it now, in one pass: `frame`'s axes, held and down
  /// become what GetAxis, GetButton and GetButtonDown answer with no playback frame set
  /// (the recorder's read of a whole frame; the other fields are left as they are).
  void MapAllLive(ActionFrame& frame) const;

  // ---- Bindings -----------------------------------------------------------------------
  /// `slot` 0 is the primary binding, 1 the alternate.
  const ActionBinding& GetBinding(ActionId a, InputDevice d, int slot = 0) const { return bindings_[Slot(a, d, slot)]; }
  /// Applies a binding at once (not stored; see StoreBinding).
  void SetBinding(ActionId a, InputDevice d, const ActionBinding& b, int slot = 0) { bindings_[Slot(a, d, slot)] = b; }
  static ActionBinding DefaultBinding(ActionId a, InputDevice d, int slot = 0);
  /// Both slots back to the defaults.
  void ResetBinding(ActionId a, InputDevice d);
  void ResetAllBindings();
  /// Another remappable action on the same device shares an input with this one.
  bool HasConflict(ActionId a, InputDevice d) const;
  /// The same for the binding in one slot of the action alone.
  bool HasConflict(ActionId a, InputDevice d, int slot) const;
  /// Writes an action's bindings on one device into the preferences (key
  /// "bind.<action>.<device>", the form of FormatBindings).
  void StoreBinding(ActionId a, InputDevice d) const;
  /// Stores every remappable binding and writes the preferences file.
  bool SaveBindings() const;
  /// Reads the stored bindings; a corrupt entry falls back to the default with one log line,
  /// an entry "none" leaves the action unbound on purpose.
  void LoadBindings();
  static std::string PrefsKey(ActionId a, InputDevice d);
  /// Text form of one binding: "+key:W|-key:S", "none".
  static std::string FormatBinding(const ActionBinding& b);
  static bool ParseBinding(std::string_view text, ActionBinding& out);
  /// Text form of both slots as stored: the primary, then ";" and the alternate when there
  /// is one ("+key:D|-key:A;+key:Right|-key:Left", "+key:Space"). The older flat form, a
  /// list of every input ("+mouse:aimx|+key:L|-key:J", "+key:Escape|+key:P"), reads too: its
  /// first binding becomes the primary and the next the alternate; the mouse's aim is not a
  /// binding any more (the mouse always aims) and is skipped.
  static std::string FormatBindings(const std::array<ActionBinding, kBindingSlots>& slots);
  static bool ParseBindings(std::string_view text, bool axis, std::array<ActionBinding, kBindingSlots>& out);
  /// Readable text of one binding for the remapping screen: "D / A" (positive / negative),
  /// "Space", "L stick X", "-" when unbound.
  static std::string DescribeBinding(const ActionBinding& b, bool axis);

  // ---- Capture (the remapping screen) --------------------------------------------------
  /// The next key or mouse button (keyboard device), or controller button or axis
  /// (controller device) becomes the binding. An axis action bound to keys takes two
  /// presses: positive direction first, then negative. Escape cancels; 5 s time out. The
  /// capture makes one slot (0 primary, 1 alternate); the other stays as it is.
  void BeginCapture(ActionId a, InputDevice d, int slot = 0);
  void CancelCapture();
  CaptureState captureState() const { return capture_.state; }
  /// The binding made by the last finished capture (valid when Done).
  const ActionBinding& capturedBinding() const { return capture_.result; }
  ActionId captureAction() const { return capture_.action; }
  InputDevice captureDevice() const { return capture_.device; }
  int captureSlot() const { return capture_.slot; }
  /// 0 while waiting for the positive direction (or a button), 1 for the negative.
  int captureStep() const { return capture_.step; }
  float captureTimeLeft() const;
  /// Marks a finished capture as seen (state back to Idle).
  void AcknowledgeCapture() {
    if (capture_.state != CaptureState::Waiting) capture_.state = CaptureState::Idle;
  }
  /// A capture is waiting or took an input this frame: the UI ignores navigation.
  bool captureBusy() const { return capture_.state == CaptureState::Waiting || captureTookInput_; }

  // Names of keys, buttons and axes for the text forms.
  static std::string SourceName(const InputSource& s);
  static bool ParseSource(std::string_view text, InputSource& out);

 private:
  struct Pad;
  struct TouchStick {
    int64_t finger = -1;
    Vec2 origin, now;  // canvas pixels
    Vec2 value;
    // A second finger put down on the same half while the first holds it: it takes the
    // stick over, from where it is then, when the first lifts.
    int64_t waiting = -1;
    Vec2 waitingAt;
  };
  class TouchDrawable;

  static size_t Slot(ActionId a, InputDevice d, int slot) {
    return (size_t(a.index) * kDeviceCount + size_t(d)) * kBindingSlots + size_t(slot & 1);
  }
  /// The one place an action's value is made from the devices, the injected input and the
  /// fire rule; every read (GetAxis, GetButton, GetButtonDown) goes through it, so what it
  /// returns once the frame's input is in (after BeginFrame and the frame's events) is
  /// final for that frame: the place for a recorder to read and a replay to substitute.
  struct Mapped {
    float axis = 0;
    bool held = false, down = false;
  };
  Mapped Map(ActionId a) const;
  Mapped MapLive(ActionId a) const;  // the devices, whatever a replay says
  /// `idle`: the caller knows DevicesIdle() (the bindings then add nothing); `info`: the
  /// action's entry when the caller has it.
  float RawAxis(int action, bool idle = false, const ActionInfo* info = nullptr) const;
  /// The whole action table, in id order.
  static const std::vector<ActionInfo>& ActionTable();
  Vec2 FireAim(int stick) const;
  /// FireAim once a fire action that holds the stick is known to be held.
  Vec2 HeldFireAim(int stick, bool idle) const;
  /// No key, mouse button or controller input is held or went down: every binding reads
  /// nothing, and the actions are what the injected input makes them.
  bool DevicesIdle() const;
  float SourceValue(const InputSource& s, bool axis) const;
  Vec2 PointerAim() const;
  bool SourceHeld(const InputSource& s) const;
  bool SourceDown(const InputSource& s) const;
  bool RawHeld(int action) const;
  bool RawDown(int action) const;
  void RefreshControllers();
  void PollControllers();
  void OfferCapture(const InputSource& s);
  void FingerDown(int64_t finger, Vec2 canvas);
  void FingerMove(int64_t finger, Vec2 canvas);
  void FingerUp(int64_t finger);
  void EnsureStarted();
  Vec2 WindowToCanvas(Vec2 window) const;

  static Input* current_;
  static UIHitTest uiHitTest_;
  static std::string touchBaseSprite_, touchKnobSprite_;

  std::array<InputPlayer, kMaxPlayers> players_;
  std::array<ActionBinding, size_t(kMaxActions) * kDeviceCount * kBindingSlots> bindings_;

  // Keyboard: held and pressed-this-frame by scancode; injected keys are held for one frame.
  static constexpr int kKeys = 512;
  std::bitset<kKeys> keysHeld_, keysDown_, injectedKeys_, pendingKeys_;
  bool typing_ = false;
  char typed_[32] = {};
  size_t typedLength_ = 0;
  void Type(char c) {
    if (typedLength_ < sizeof typed_) typed_[typedLength_++] = c;
  }
  // Mouse.
  uint8_t mouseHeld_ = 0, mouseDown_ = 0;  // bit (button - 1)
  // Buttons whose press went to the UI (it began over a button or slider): the game's
  // bindings do not see them until they are let go, so a click on UI never fires a shot.
  uint8_t mouseTakenByUI_ = 0;
  bool focusGained_ = false;    // the window took the focus in this frame's events
  bool windowResized_ = false;  // the next mouse motion comes from a resize, not a hand
  bool mouseSeen_ = false;
  // Pointer for the UI (mouse or a UI finger).
  Vec2 pointer_;
  bool pointerHeld_ = false, pointerPressed_ = false, pointerReleased_ = false, pointerMoved_ = false;
  bool injectedPointerHeld_ = false, pendingPointerHeld_ = false, pendingPointer_ = false;
  Vec2 pendingPointerPos_;
  int64_t uiFinger_ = -1;
  Vec2 window_{0, 0};

  // Controllers, polled every frame.
  std::vector<std::unique_ptr<Pad>> pads_;
  int knownJoysticks_ = -1;
  bool refreshPads_ = true;
  bool ownsControllerSubsystem_ = false;
  ControllerLayout layout_ = ControllerLayout::Xbox;
  InputKind lastInput_ = InputKind::KeyboardMouse;
  bool started_ = false;
  float deadZone_ = kDefaultDeadZone;
  // Combined controller state (any controller drives player 0).
  static constexpr int kPadButtons = 21, kPadAxes = 6;
  std::bitset<kPadButtons> padHeld_, padPrevHeld_;
  std::array<float, kPadAxes> padAxis_{}, padPrevAxis_{};
  std::array<float, 2> motorLevel_{};
  std::array<float, 2> motorUntil_{};

  // Injected.
  std::array<Vec2, 2> injectedStick_{};
  std::bitset<kMaxActions> injectedPress_, pendingPress_;
  bool pendingAny_ = false;

  // Touch sticks: 0 left, 1 right.
  std::array<TouchStick, 2> touch_;
  std::unique_ptr<TouchDrawable> touchDrawable_;
  Renderer* renderer_ = nullptr;

  // UI navigation repeat (controller d-pad and stick, held keys).
  std::array<float, 4> navHeldFor_{};
  std::bitset<4> navRepeat_;

  const ActionFrame* playback_ = nullptr;
  // DevicesIdle() as the frame's start found it; events clear it (the devices are read then).
  bool devicesIdle_ = false;
  bool anyDown_ = false;
  bool focusLost_ = false, pendingFocusLost_ = false;
  Vec2 aimOrigin_;
  Vec2 aimHeading_{0, 1};
  // Injected holds (input scripts): applied at the next frame's start like real events.
  std::bitset<kKeys> pendingKeyHold_, pendingKeyRelease_;
  uint8_t pendingMouseHold_ = 0, pendingMouseRelease_ = 0;
  bool pendingMouseMove_ = false;
  Vec2 pendingMousePos_;
  uint64_t frame_ = 0;  // logic frames begun

  struct Capture {
    CaptureState state = CaptureState::Idle;
    ActionId action;
    InputDevice device = InputDevice::KeyboardMouse;
    int slot = 0;
    int step = 0;
    uint64_t startFrame = 0;
    float startTime = 0;
    ActionBinding result;
  } capture_;
  bool captureTookInput_ = false;
};

inline bool ActionBinding::operator==(const ActionBinding& o) const {
  if (count != o.count) return false;
  for (int i = 0; i < count; i++)
    if (!(sources[size_t(i)] == o.sources[size_t(i)])) return false;
  return true;
}

}  // namespace lf
