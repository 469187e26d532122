// Input mapping: the action table, set-up, the frame's events, reading actions and
// injected input. Controllers, touch sticks, bindings and capture have files of their own.
#include "engine/input/input.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/input/action_record.h"
#include "engine/input/input_internal.h"
#include "engine/log.h"
#include "engine/time.h"

namespace lf {

using namespace input_detail;

// Set to the newest instance by the constructor. The destructor clears it only if it still points
// at the dying object, so destroying an older Input does not unset a newer one.
Input* Input::current_ = nullptr;
// Shared by all instances and may be null, so each use checks it first. It is asked in canvas
// coordinates, which is why callers convert with WindowToCanvas before the call.
Input::UIHitTest Input::uiHitTest_ = nullptr;

namespace {

// Held navigation repeats after this long, then at this interval (unscaled seconds).
constexpr float kNavRepeatDelay = 0.4f;
constexpr float kNavRepeatInterval = 0.1f;

}  // namespace

// ---- Players -------------------------------------------------------------------------

float InputPlayer::GetAxis(ActionId a) const { return input_->GetAxis(a, id_); }
// The overloads that take a name look the action up on each call, and an unknown name gives an
// invalid id, which Map answers with 0 or false. Keep an ActionId where a read happens often.
float InputPlayer::GetAxis(std::string_view action) const { return input_->GetAxis(Input::Action(action), id_); }
Vec2 InputPlayer::GetAxis2D(std::string_view h, std::string_view v) const {
  return GetAxis2D(Input::Action(h), Input::Action(v));
}
bool InputPlayer::GetButton(ActionId a) const { return input_->GetButton(a, id_); }
bool InputPlayer::GetButton(std::string_view action) const { return input_->GetButton(Input::Action(action), id_); }
bool InputPlayer::GetButtonDown(ActionId a) const { return input_->GetButtonDown(a, id_); }
bool InputPlayer::GetButtonDown(std::string_view action) const {
  return input_->GetButtonDown(Input::Action(action), id_);
}
void InputPlayer::SetVibration(int motor, float level, float duration) const {
  // One set of devices serves player 0 alone, so a rumble asked for by another player is dropped,
  // just as GetAxis and GetButton give other players 0 and false.
  if (id_ == 0) input_->SetVibration(motor, level, duration);
}

// ---- Set-up --------------------------------------------------------------------------

Input::Input() {
  current_ = this;
  for (int i = 0; i < kMaxPlayers; i++) {
    // Each player is only a view: a back pointer and an index. The pointer is to this object, so
    // the players are of no use after it is gone.
    players_[size_t(i)].input_ = this;
    players_[size_t(i)].id_ = i;
  }
  touchDrawable_ = std::make_unique<TouchDrawable>(*this);
  LoadBindings();
}

Input::~Input() {
  // The renderer holds a raw pointer to the touch drawable, so it must let go before the
  // unique_ptr frees it. renderer_ is set only where the drawable was added, so a null one means
  // there is nothing to remove.
  if (renderer_) renderer_->RemoveDrawable(touchDrawable_.get());
  for (auto& p : pads_)
    if (p->controller) SDL_GameControllerClose(p->controller);
  // Controllers are closed and forgotten before the subsystem that owns their handles shuts down
  // below.
  pads_.clear();
  // Only a subsystem this object started is stopped. One that was already running in a headless
  // run belongs to whoever started it.
  if (ownsControllerSubsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (current_ == this) current_ = nullptr;
}

// Start-up waits for the first BeginFrame instead of the constructor, because it needs the current
// engine's options and renderer. started_ is set first, so a failed SDL start is not tried again
// each frame.
void Input::EnsureStarted() {
  if (started_) return;
  started_ = true;
  Engine* engine = Engine::current();
  // No engine counts as headless: no controllers are opened, and with no renderer the touch
  // drawable is never added.
  bool headless = !engine || engine->options().headless;
  // Headless runs never open the machine's controllers (runs must not depend on what is
  // plugged in); a test that starts the subsystem itself gets its virtual controllers read.
  if (!headless && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) ownsControllerSubsystem_ = true;
  if (headless && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    // Nobody drains the event queue headless: state is polled instead.
    SDL_GameControllerEventState(SDL_IGNORE);
    SDL_JoystickEventState(SDL_IGNORE);
  }
  if (engine) {
    renderer_ = &engine->renderer();
    renderer_->AddDrawable(touchDrawable_.get());
  }
}

// Out-of-range ids are clamped, not refused: -1 gives player 0 and kMaxPlayers gives the last
// player, so the reference is valid for any id.
InputPlayer& Input::GetPlayer(int id) { return players_[size_t(std::clamp(id, 0, kMaxPlayers - 1))]; }

namespace {
// The character a key types for a name (capitals with `upper`), or 0 for a key that does not.
char TypedChar(int scancode, bool upper) {
  // SDL numbers A to Z in one run, so the offset from A picks the letter: C is 2 past A and gives
  // 'c' or 'C'. Scancodes are key positions, so the letter is that of a US layout whatever layout
  // is active.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return char((upper ? 'A' : 'a') + (scancode - SDL_SCANCODE_A));
  // SDL places 0 after 9, so the run covers 1 to 9 and 0 needs its own case below. Shift does not
  // turn digits into symbols.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return char('1' + (scancode - SDL_SCANCODE_1));
  switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_SPACE: return ' ';
    case SDL_SCANCODE_MINUS: return upper ? '_' : '-';
    case SDL_SCANCODE_PERIOD: return '.';
    case SDL_SCANCODE_BACKSPACE: return '\b';
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return '\n';
    default: return 0;
  }
}
}  // namespace

// ---- Per frame -----------------------------------------------------------------------

// Over a hundred lines on purpose: the frame's reading of every device in the one order the
// recorded runs depend on.
void Input::BeginFrame() {
  // The order below matters. Last frame's one-frame flags are cleared first, then queued injection
  // is applied, then controllers are polled, and only then is navigation repeat worked out. Real
  // SDL events reach HandleEvent separately and add to the same flags.
  EnsureStarted();
  // Counted before any input is offered to capture. OfferCapture refuses input while frame_ is not
  // past the capture's start frame, so the press that opened the capture cannot become the
  // binding.
  frame_++;
  captureTookInput_ = false;
  keysDown_.reset();
  mouseDown_ = 0;
  pointerPressed_ = pointerReleased_ = pointerMoved_ = false;
  anyDown_ = false;
  focusGained_ = false;
  // A focus loss queued between frames is moved into this frame and then cleared, so it is
  // reported for one frame only.
  focusLost_ = pendingFocusLost_;
  pendingFocusLost_ = false;

  // Injected input queued before this frame acts in it, for exactly one frame.
  const bool altHeld = keysHeld_.test(SDL_SCANCODE_LALT) || keysHeld_.test(SDL_SCANCODE_RALT);
  // Window toggle keys are dropped before anything reads the queue, so an injected F11 neither
  // types, presses an action nor gets captured, the same as a real one in HandleEvent.
  for (int k = 0; k < kKeys; k++)
    if (pendingKeys_.test(size_t(k)) && IsWindowToggleKey(k, altHeld)) pendingKeys_.reset(size_t(k));
  typedLength_ = 0;
  if (typing_)
    for (int k = 0; k < kKeys; k++)
      if (pendingKeys_.test(size_t(k)))
        if (char c = TypedChar(k, true)) {
          // A key that types is taken out of the queue, so the same press does not also trigger an
          // action bound to it. Injected letters come out as capitals, since no shift state comes
          // with them.
          Type(c);
          pendingKeys_.reset(size_t(k));
        }
  // Kept apart from keysHeld_: SourceHeld reads both, so an injected key is held for this one
  // frame with no release needed, and a real key held at the same time is left alone.
  injectedKeys_ = pendingKeys_;
  keysDown_ |= pendingKeys_;
  for (int k = 0; k < kKeys; k++)
    if (pendingKeys_.test(size_t(k))) {
      if (!IsShortcutModifier(k)) anyDown_ = true;
      OfferCapture(Key(SDL_Scancode(k)));
    }
  // Emptied here and not at the end of the frame, because HandleEvent may later queue a second tap
  // of a key for the next frame.
  pendingKeys_.reset();
  // Injected holds and releases act like the events of real keys and buttons.
  if (pendingKeyHold_.any() || pendingKeyRelease_.any()) {
    for (int k = 0; k < kKeys; k++) {
      if (pendingKeyRelease_.test(size_t(k))) keysHeld_.reset(size_t(k));
      // A hold of a key that is already down is skipped, so repeating the injection gives no
      // second press.
      if (!pendingKeyHold_.test(size_t(k)) || keysHeld_.test(size_t(k))) continue;
      if (IsWindowToggleKey(k, altHeld)) continue;
      keysHeld_.set(size_t(k));
      keysDown_.set(size_t(k));
      if (!IsShortcutModifier(k)) anyDown_ = true;
      OfferCapture(Key(SDL_Scancode(k)));
    }
    pendingKeyHold_.reset();
    pendingKeyRelease_.reset();
  }
  if (pendingMouseMove_) {
    pendingMouseMove_ = false;
    // The move is applied before the buttons below, whose UI hit test reads pointer_. Moving to
    // the same spot does not count as movement, but it still marks the mouse as used.
    if (!(pendingMousePos_ == pointer_)) pointerMoved_ = true;
    pointer_ = pendingMousePos_;
    mouseSeen_ = true;
  }
  if (pendingMouseHold_ || pendingMouseRelease_) {
    mouseSeen_ = true;
    for (int bit = 0; bit < 8; bit++) {
      // Button n lives in bit n - 1 of the 8-bit masks: the left button, 1, is mask 1 and the
      // right button, 3, is mask 4. Capture and bindings use the SDL number, hence bit + 1 further
      // down.
      uint8_t mask = uint8_t(1u << bit);
      if ((pendingMouseRelease_ & mask) && (mouseHeld_ & mask)) {
        mouseHeld_ &= uint8_t(~mask);
        mouseTakenByUI_ &= uint8_t(~mask);
        if (bit == 0) pointerHeld_ = false, pointerReleased_ = true;
      }
      if (!(pendingMouseHold_ & mask) || (mouseHeld_ & mask)) continue;
      mouseHeld_ |= mask;
      mouseDown_ |= mask;
      anyDown_ = true;
      if (bit == 0) pointerHeld_ = true, pointerPressed_ = true;
      // A press that lands on the UI is marked as taken, and SourceHeld and SourceDown mask such
      // buttons out, so clicking a menu button does not also fire. The pointer flags are still
      // set, for the UI to read.
      if (uiHitTest_ && uiHitTest_(WindowToCanvas(pointer_))) mouseTakenByUI_ |= mask;
      OfferCapture({InputSource::Kind::MouseButton, 1, int16_t(bit + 1)});
    }
    pendingMouseHold_ = pendingMouseRelease_ = 0;
  }
  // Moves the queued presses into this frame. RawHeld and RawDown both read injectedPress_, so an
  // injected press is held and newly down for exactly one frame.
  injectedPress_ = pendingPress_;
  pendingPress_.reset();
  if (injectedPress_.any() || pendingAny_) anyDown_ = true;
  pendingAny_ = false;
  if (pendingPointer_) {
    pendingPointer_ = false;
    if (!(pendingPointerPos_ == pointer_)) pointerMoved_ = true;
    pointer_ = pendingPointerPos_;
    // Press and release come from a change against the last injected state, so sending held = true
    // every frame gives one press and then a drag. This path sets neither mouseSeen_ nor the mouse
    // button masks, so it drives the pointer without firing or aiming.
    if (pendingPointerHeld_ != injectedPointerHeld_) {
      if (pendingPointerHeld_) pointerPressed_ = true, anyDown_ = true;
      else pointerReleased_ = true;
      injectedPointerHeld_ = pendingPointerHeld_;
      pointerHeld_ = pendingPointerHeld_;
    }
  }

  // Must come before the idle check and the navigation repeat, since both read the controller
  // state.
  PollControllers();

  // Navigation repeat from what was held through the last frame.
  const float dt = Time::fixedFrameTime();
  navRepeat_.reset();
  // Kept in a member so that MapAllLive can skip the bindings this frame. HandleEvent sets it back
  // to false as soon as an event arrives.
  devicesIdle_ = DevicesIdle();
  for (int i = 0; i < 4; i++) {
    int action = UI(UIAction(i)).index;
    float& t = navHeldFor_[size_t(i)];
    // With idle devices RawHeld could only find an injected press, so that bit is tested directly
    // and the bindings are not walked.
    if (!(devicesIdle_ ? injectedPress_.test(size_t(action)) : RawHeld(action))) {
      t = 0;
      continue;
    }
    float before = t;
    t += dt;
    if (t >= kNavRepeatDelay) {
      // Counts whole intervals past the delay before and after this step, and repeats when the
      // count changes. From 0.38 to 0.42 s it goes from -1 to 0: first repeat. From 0.47 to 0.52 s
      // it goes from 0 to 1: the next. A long frame that spans several intervals still gives one
      // repeat.
      int a = before < kNavRepeatDelay ? -1 : int((before - kNavRepeatDelay) / kNavRepeatInterval);
      int b = int((t - kNavRepeatDelay) / kNavRepeatInterval);
      if (b != a) navRepeat_.set(size_t(i));
    }
  }

  // Checked after the injected input above was offered, so an injected press can still finish a
  // capture in the frame its time runs out.
  if (capture_.state == CaptureState::Waiting && Time::unscaledTime() - capture_.startTime >= kCaptureTimeout)
    capture_.state = CaptureState::TimedOut;
  for (int m = 0; m < 2; m++)
    if (motorLevel_[size_t(m)] > 0 && Time::unscaledTime() >= motorUntil_[size_t(m)]) motorLevel_[size_t(m)] = 0;
}

// Over a hundred lines on purpose: one case per kind of SDL event, each a few lines.
void Input::HandleEvent(const SDL_Event& e) {
  devicesIdle_ = false;  // until the next frame looks again (false only costs the bindings' read)
  switch (e.type) {
    case SDL_KEYDOWN:
      // SDL sends further key-down events while a key is held. They are ignored, so a held key is
      // one press; navigation makes its own repeats in BeginFrame.
      if (e.key.repeat) break;
      if (IsWindowToggleKey(int(e.key.keysym.scancode), (e.key.keysym.mod & KMOD_ALT) != 0)) break;
      // With Ctrl, Alt or the GUI key down the key is not text, so shortcuts still work while a
      // name is typed. A key that does type stops here: it is never held, bound or captured.
      if (typing_ && !(e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)))
        if (char c = TypedChar(int(e.key.keysym.scancode), (e.key.keysym.mod & (KMOD_SHIFT | KMOD_CAPS)) != 0)) {
          Type(c);
          lastInput_ = InputKind::KeyboardMouse;
          break;
        }
      if (int(e.key.keysym.scancode) < kKeys) {
        // A second tap of the same key within one frame is the next frame's press, not lost.
        if (keysDown_.test(size_t(e.key.keysym.scancode))) pendingKeys_.set(size_t(e.key.keysym.scancode));
        keysHeld_.set(size_t(e.key.keysym.scancode));
        keysDown_.set(size_t(e.key.keysym.scancode));
      }
      if (!IsShortcutModifier(int(e.key.keysym.scancode))) anyDown_ = true;
      lastInput_ = InputKind::KeyboardMouse;
      OfferCapture(Key(e.key.keysym.scancode));
      break;
    case SDL_KEYUP:
      // keysDown_ is left alone, so a key pressed and released within one frame still reads as
      // pressed through SourceDown, even though it is no longer held.
      if (int(e.key.keysym.scancode) < kKeys) keysHeld_.reset(size_t(e.key.keysym.scancode));
      break;
    case SDL_MOUSEMOTION:
      // SDL also reports touches as a made-up mouse. Without this check a finger would act twice
      // and would set mouseSeen_, which makes the turret follow the pointer.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touch has its own path
      pointer_ = Vec2(float(e.motion.x), float(e.motion.y));
      // The window changed size under a still mouse (a fullscreen toggle): the pointer is
      // somewhere else in it, but nobody moved it, so the focus stays where it was.
      if (windowResized_) {
        windowResized_ = false;
        mouseSeen_ = true;
        break;
      }
      pointerMoved_ = true;
      mouseSeen_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      int bit = int(e.button.button) - 1;
      // The button masks are 8 bits wide, so buttons past the eighth are ignored, and the shifts
      // below stay in range.
      if (bit < 0 || bit > 7) break;
      pointer_ = Vec2(float(e.button.x), float(e.button.y));
      mouseSeen_ = true;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        mouseHeld_ |= uint8_t(1u << bit);
        if (focusGained_) {
          // The click that brought the window to the front: held, but no press of the game's.
          mouseTakenByUI_ |= uint8_t(1u << bit);
          break;
        }
        mouseDown_ |= uint8_t(1u << bit);
        anyDown_ = true;
        lastInput_ = InputKind::KeyboardMouse;
        if (bit == 0) pointerHeld_ = true, pointerPressed_ = true;
        if (uiHitTest_ && uiHitTest_(WindowToCanvas(pointer_))) mouseTakenByUI_ |= uint8_t(1u << bit);
        OfferCapture({InputSource::Kind::MouseButton, 1, int16_t(e.button.button)});
      } else {
        mouseHeld_ &= uint8_t(~(1u << bit));
        mouseTakenByUI_ &= uint8_t(~(1u << bit));
        if (bit == 0) pointerHeld_ = false, pointerReleased_ = true;
      }
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives finger positions as fractions of the window, so (0.5, 0.5) is its middle. They
      // become window pixels for pointer_ and canvas units for the hit test and the touch sticks.
      Vec2 norm(e.tfinger.x, e.tfinger.y);
      Vec2 win = windowSize();
      Vec2 windowPos(norm.x * win.x, norm.y * win.y);
      Vec2 canvas = WindowToCanvas(windowPos);
      int64_t finger = int64_t(e.tfinger.fingerId);
      if (finger < 0) finger = -finger;  // keep -1 free as "no finger"
      if (e.type == SDL_FINGERDOWN) {
        anyDown_ = true;
        lastInput_ = InputKind::Touch;
        // Only one finger at a time acts as the UI pointer. While it is down, a second finger goes
        // to the touch sticks even if it lands on the UI.
        if (uiFinger_ < 0 && uiHitTest_ && uiHitTest_(canvas)) {
          uiFinger_ = finger;
          pointer_ = windowPos;
          pointerHeld_ = pointerPressed_ = pointerMoved_ = true;
        } else {
          FingerDown(finger, canvas);
        }
      } else if (e.type == SDL_FINGERMOTION) {
        if (finger == uiFinger_) pointer_ = windowPos, pointerMoved_ = true;
        else FingerMove(finger, canvas);
      } else {
        if (finger == uiFinger_) {
          uiFinger_ = -1;
          pointer_ = windowPos;
          pointerHeld_ = false;
          pointerReleased_ = true;
        } else {
          FingerUp(finger);
        }
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEADDED:
    // Only noted here; the list of pads does not change in the middle of handling events.
    case SDL_JOYDEVICEREMOVED: refreshPads_ = true; break;
    case SDL_WINDOWEVENT:
      // A hidden or minimised window (a browser tab in the background) counts as one without focus.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_HIDDEN ||
          e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        focusLost_ = true;
        // Keys released while another window has the focus never report their release.
        keysHeld_.reset();
        // pointerReleased_ is not set, so losing the focus in mid-press drops the hold without
        // looking like a finished click.
        mouseHeld_ = mouseTakenByUI_ = 0;
        pointerHeld_ = false;
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focusGained_ = true;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
        // For these events data1 and data2 are the new width and height. windowResized_ makes the
        // next mouse motion update the position without counting as movement.
        window_ = Vec2(float(e.window.data1), float(e.window.data2));
        windowResized_ = true;
      }
      break;
    default: break;
  }
}

Vec2 Input::windowSize() const {
  // The size from the last resize event wins. Before one arrives the focused window is asked, then
  // the renderer, and a fixed size serves when there is none of these, so the result is usable
  // without a window.
  if (window_.x > 0 && window_.y > 0) return window_;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_Window* w = SDL_GetMouseFocus();
    if (!w) w = SDL_GetKeyboardFocus();
    if (w) {
      int x = 0, y = 0;
      SDL_GetWindowSize(w, &x, &y);
      if (x > 0 && y > 0) return Vec2(float(x), float(y));
    }
  }
  if (renderer_) return renderer_->outputSize();
  return Vec2(1280, 720);
}

Vec2 Input::WindowToCanvas(Vec2 window) const {
  Vec2 win = windowSize();
  Vec2 canvas = renderer_ ? renderer_->canvasSize() : win;
  // Scales each axis on its own: with a 2560x1440 window and a 1280x720 canvas, (640, 360) becomes
  // (320, 180). The lower bound of 1 keeps a tiny window size from dividing by zero. Without a
  // renderer both sizes are equal and the point is unchanged.
  return Vec2(window.x * canvas.x / std::max(1.0f, win.x), window.y * canvas.y / std::max(1.0f, win.y));
}

// The recorded pointer is already in canvas units, so it is returned without conversion.
Vec2 Input::pointerCanvasPosition() const { return playback_ ? playback_->pointer : WindowToCanvas(pointer_); }

// Under playback these answer what the recorded game read.
bool Input::IsWindowToggleKey(int scancode, bool altHeld) {
  // These keys change the window, so they are kept from the game at each way in: key events,
  // injected presses and injected holds.
  return scancode == SDL_SCANCODE_F11 ||
         (altHeld && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER));
}

bool Input::IsShortcutModifier(int scancode) {
  // These keys do not set anyDown_, so starting a system shortcut such as Alt+Tab does not pass
  // for pressing any key. They are still tracked as held and can be bound.
  return scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT || scancode == SDL_SCANCODE_LGUI ||
         scancode == SDL_SCANCODE_RGUI;
}

bool Input::AnyKeyOrButtonDown() const {
  return playback_ ? (playback_->flags & ActionFrame::kAnyDown) != 0 : anyDown_;
}
bool Input::focusLostThisFrame() const {
  return playback_ ? (playback_->flags & ActionFrame::kFocusLost) != 0 : focusLost_;
}
int Input::controllerCount() const { return playback_ ? playback_->controllers : int(pads_.size()); }
bool Input::touchActive() const {
  if (playback_) return (playback_->flags & ActionFrame::kTouchActive) != 0;
  // Only the two touch sticks count; a finger that acts as the UI pointer does not.
  return touch_[0].finger >= 0 || touch_[1].finger >= 0;
}
bool Input::pointerHeld() const {
  return playback_ ? (playback_->flags & ActionFrame::kPointerHeld) != 0 : pointerHeld_;
}
bool Input::pointerPressed() const {
  return playback_ ? (playback_->flags & ActionFrame::kPointerPressed) != 0 : pointerPressed_;
}
bool Input::pointerReleased() const {
  return playback_ ? (playback_->flags & ActionFrame::kPointerReleased) != 0 : pointerReleased_;
}
bool Input::pointerMoved() const {
  return playback_ ? (playback_->flags & ActionFrame::kPointerMoved) != 0 : pointerMoved_;
}

// ---- Reading actions -----------------------------------------------------------------

float Input::SourceValue(const InputSource& s, bool axis) const {
  // Keys and buttons give their binding's sign, so a pair of keys bound with 1 and -1 makes an
  // axis. A controller axis gives its signed position, or for a button action 1 once it is past
  // kAxisPress in the bound direction.
  switch (s.kind) {
    case InputSource::Kind::Key:
    case InputSource::Kind::MouseButton:
    case InputSource::Kind::PadButton: return SourceHeld(s) ? float(s.sign) : 0.0f;
    case InputSource::Kind::PadAxis: {
      // The code is clamped to a real axis, so a bad one in a binding cannot index outside the
      // array.
      float v = float(s.sign) * padAxis_[size_t(std::clamp<int>(s.code, 0, kPadAxes - 1))];
      return axis ? v : (v > kAxisPress ? 1.0f : 0.0f);
    }
    case InputSource::Kind::MouseAimX:  // the mouse aims on its own, not through a binding
    case InputSource::Kind::MouseAimY:
    case InputSource::Kind::None: break;
  }
  return 0;
}

bool Input::SourceHeld(const InputSource& s) const {
  switch (s.kind) {
    case InputSource::Kind::Key:
      return s.code >= 0 && s.code < kKeys && (keysHeld_.test(size_t(s.code)) || injectedKeys_.test(size_t(s.code)));
    case InputSource::Kind::MouseButton:
      // The code is checked before the shift, and buttons taken by the UI are masked out, so they
      // read as not held.
      return s.code >= 1 && s.code <= 8 && (mouseHeld_ & ~mouseTakenByUI_ & (1u << (s.code - 1)));
    case InputSource::Kind::PadButton: return s.code >= 0 && s.code < kPadButtons && padHeld_.test(size_t(s.code));
    case InputSource::Kind::PadAxis: return SourceValue(s, false) > 0;
    default: return false;
  }
}

bool Input::SourceDown(const InputSource& s) const {
  switch (s.kind) {
    case InputSource::Kind::Key: return s.code >= 0 && s.code < kKeys && keysDown_.test(size_t(s.code));
    case InputSource::Kind::MouseButton:
      return s.code >= 1 && s.code <= 8 && (mouseDown_ & ~mouseTakenByUI_ & (1u << (s.code - 1)));
    case InputSource::Kind::PadButton:
      return s.code >= 0 && s.code < kPadButtons && padHeld_.test(size_t(s.code)) && !padPrevHeld_.test(size_t(s.code));
    case InputSource::Kind::PadAxis: {
      size_t a = size_t(std::clamp<int>(s.code, 0, kPadAxes - 1));
      // Pressed means past the threshold now and not past it at the previous reading, so a trigger
      // kept pulled gives one press. The sign makes each direction of a stick a button of its own.
      return float(s.sign) * padAxis_[a] > kAxisPress && !(float(s.sign) * padPrevAxis_[a] > kAxisPress);
    }
    default: return false;
  }
}

// Any source in any slot of any device is enough, so actions are an OR over their bindings. The
// index is not checked here; callers pass one below actionCount().
bool Input::RawHeld(int action) const {
  for (int d = 0; d < kDeviceCount; d++)
    for (int slot = 0; slot < kBindingSlots; slot++) {
      const ActionBinding& b = bindings_[Slot(ActionId{int16_t(action)}, InputDevice(d), slot)];
      for (int i = 0; i < b.count; i++)
        if (SourceHeld(b.sources[size_t(i)])) return true;
    }
  return injectedPress_.test(size_t(action));
}

// Each source is judged alone, so pressing a second key bound to the same action gives a new press
// even while the first is held.
bool Input::RawDown(int action) const {
  for (int d = 0; d < kDeviceCount; d++)
    for (int slot = 0; slot < kBindingSlots; slot++) {
      const ActionBinding& b = bindings_[Slot(ActionId{int16_t(action)}, InputDevice(d), slot)];
      for (int i = 0; i < b.count; i++)
        if (SourceDown(b.sources[size_t(i)])) return true;
    }
  return injectedPress_.test(size_t(action));
}

bool Input::DevicesIdle() const {
  // Any held or fresh input makes this false, even a click taken by the UI; that only costs the
  // walk over the bindings. Injected presses, injected sticks and touch are not looked at, because
  // the idle paths still add them.
  if (keysHeld_.any() || injectedKeys_.any() || keysDown_.any() || mouseHeld_ || mouseDown_ || padHeld_.any())
    return false;
  for (float v : padAxis_)
    if (v != 0) return false;
  return true;
}

float Input::RawAxis(int action, bool idle, const ActionInfo* info) const {
  ActionId a{int16_t(action)};
  // Idle devices make every binding's value a zero, and zeros added to 0 leave exactly 0.
  float sum = 0;
  for (int d = 0; d < kDeviceCount && !idle; d++)
    for (int slot = 0; slot < kBindingSlots; slot++) {
      const ActionBinding& b = bindings_[Slot(a, InputDevice(d), slot)];
      for (int i = 0; i < b.count; i++) sum += SourceValue(b.sources[size_t(i)], true);
    }
  // A stick axis packs two facts: half its value is the stick and an odd value means vertical, so
  // 3 is the vertical axis of stick 1. `info` only spares the table lookup when the caller already
  // has the entry.
  if (StickAxis axis = (info ? *info : Info(a)).stick; axis != StickAxis::None) {
    int stick = int(axis) / 2;
    bool vertical = int(axis) % 2 == 1;
    Vec2 injected = injectedStick_[size_t(stick)], touch = touch_[size_t(stick)].value;
    sum += vertical ? injected.y + touch.y : injected.x + touch.x;
  } else if (injectedPress_.test(size_t(action))) {
    // An injected press pushes a non-stick axis fully to its positive side. Stick axes are moved
    // by InjectStick instead.
    sum += 1;
  }
  // Opposite keys cancel to 0, and sources that agree do not exceed full: a key at 1 plus a stick
  // at 0.6 gives 1.
  return Clamp(sum, -1.0f, 1.0f);
}

Vec2 Input::FireAim(int stick) const {
  // While a fire action that holds this stick is held, the stick reads at full length: along
  // what pushes it (keys, a controller stick, touch), else towards the pointer once a mouse
  // was used, else along the turret's heading.
  bool firing = false;
  for (int i = 0; i < actionCount() && !firing; i++)
    if (Info(ActionId{int16_t(i)}).holdsStick == stick) firing = RawHeld(i);
  // A zero vector means the stick is not overridden, and callers test its length for that.
  return firing ? HeldFireAim(stick, false) : Vec2();
}

Vec2 Input::HeldFireAim(int stick, bool idle) const {
  ActionId h = StickAction(StickAxis(stick * 2)), v = StickAction(StickAxis(stick * 2 + 1));
  // Reads RawAxis and not MapLive, which itself asks for the fire aim and would recurse without
  // end. A push of (0.3, 0.4) has length 0.5 and is returned as (0.6, 0.8).
  Vec2 pushed(h.Valid() ? RawAxis(h.index, idle) : 0, v.Valid() ? RawAxis(v.index, idle) : 0);
  if (pushed.SqrLength() > 0) return pushed.Normalized();
  if (stick == 1 && mouseSeen_) {
    Vec2 pointer = PointerAim();
    if (pointer.SqrLength() > 0) return pointer;
  }
  return aimHeading_;
}

Input::Mapped Input::Map(ActionId a) const {
  if (!playback_) return MapLive(a);
  // A replay: what the recorded game read.
  Mapped m;
  if (!a.Valid() || a.index >= actionCount()) return m;
  m.axis = playback_->axes[size_t(a.index)];
  // The shift binds tighter than the &, so this takes the action's own bit from the recorded mask.
  m.held = playback_->held >> a.index & 1u;
  m.down = playback_->down >> a.index & 1u;
  return m;
}

// Goes around playback, so it sees the real devices while a replay feeds Map.
bool Input::LiveButtonDown(ActionId a) const { return MapLive(a).down; }

Input::Mapped Input::MapLive(ActionId a) const {
  Mapped m;
  if (!a.Valid() || a.index >= actionCount()) return m;
  m.held = RawHeld(a.index);
  m.down = RawDown(a.index);
  // navRepeat_ is filled by UIAction 0 to 3 but read here as an offset from Up, so Up must be the
  // first UIAction and the four must keep consecutive indices in the action table.
  int nav = a.index - UI(UIAction::Up).index;
  if (nav >= 0 && nav < 4 && navRepeat_.test(size_t(nav))) m.down = true;
  const ActionInfo& info = Info(a);
  if (info.axis) {
    m.axis = RawAxis(a.index);
    if (info.stick != StickAxis::None) {
      int stick = int(info.stick) / 2;
      Vec2 aim = FireAim(stick);
      if (aim.SqrLength() > 0) m.axis = int(info.stick) % 2 == 1 ? aim.y : aim.x;
    }
  } else {
    m.axis = m.held ? 1.0f : 0.0f;
  }
  return m;
}

void Input::MapAllLive(ActionFrame& frame) const {
  // The same values as MapLive action by action, with what several actions share (the
  // held state the fire rule reads, each stick's fire aim) worked out once, and the
  // bindings skipped while no device gives anything (the autopilot's and scripts' games).
  const std::vector<ActionInfo>& table = ActionTable();
  // Held and down are stored as one bit per action, so kMaxActions must not exceed the 32 bits of
  // the masks.
  const int count = std::min(int(table.size()), kMaxActions);
  const bool idle = devicesIdle_;
  std::array<bool, kMaxActions> held{};
  std::array<bool, 2> firing{};
  for (int i = 0; i < count; i++) {
    // All held states are gathered before any axis is read, because an action late in the table
    // may hold a stick whose axes come earlier. A rule changed in MapLive must be changed here
    // too, or recorded frames and live reads would differ.
    held[size_t(i)] = idle ? injectedPress_.test(size_t(i)) : RawHeld(i);
    if (held[size_t(i)])
      for (int stick = 0; stick < 2; stick++)
        if (table[size_t(i)].holdsStick == stick) firing[size_t(stick)] = true;
  }
  std::array<Vec2, 2> aim{};
  std::array<bool, 2> aimKnown{};
  const int nav0 = UI(UIAction::Up).index;
  frame.held = frame.down = 0;
  for (int i = 0; i < count; i++) {
    const bool isHeld = held[size_t(i)];
    bool down = idle ? injectedPress_.test(size_t(i)) : RawDown(i);
    int nav = i - nav0;
    if (nav >= 0 && nav < 4 && navRepeat_.test(size_t(nav))) down = true;
    const ActionInfo& info = table[size_t(i)];
    float axis;
    if (info.axis) {
      axis = RawAxis(i, idle, &info);
      if (info.stick != StickAxis::None) {
        const int stick = int(info.stick) / 2;
        // The aim is worked out when the stick's first axis is met and reused for the other. A
        // stick that no fire action holds keeps the zero vector, which leaves the axis as read.
        if (!aimKnown[size_t(stick)]) {
          if (firing[size_t(stick)]) aim[size_t(stick)] = HeldFireAim(stick, idle);
          aimKnown[size_t(stick)] = true;
        }
        const Vec2 a = aim[size_t(stick)];
        if (a.SqrLength() > 0) axis = int(info.stick) % 2 == 1 ? a.y : a.x;
      }
    } else {
      axis = isHeld ? 1.0f : 0.0f;
    }
    frame.axes[size_t(i)] = axis;
    if (isHeld) frame.held |= 1u << i;
    if (down) frame.down |= 1u << i;
  }
  // Entries past the table are zeroed so that no old values stay in a reused frame. Flags, pointer
  // and controller count are not written here.
  for (int i = count; i < kMaxActions; i++) frame.axes[size_t(i)] = 0;
}

float Input::GetAxis(ActionId a, int player) const { return player == 0 ? Map(a).axis : 0; }

bool Input::GetButton(ActionId a, int player) const { return player == 0 && Map(a).held; }

bool Input::GetButtonDown(ActionId a, int player) const { return player == 0 && Map(a).down; }

Vec2 Input::PointerAim() const {
  Engine* e = Engine::current();
  // Returns zero until a real or injected mouse has been used, so a player on a controller or
  // touch is not aimed at a pointer position nobody chose.
  if (!e || !mouseSeen_) return {};
  Vec2 world = e->camera().ScreenToWorld(pointer_);
  return (world - aimOrigin_).Normalized();
}

Vec2 Input::AimDirection() const {
  // A pushed (or fire-held) stick aims; a resting one leaves the turret on the pointer once
  // a mouse was used.
  Vec2 stick(GetAxis(StickAction(StickAxis::RightX)), GetAxis(StickAction(StickAxis::RightY)));
  if (stick.SqrLength() > 0) return stick.Normalized();
  return PointerAim();
}

// ---- Injection -----------------------------------------------------------------------

void Input::InjectStick(int stick, Vec2 value) {
  if (stick < 0 || stick > 1) return;
  // Unlike a press, this acts at once and stays until the next call, so inject (0, 0) to let go.
  // Each component is clamped on its own: (2, -3) becomes (1, -1).
  injectedStick_[size_t(stick)] = Vec2(Clamp(value.x, -1, 1), Clamp(value.y, -1, 1));
}

void Input::InjectPress(std::string_view action) {
  ActionId a = Action(action);
  if (!a.Valid()) {
    LF_WARN("injected press of an unknown action \"%.*s\"", int(action.size()), action.data());
    return;
  }
  InjectPress(a);
}

void Input::InjectPress(ActionId a) {
  // Queued for the next BeginFrame; several injections of one action before it merge into one
  // press. An invalid id is ignored silently here, while the overload that takes a name logs a
  // warning.
  if (a.Valid() && a.index < actionCount()) pendingPress_.set(size_t(a.index));
}

namespace {

// A key by its SDL name, also written without its spaces and in any case ("LeftShift").
SDL_Scancode ScancodeNamed(const std::string& name) {
  SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
  if (sc != SDL_SCANCODE_UNKNOWN) return sc;
  auto compact = [](const char* n) {
    std::string out;
    for (; n && *n; n++)
      if (*n != ' ') out += char(std::tolower(static_cast<unsigned char>(*n)));
    return out;
  };
  std::string wanted = compact(name.c_str());
  // SDL gives unnamed scancodes an empty name, so an empty request would otherwise match the first
  // of those.
  if (wanted.empty()) return SDL_SCANCODE_UNKNOWN;
  // Slow path, reached only when SDL does not know the exact name: each key name is compacted and
  // compared, so "leftshift" finds "Left Shift". The first match wins.
  for (int k = 1; k < SDL_NUM_SCANCODES; k++)
    if (compact(SDL_GetScancodeName(SDL_Scancode(k))) == wanted) return SDL_Scancode(k);
  return SDL_SCANCODE_UNKNOWN;
}

}  // namespace

namespace {

constexpr std::pair<std::string_view, int> kHoldButtons[] = {
    {"MouseLeft", SDL_BUTTON_LEFT}, {"MouseMiddle", SDL_BUTTON_MIDDLE}, {"MouseRight", SDL_BUTTON_RIGHT}};

int MouseButtonNamed(std::string_view name) {
  // These names must match exactly, case included, unlike key names. 0 can mean "not a mouse
  // button" because SDL numbers buttons from 1.
  for (auto [n, button] : kHoldButtons)
    if (name == n) return button;
  return 0;
}

}  // namespace

bool Input::InjectKey(std::string_view keyName) {
  std::string name(keyName);
  SDL_Scancode sc = ScancodeNamed(name);
  // The second try reads the name as a key of the active layout and finds the position that
  // produces it. IsKeyName must follow the same two steps, so that it accepts just the names this
  // one does.
  if (sc == SDL_SCANCODE_UNKNOWN) sc = SDL_GetScancodeFromKey(SDL_GetKeyFromName(name.c_str()));
  if (sc == SDL_SCANCODE_UNKNOWN || int(sc) >= kKeys) {
    LF_WARN("injected key \"%s\" is not a key name", name.c_str());
    return false;
  }
  pendingKeys_.set(size_t(sc));
  return true;
}

bool Input::IsKeyName(std::string_view keyName) {
  std::string name(keyName);
  SDL_Scancode sc = ScancodeNamed(name);
  if (sc == SDL_SCANCODE_UNKNOWN) sc = SDL_GetScancodeFromKey(SDL_GetKeyFromName(name.c_str()));
  return sc != SDL_SCANCODE_UNKNOWN && int(sc) < kKeys;
}

bool Input::IsHoldName(std::string_view name) {
  // Follows the lookup in InjectHold, which has no second try by layout, so a name may pass
  // IsKeyName and still fail here.
  if (MouseButtonNamed(name)) return true;
  SDL_Scancode sc = ScancodeNamed(std::string(name));
  return sc != SDL_SCANCODE_UNKNOWN && int(sc) < kKeys;
}

bool Input::InjectHold(std::string_view what, bool down) {
  if (int button = MouseButtonNamed(what)) {
    // Setting one queue clears the other, so the last call before the next frame wins. A hold
    // followed at once by a release leaves only the release, and no press is seen.
    auto mask = uint8_t(1u << (button - 1));
    (down ? pendingMouseHold_ : pendingMouseRelease_) |= mask;
    (down ? pendingMouseRelease_ : pendingMouseHold_) &= uint8_t(~mask);
    return true;
  }
  SDL_Scancode sc = ScancodeNamed(std::string(what));
  if (sc == SDL_SCANCODE_UNKNOWN || int(sc) >= kKeys) return false;
  (down ? pendingKeyHold_ : pendingKeyRelease_).set(size_t(sc));
  (down ? pendingKeyRelease_ : pendingKeyHold_).reset(size_t(sc));
  return true;
}

void Input::InjectMouseMove(Vec2 windowPixels) {
  // Only the last position before the next frame counts. This stands for a real mouse: it sets
  // mouseSeen_, so aiming starts to follow the pointer, which InjectPointer does not cause.
  pendingMouseMove_ = true;
  pendingMousePos_ = windowPixels;
}

void Input::InjectPointer(Vec2 windowPixels, bool held) {
  pendingPointer_ = true;
  pendingPointerPos_ = windowPixels;
  pendingPointerHeld_ = held;
}

}  // namespace lf
