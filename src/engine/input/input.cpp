#include "engine/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/render/sprite.h"
#include "engine/time.h"

namespace lf {

static_assert(SDL_CONTROLLER_BUTTON_MAX <= 21, "pad button bitset too small");
static_assert(SDL_CONTROLLER_AXIS_MAX <= 6, "pad axis array too small");

Input* Input::current_ = nullptr;
Input::UIHitTest Input::uiHitTest_ = nullptr;

namespace {

constexpr ActionInfo kInfo[kActionCount] = {
    {"LeftStickHorizontal", "Move right / left", true, true, "right", "left"},
    {"LeftStickVertical", "Move up / down", true, true, "up", "down"},
    {"RightStickHorizontal", "Aim right / left", true, true, "right", "left"},
    {"RightStickVertical", "Aim up / down", true, true, "up", "down"},
    {"Fire", "Fire", false, true, "", ""},
    {"Pause", "Pause", false, true, "", ""},
    {"UIUp", "Menu up", false, false, "", ""},
    {"UIDown", "Menu down", false, false, "", ""},
    {"UILeft", "Menu left", false, false, "", ""},
    {"UIRight", "Menu right", false, false, "", ""},
    {"UISubmit", "Menu select", false, false, "", ""},
    {"UICancel", "Menu back", false, false, "", ""},
};

constexpr const char* kDeviceNames[kDeviceCount] = {"keyboard", "controller"};

// Held navigation repeats after this long, then at this interval (unscaled seconds).
constexpr float kNavRepeatDelay = 0.4f;
constexpr float kNavRepeatInterval = 0.1f;
// A controller axis counts as pressed (as a button, for capture and navigation) past this.
constexpr float kAxisPress = 0.5f;

InputSource Key(SDL_Scancode sc, int sign = 1) { return {InputSource::Kind::Key, int8_t(sign), int16_t(sc)}; }
InputSource PadButton(SDL_GameControllerButton b) { return {InputSource::Kind::PadButton, 1, int16_t(b)}; }
InputSource Axis(SDL_GameControllerAxis a, int sign = 1) { return {InputSource::Kind::PadAxis, int8_t(sign), int16_t(a)}; }

ActionBinding Make(std::initializer_list<InputSource> list) {
  ActionBinding b;
  for (const InputSource& s : list) b.Add(s);
  return b;
}

float AxisFromRaw(Sint16 v) { return v >= 0 ? float(v) / 32767.0f : float(v) / 32768.0f; }

/// Radial dead zone: inside it the stick reads 0, beyond it the length is rescaled to 0..1.
Vec2 DeadZoned(Vec2 v, float dz) {
  float len = v.Length();
  if (len <= dz || len <= 0) return {};
  float scaled = std::min(1.0f, (len - dz) / (1.0f - dz));
  return v * (scaled / len);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

constexpr const char* kMouseNames[5] = {"left", "middle", "right", "x1", "x2"};

}  // namespace

struct Input::Pad {
  SDL_GameController* controller = nullptr;
  SDL_JoystickID id = -1;
};

// The floating sticks, drawn over everything while a finger holds them.
class Input::TouchDrawable : public Drawable {
 public:
  explicit TouchDrawable(Input& in) : input_(in) {}
  void Collect(DrawList& out, float) override {
    for (const TouchStick& t : input_.touch_) {
      if (t.finger < 0) continue;
      Vec2 offset = t.now - t.origin;
      float len = offset.Length();
      if (len > kTouchStickRadius) offset = offset * (kTouchStickRadius / len);
      Disc(out, SpriteLibrary::Find("StickBase"), t.origin, kTouchStickRadius, Color(1, 1, 1, 0.25f));
      Disc(out, SpriteLibrary::Find("StickKnob"), t.origin + offset, kTouchStickRadius * 0.45f, Color(1, 1, 1, 0.6f));
    }
  }

 private:
  static void Disc(DrawList& out, const Sprite* sprite, Vec2 centre, float radius, Color color) {
    constexpr int16_t kOrder = 30000;  // above every menu
    if (sprite && !sprite->frames.empty()) {
      const SpriteFrame& f = sprite->frames[0];
      DrawCommand& c = out.Add();
      c.kind = DrawCommand::Kind::Sprite;
      c.screenSpace = true;
      c.order = kOrder;
      c.sprite = sprite;
      c.scale = Vec2(2 * radius / float(std::max(1, f.w)), 2 * radius / float(std::max(1, f.h)));
      // The pivot lands on `position`: move it so the picture is centred.
      c.position = centre + Vec2((f.pivotX - 0.5f) * 2 * radius, (f.pivotY - 0.5f) * 2 * radius);
      c.color = Color(1, 1, 1, color.a * 2 > 1 ? 1 : color.a * 2);
      return;
    }
    // No art: a disc of horizontal slices.
    constexpr int kSlices = 9;
    float h = 2 * radius / kSlices;
    for (int i = 0; i < kSlices; i++) {
      float y = -radius + (float(i) + 0.5f) * h;
      float half = std::sqrt(std::max(0.0f, radius * radius - y * y));
      DrawCommand& c = out.Add();
      c.kind = DrawCommand::Kind::Rect;
      c.screenSpace = true;
      c.order = kOrder;
      c.position = Vec2(centre.x - half, centre.y - radius + float(i) * h);
      c.position2 = Vec2(2 * half, h);
      c.color = color;
    }
  }
  Input& input_;
};

// ---- Players -------------------------------------------------------------------------

float InputPlayer::GetAxis(ActionId a) const { return input_->GetAxis(a, id_); }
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
  if (id_ == 0) input_->SetVibration(motor, level, duration);
}

// ---- Set-up --------------------------------------------------------------------------

Input::Input() {
  current_ = this;
  for (int i = 0; i < kMaxPlayers; i++) {
    players_[size_t(i)].input_ = this;
    players_[size_t(i)].id_ = i;
  }
  touchDrawable_ = std::make_unique<TouchDrawable>(*this);
  LoadBindings();
}

Input::~Input() {
  if (renderer_) renderer_->RemoveDrawable(touchDrawable_.get());
  for (auto& p : pads_)
    if (p->controller) SDL_GameControllerClose(p->controller);
  pads_.clear();
  if (ownsControllerSubsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  if (current_ == this) current_ = nullptr;
}

void Input::EnsureStarted() {
  if (started_) return;
  started_ = true;
  Engine* engine = Engine::current();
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

ActionId Input::Action(std::string_view name) {
  for (int i = 0; i < kActionCount; i++)
    if (name == kInfo[i].name) return ActionId{int16_t(i)};
  return {};
}

const ActionInfo& Input::Info(ActionId a) {
  static const ActionInfo none{"", "", false, false, "", ""};
  return a.Valid() && a.index < kActionCount ? kInfo[a.index] : none;
}

InputPlayer& Input::GetPlayer(int id) { return players_[size_t(std::clamp(id, 0, kMaxPlayers - 1))]; }

// ---- Per frame -----------------------------------------------------------------------

void Input::BeginFrame() {
  EnsureStarted();
  frame_++;
  captureTookInput_ = false;
  keysDown_.reset();
  mouseDown_ = 0;
  pointerPressed_ = pointerReleased_ = pointerMoved_ = false;
  anyDown_ = false;
  focusLost_ = pendingFocusLost_;
  pendingFocusLost_ = false;

  // Injected input queued before this frame acts in it, for exactly one frame.
  injectedKeys_ = pendingKeys_;
  keysDown_ |= pendingKeys_;
  if (pendingKeys_.any()) {
    anyDown_ = true;
    for (int k = 0; k < kKeys; k++)
      if (pendingKeys_.test(size_t(k))) OfferCapture(Key(SDL_Scancode(k)));
  }
  pendingKeys_.reset();
  injectedPress_ = pendingPress_;
  pendingPress_.reset();
  if (injectedPress_.any() || pendingAny_) anyDown_ = true;
  pendingAny_ = false;
  if (pendingPointer_) {
    pendingPointer_ = false;
    if (!(pendingPointerPos_ == pointer_)) pointerMoved_ = true;
    pointer_ = pendingPointerPos_;
    if (pendingPointerHeld_ != injectedPointerHeld_) {
      if (pendingPointerHeld_) pointerPressed_ = true, anyDown_ = true;
      else pointerReleased_ = true;
      injectedPointerHeld_ = pendingPointerHeld_;
      pointerHeld_ = pendingPointerHeld_;
    }
  }

  PollControllers();

  // Navigation repeat from what was held through the last frame.
  const float dt = Time::fixedFrameTime();
  navRepeat_.reset();
  for (int i = 0; i < 4; i++) {
    int action = int(Actions::UIUp) + i;
    float& t = navHeldFor_[size_t(i)];
    if (!RawHeld(action)) {
      t = 0;
      continue;
    }
    float before = t;
    t += dt;
    if (t >= kNavRepeatDelay) {
      int a = before < kNavRepeatDelay ? -1 : int((before - kNavRepeatDelay) / kNavRepeatInterval);
      int b = int((t - kNavRepeatDelay) / kNavRepeatInterval);
      if (b != a) navRepeat_.set(size_t(i));
    }
  }

  if (capture_.state == CaptureState::Waiting && Time::unscaledTime() - capture_.startTime >= kCaptureTimeout)
    capture_.state = CaptureState::TimedOut;
  for (int m = 0; m < 2; m++)
    if (motorLevel_[size_t(m)] > 0 && Time::unscaledTime() >= motorUntil_[size_t(m)]) motorLevel_[size_t(m)] = 0;
}

void Input::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      if (int(e.key.keysym.scancode) < kKeys) {
        keysHeld_.set(size_t(e.key.keysym.scancode));
        keysDown_.set(size_t(e.key.keysym.scancode));
      }
      anyDown_ = true;
      OfferCapture(Key(e.key.keysym.scancode));
      break;
    case SDL_KEYUP:
      if (int(e.key.keysym.scancode) < kKeys) keysHeld_.reset(size_t(e.key.keysym.scancode));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touch has its own path
      pointer_ = Vec2(float(e.motion.x), float(e.motion.y));
      pointerMoved_ = true;
      mouseSeen_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      int bit = int(e.button.button) - 1;
      if (bit < 0 || bit > 7) break;
      pointer_ = Vec2(float(e.button.x), float(e.button.y));
      mouseSeen_ = true;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        mouseHeld_ |= uint8_t(1u << bit);
        mouseDown_ |= uint8_t(1u << bit);
        anyDown_ = true;
        if (bit == 0) pointerHeld_ = true, pointerPressed_ = true;
        OfferCapture({InputSource::Kind::MouseButton, 1, int16_t(e.button.button)});
      } else {
        mouseHeld_ &= uint8_t(~(1u << bit));
        if (bit == 0) pointerHeld_ = false, pointerReleased_ = true;
      }
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      Vec2 norm(e.tfinger.x, e.tfinger.y);
      Vec2 win = windowSize();
      Vec2 windowPos(norm.x * win.x, norm.y * win.y);
      Vec2 canvas = WindowToCanvas(windowPos);
      int64_t finger = int64_t(e.tfinger.fingerId);
      if (finger < 0) finger = -finger;  // keep -1 free as "no finger"
      if (e.type == SDL_FINGERDOWN) {
        anyDown_ = true;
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
    case SDL_JOYDEVICEREMOVED:
      refreshPads_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        focusLost_ = true;
        // Keys released while another window has the focus never report their release.
        keysHeld_.reset();
        mouseHeld_ = 0;
        pointerHeld_ = false;
      }
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
        window_ = Vec2(float(e.window.data1), float(e.window.data2));
      break;
    default:
      break;
  }
}

Vec2 Input::windowSize() const {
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
  return Vec2(window.x * canvas.x / std::max(1.0f, win.x), window.y * canvas.y / std::max(1.0f, win.y));
}

Vec2 Input::pointerCanvasPosition() const { return WindowToCanvas(pointer_); }

// ---- Controllers ---------------------------------------------------------------------

void Input::RefreshControllers() {
  refreshPads_ = false;
  for (size_t i = 0; i < pads_.size();) {
    if (!SDL_GameControllerGetAttached(pads_[i]->controller)) {
      SDL_GameControllerClose(pads_[i]->controller);
      pads_.erase(pads_.begin() + std::ptrdiff_t(i));
      LF_INFO("controller removed (%d left)", int(pads_.size()));
    } else {
      i++;
    }
  }
  int n = SDL_NumJoysticks();
  knownJoysticks_ = n;
  for (int i = 0; i < n; i++) {
    if (!SDL_IsGameController(i)) continue;
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    bool open = false;
    for (auto& p : pads_) open = open || p->id == id;
    if (open) continue;
    SDL_GameController* gc = SDL_GameControllerOpen(i);
    if (!gc) continue;
    auto pad = std::make_unique<Pad>();
    pad->controller = gc;
    pad->id = id;
    pads_.push_back(std::move(pad));
    const char* name = SDL_GameControllerName(gc);
    LF_INFO("controller connected: %s", name ? name : "unknown");
  }
}

void Input::PollControllers() {
  padPrevHeld_ = padHeld_;
  padPrevAxis_ = padAxis_;
  padHeld_.reset();
  padAxis_.fill(0);
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
    pads_.clear();  // the subsystem went away and took the handles with it
    return;
  }
  SDL_GameControllerUpdate();
  if (refreshPads_ || SDL_NumJoysticks() != knownJoysticks_) RefreshControllers();
  else
    for (auto& p : pads_)
      if (!SDL_GameControllerGetAttached(p->controller)) refreshPads_ = true;

  for (auto& p : pads_) {
    SDL_GameController* gc = p->controller;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; b++)
      if (SDL_GameControllerGetButton(gc, SDL_GameControllerButton(b))) padHeld_.set(size_t(b));
    // Any controller drives player 0: per stick, the one pushed furthest wins.
    for (int stick = 0; stick < 2; stick++) {
      auto ax = SDL_GameControllerAxis(stick * 2), ay = SDL_GameControllerAxis(stick * 2 + 1);
      Vec2 v = DeadZoned(Vec2(AxisFromRaw(SDL_GameControllerGetAxis(gc, ax)),
                              AxisFromRaw(SDL_GameControllerGetAxis(gc, ay))), deadZone_);
      Vec2 old(padAxis_[size_t(ax)], padAxis_[size_t(ay)]);
      if (v.SqrLength() > old.SqrLength()) {
        padAxis_[size_t(ax)] = v.x;
        padAxis_[size_t(ay)] = v.y;
      }
    }
    for (auto t : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
      padAxis_[size_t(t)] = std::max(padAxis_[size_t(t)], AxisFromRaw(SDL_GameControllerGetAxis(gc, t)));
  }

  for (int b = 0; b < kPadButtons; b++)
    if (padHeld_.test(size_t(b)) && !padPrevHeld_.test(size_t(b))) {
      anyDown_ = true;
      OfferCapture(PadButton(SDL_GameControllerButton(b)));
    }
  if (capture_.state == CaptureState::Waiting)
    for (int a = 0; a < kPadAxes; a++) {
      float now = padAxis_[size_t(a)], before = padPrevAxis_[size_t(a)];
      if (std::fabs(now) > kAxisPress && std::fabs(before) <= kAxisPress)
        OfferCapture(Axis(SDL_GameControllerAxis(a), now > 0 ? 1 : -1));
    }
}

void Input::SetVibration(int motor, float level, float duration) {
  if (motor < 0 || motor > 1) return;
  motorLevel_[size_t(motor)] = Clamp01(level);
  motorUntil_[size_t(motor)] = Time::unscaledTime() + std::max(0.0f, duration);
  if (pads_.empty()) return;
  float remaining = 0;
  for (int m = 0; m < 2; m++)
    if (motorLevel_[size_t(m)] > 0) remaining = std::max(remaining, motorUntil_[size_t(m)] - Time::unscaledTime());
  auto low = Uint16(motorLevel_[0] * 65535.0f), high = Uint16(motorLevel_[1] * 65535.0f);
  for (auto& p : pads_) SDL_GameControllerRumble(p->controller, low, high, Uint32(remaining * 1000.0f));
}

// ---- Touch sticks --------------------------------------------------------------------

void Input::FingerDown(int64_t finger, Vec2 canvas) {
  Vec2 size = renderer_ ? renderer_->canvasSize() : Vec2(1280, 720);
  TouchStick& t = touch_[canvas.x < size.x * 0.5f ? 0 : 1];
  if (t.finger >= 0) return;  // that side already has its stick
  t.finger = finger;
  t.origin = t.now = canvas;
  t.value = {};
}

void Input::FingerMove(int64_t finger, Vec2 canvas) {
  for (TouchStick& t : touch_) {
    if (t.finger != finger) continue;
    t.now = canvas;
    Vec2 d = (canvas - t.origin) / kTouchStickRadius;
    d.y = -d.y;  // screen y runs down, stick y up
    float len = d.Length();
    t.value = len > 1 ? d / len : d;
  }
}

void Input::FingerUp(int64_t finger) {
  for (TouchStick& t : touch_)
    if (t.finger == finger) t = TouchStick{};
}

// ---- Reading actions -----------------------------------------------------------------

float Input::SourceValue(const InputSource& s, bool axis) const {
  switch (s.kind) {
    case InputSource::Kind::Key:
    case InputSource::Kind::MouseButton:
    case InputSource::Kind::PadButton:
      return SourceHeld(s) ? float(s.sign) : 0.0f;
    case InputSource::Kind::MouseAimX:
    case InputSource::Kind::MouseAimY: {
      // The mouse's right stick: the pointer's direction, full length while the left button is held.
      if (!mouseSeen_ || !(mouseHeld_ & 1u)) return 0;
      Vec2 d = PointerAim();
      return float(s.sign) * (s.kind == InputSource::Kind::MouseAimX ? d.x : d.y);
    }
    case InputSource::Kind::PadAxis: {
      float v = float(s.sign) * padAxis_[size_t(std::clamp<int>(s.code, 0, kPadAxes - 1))];
      return axis ? v : (v > kAxisPress ? 1.0f : 0.0f);
    }
    case InputSource::Kind::None:
      break;
  }
  return 0;
}

bool Input::SourceHeld(const InputSource& s) const {
  switch (s.kind) {
    case InputSource::Kind::Key:
      return s.code >= 0 && s.code < kKeys && (keysHeld_.test(size_t(s.code)) || injectedKeys_.test(size_t(s.code)));
    case InputSource::Kind::MouseButton:
      return s.code >= 1 && s.code <= 8 && (mouseHeld_ & (1u << (s.code - 1)));
    case InputSource::Kind::PadButton:
      return s.code >= 0 && s.code < kPadButtons && padHeld_.test(size_t(s.code));
    case InputSource::Kind::PadAxis:
      return SourceValue(s, false) > 0;
    default:
      return false;
  }
}

bool Input::SourceDown(const InputSource& s) const {
  switch (s.kind) {
    case InputSource::Kind::Key:
      return s.code >= 0 && s.code < kKeys && keysDown_.test(size_t(s.code));
    case InputSource::Kind::MouseButton:
      return s.code >= 1 && s.code <= 8 && (mouseDown_ & (1u << (s.code - 1)));
    case InputSource::Kind::PadButton:
      return s.code >= 0 && s.code < kPadButtons && padHeld_.test(size_t(s.code)) && !padPrevHeld_.test(size_t(s.code));
    case InputSource::Kind::PadAxis: {
      size_t a = size_t(std::clamp<int>(s.code, 0, kPadAxes - 1));
      return float(s.sign) * padAxis_[a] > kAxisPress && !(float(s.sign) * padPrevAxis_[a] > kAxisPress);
    }
    default:
      return false;
  }
}

bool Input::RawHeld(int action) const {
  for (int d = 0; d < kDeviceCount; d++) {
    const ActionBinding& b = bindings_[size_t(action) * kDeviceCount + size_t(d)];
    for (int i = 0; i < b.count; i++)
      if (SourceHeld(b.sources[size_t(i)])) return true;
  }
  return false;
}

bool Input::RawDown(int action) const {
  for (int d = 0; d < kDeviceCount; d++) {
    const ActionBinding& b = bindings_[size_t(action) * kDeviceCount + size_t(d)];
    for (int i = 0; i < b.count; i++)
      if (SourceDown(b.sources[size_t(i)])) return true;
  }
  return false;
}

float Input::GetAxis(ActionId a, int player) const {
  if (player != 0 || !a.Valid() || a.index >= kActionCount) return 0;
  float sum = 0;
  for (int d = 0; d < kDeviceCount; d++) {
    const ActionBinding& b = bindings_[size_t(a.index) * kDeviceCount + size_t(d)];
    for (int i = 0; i < b.count; i++) sum += SourceValue(b.sources[size_t(i)], true);
  }
  if (a.index <= int(Actions::RightStickVertical)) {
    int stick = a.index / 2;
    bool vertical = a.index % 2 == 1;
    Vec2 injected = injectedStick_[size_t(stick)], touch = touch_[size_t(stick)].value;
    sum += vertical ? injected.y + touch.y : injected.x + touch.x;
  } else if (injectedPress_.test(size_t(a.index))) {
    sum += 1;
  }
  return Clamp(sum, -1.0f, 1.0f);
}

bool Input::GetButton(ActionId a, int player) const {
  if (player != 0 || !a.Valid() || a.index >= kActionCount) return false;
  return injectedPress_.test(size_t(a.index)) || RawHeld(a.index);
}

bool Input::GetButtonDown(ActionId a, int player) const {
  if (player != 0 || !a.Valid() || a.index >= kActionCount) return false;
  if (injectedPress_.test(size_t(a.index)) || RawDown(a.index)) return true;
  int nav = a.index - int(Actions::UIUp);
  return nav >= 0 && nav < 4 && navRepeat_.test(size_t(nav));
}

Vec2 Input::PointerAim() const {
  Engine* e = Engine::current();
  if (!e || !mouseSeen_) return {};
  Vec2 world = e->camera().ScreenToWorld(pointer_);
  return (world - aimOrigin_).Normalized();
}

Vec2 Input::AimDirection() const {
  // A held mouse button aims with the pointer; otherwise a pushed stick (controller, keys,
  // touch) wins, and a resting stick leaves the turret on the pointer once a mouse was used.
  if (mouseSeen_ && (mouseHeld_ & 1u)) return PointerAim();
  Vec2 stick(GetAxis(ToId(Actions::RightStickHorizontal)), GetAxis(ToId(Actions::RightStickVertical)));
  if (stick.SqrLength() > 0) return stick.Normalized();
  return PointerAim();
}

// ---- Injection -----------------------------------------------------------------------

void Input::InjectStick(int stick, Vec2 value) {
  if (stick < 0 || stick > 1) return;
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
  if (a.Valid() && a.index < kActionCount) pendingPress_.set(size_t(a.index));
}

bool Input::InjectKey(std::string_view keyName) {
  std::string name(keyName);
  SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
  if (sc == SDL_SCANCODE_UNKNOWN) sc = SDL_GetScancodeFromKey(SDL_GetKeyFromName(name.c_str()));
  if (sc == SDL_SCANCODE_UNKNOWN || int(sc) >= kKeys) {
    LF_WARN("injected key \"%s\" is not a key name", name.c_str());
    return false;
  }
  pendingKeys_.set(size_t(sc));
  return true;
}

void Input::InjectPointer(Vec2 windowPixels, bool held) {
  pendingPointer_ = true;
  pendingPointerPos_ = windowPixels;
  pendingPointerHeld_ = held;
}

// ---- Bindings ------------------------------------------------------------------------

ActionBinding Input::DefaultBinding(ActionId a, InputDevice d) {
  const bool kb = d == InputDevice::KeyboardMouse;
  switch (Actions(a.index)) {
    case Actions::LeftStickHorizontal:
      return kb ? Make({Key(SDL_SCANCODE_D), Key(SDL_SCANCODE_A, -1), Key(SDL_SCANCODE_RIGHT), Key(SDL_SCANCODE_LEFT, -1)})
                : Make({Axis(SDL_CONTROLLER_AXIS_LEFTX)});
    case Actions::LeftStickVertical:  // SDL's stick y runs down; ours runs up
      return kb ? Make({Key(SDL_SCANCODE_W), Key(SDL_SCANCODE_S, -1), Key(SDL_SCANCODE_UP), Key(SDL_SCANCODE_DOWN, -1)})
                : Make({Axis(SDL_CONTROLLER_AXIS_LEFTY, -1)});
    case Actions::RightStickHorizontal:
      return kb ? Make({{InputSource::Kind::MouseAimX, 1, 0}, Key(SDL_SCANCODE_L), Key(SDL_SCANCODE_J, -1)})
                : Make({Axis(SDL_CONTROLLER_AXIS_RIGHTX)});
    case Actions::RightStickVertical:
      return kb ? Make({{InputSource::Kind::MouseAimY, 1, 0}, Key(SDL_SCANCODE_I), Key(SDL_SCANCODE_K, -1)})
                : Make({Axis(SDL_CONTROLLER_AXIS_RIGHTY, -1)});
    case Actions::Fire:
      return kb ? Make({{InputSource::Kind::MouseButton, 1, SDL_BUTTON_LEFT}})
                : Make({Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT)});
    case Actions::Pause:
      return kb ? Make({Key(SDL_SCANCODE_ESCAPE), Key(SDL_SCANCODE_P)}) : Make({PadButton(SDL_CONTROLLER_BUTTON_START)});
    case Actions::UIUp:
      return kb ? Make({Key(SDL_SCANCODE_UP), Key(SDL_SCANCODE_W)})
                : Make({PadButton(SDL_CONTROLLER_BUTTON_DPAD_UP), Axis(SDL_CONTROLLER_AXIS_LEFTY, -1)});
    case Actions::UIDown:
      return kb ? Make({Key(SDL_SCANCODE_DOWN), Key(SDL_SCANCODE_S)})
                : Make({PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN), Axis(SDL_CONTROLLER_AXIS_LEFTY)});
    case Actions::UILeft:
      return kb ? Make({Key(SDL_SCANCODE_LEFT), Key(SDL_SCANCODE_A)})
                : Make({PadButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT), Axis(SDL_CONTROLLER_AXIS_LEFTX, -1)});
    case Actions::UIRight:
      return kb ? Make({Key(SDL_SCANCODE_RIGHT), Key(SDL_SCANCODE_D)})
                : Make({PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), Axis(SDL_CONTROLLER_AXIS_LEFTX)});
    case Actions::UISubmit:
      return kb ? Make({Key(SDL_SCANCODE_RETURN), Key(SDL_SCANCODE_SPACE), Key(SDL_SCANCODE_KP_ENTER)})
                : Make({PadButton(SDL_CONTROLLER_BUTTON_A)});
    case Actions::UICancel:
      return kb ? Make({Key(SDL_SCANCODE_ESCAPE)}) : Make({PadButton(SDL_CONTROLLER_BUTTON_B)});
    case Actions::Count:
      break;
  }
  return {};
}

void Input::ResetBinding(ActionId a, InputDevice d) {
  if (a.Valid() && a.index < kActionCount) bindings_[Slot(a, d)] = DefaultBinding(a, d);
}

void Input::ResetAllBindings() {
  for (int i = 0; i < kActionCount; i++)
    for (int d = 0; d < kDeviceCount; d++) ResetBinding(ActionId{int16_t(i)}, InputDevice(d));
}

bool Input::HasConflict(ActionId a, InputDevice d) const {
  if (!a.Valid() || a.index >= kRemappableActionCount) return false;
  const ActionBinding& mine = GetBinding(a, d);
  for (int other = 0; other < kRemappableActionCount; other++) {
    if (other == a.index) continue;
    const ActionBinding& theirs = GetBinding(ActionId{int16_t(other)}, d);
    for (int i = 0; i < mine.count; i++)
      for (int j = 0; j < theirs.count; j++)
        if (mine.sources[size_t(i)].SameInput(theirs.sources[size_t(j)])) return true;
  }
  return false;
}

std::string Input::PrefsKey(ActionId a, InputDevice d) {
  std::string key = "bind.";
  key += Info(a).name;
  key += '.';
  key += kDeviceNames[int(d)];
  return key;
}

std::string Input::SourceName(const InputSource& s) {
  std::string out;
  switch (s.kind) {
    case InputSource::Kind::Key: {
      const char* n = SDL_GetScancodeName(SDL_Scancode(s.code));
      out = "key:";
      out += n ? n : "";
      break;
    }
    case InputSource::Kind::MouseButton:
      out = "mouse:";
      out += s.code >= 1 && s.code <= 5 ? kMouseNames[s.code - 1] : "?";
      break;
    case InputSource::Kind::MouseAimX: out = "mouse:aimx"; break;
    case InputSource::Kind::MouseAimY: out = "mouse:aimy"; break;
    case InputSource::Kind::PadButton: {
      const char* n = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(s.code));
      out = "pad:";
      out += n ? n : "?";
      break;
    }
    case InputSource::Kind::PadAxis: {
      const char* n = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(s.code));
      out = "axis:";
      out += n ? n : "?";
      break;
    }
    case InputSource::Kind::None:
      out = "none";
      break;
  }
  return out;
}

bool Input::ParseSource(std::string_view text, InputSource& out) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view kind = text.substr(0, colon);
  std::string name(text.substr(colon + 1));
  if (name.empty()) return false;
  out = InputSource{};
  if (kind == "key") {
    SDL_Scancode sc = SDL_GetScancodeFromName(name.c_str());
    if (sc == SDL_SCANCODE_UNKNOWN || int(sc) >= kKeys) return false;
    out.kind = InputSource::Kind::Key;
    out.code = int16_t(sc);
    return true;
  }
  if (kind == "mouse") {
    if (name == "aimx") return out.kind = InputSource::Kind::MouseAimX, true;
    if (name == "aimy") return out.kind = InputSource::Kind::MouseAimY, true;
    for (int i = 0; i < 5; i++)
      if (name == kMouseNames[i]) {
        out.kind = InputSource::Kind::MouseButton;
        out.code = int16_t(i + 1);
        return true;
      }
    return false;
  }
  if (kind == "pad") {
    SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
    if (b == SDL_CONTROLLER_BUTTON_INVALID) return false;
    out.kind = InputSource::Kind::PadButton;
    out.code = int16_t(b);
    return true;
  }
  if (kind == "axis") {
    SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
    if (a == SDL_CONTROLLER_AXIS_INVALID) return false;
    out.kind = InputSource::Kind::PadAxis;
    out.code = int16_t(a);
    return true;
  }
  return false;
}

std::string Input::FormatBinding(const ActionBinding& b) {
  if (b.empty()) return "none";
  std::string out;
  for (int i = 0; i < b.count; i++) {
    if (i) out += '|';
    out += b.sources[size_t(i)].sign < 0 ? '-' : '+';
    out += SourceName(b.sources[size_t(i)]);
  }
  return out;
}

bool Input::ParseBinding(std::string_view text, ActionBinding& out) {
  text = Trim(text);
  out = ActionBinding{};
  if (text == "none") return true;
  if (text.empty()) return false;
  while (true) {
    size_t bar = text.find('|');
    std::string_view piece = Trim(text.substr(0, bar));
    if (piece.size() < 2 || (piece[0] != '+' && piece[0] != '-')) return false;
    InputSource s;
    if (!ParseSource(piece.substr(1), s)) return false;
    s.sign = piece[0] == '-' ? -1 : 1;
    if (!out.Add(s)) return false;
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return true;
}

namespace {
std::string ShortName(const InputSource& s) {
  switch (s.kind) {
    case InputSource::Kind::Key: {
      const char* n = SDL_GetScancodeName(SDL_Scancode(s.code));
      return n && *n ? n : "?";
    }
    case InputSource::Kind::MouseButton:
      return s.code == 1 ? "Mouse L" : s.code == 2 ? "Mouse M" : s.code == 3 ? "Mouse R" : "Mouse " + std::to_string(s.code);
    case InputSource::Kind::MouseAimX:
    case InputSource::Kind::MouseAimY:
      return "Mouse";
    case InputSource::Kind::PadButton: {
      static constexpr const char* kNames[] = {"A", "B", "X", "Y", "Back", "Guide", "Start", "L stick", "R stick",
                                               "LB", "RB", "Up", "Down", "Left", "Right"};
      if (s.code >= 0 && s.code < int(sizeof kNames / sizeof kNames[0])) return kNames[s.code];
      const char* n = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(s.code));
      return n ? n : "?";
    }
    case InputSource::Kind::PadAxis: {
      static constexpr const char* kNames[] = {"L stick X", "L stick Y", "R stick X", "R stick Y", "LT", "RT"};
      std::string n = s.code >= 0 && s.code < 6 ? kNames[s.code] : "?";
      return n;
    }
    case InputSource::Kind::None:
      break;
  }
  return "?";
}
}  // namespace

std::string Input::DescribeBinding(const ActionBinding& b, bool axis) {
  if (b.empty()) return "-";
  std::string out;
  if (!axis) {
    for (int i = 0; i < b.count; i++) {
      if (i) out += ", ";
      out += ShortName(b.sources[size_t(i)]);
    }
    return out;
  }
  // An axis reads "positive / negative"; full axes and the mouse stand on their own.
  std::string pos, neg, whole;
  for (int i = 0; i < b.count; i++) {
    const InputSource& s = b.sources[size_t(i)];
    bool full = s.kind == InputSource::Kind::PadAxis || s.kind == InputSource::Kind::MouseAimX ||
                s.kind == InputSource::Kind::MouseAimY;
    std::string& to = full ? whole : (s.sign > 0 ? pos : neg);
    if (!to.empty()) to += ",";
    to += ShortName(s);
    if (s.kind == InputSource::Kind::PadAxis && s.sign < 0 && s.code != 1 && s.code != 3) to += " (inv)";
  }
  out = whole;
  if (!pos.empty() || !neg.empty()) {
    if (!out.empty()) out += ", ";
    out += (pos.empty() ? "-" : pos) + " / " + (neg.empty() ? "-" : neg);
  }
  return out;
}

void Input::StoreBinding(ActionId a, InputDevice d) const {
  if (!a.Valid() || a.index >= kRemappableActionCount) return;
  Prefs::SetString(PrefsKey(a, d), FormatBinding(GetBinding(a, d)));
}

bool Input::SaveBindings() const {
  for (int i = 0; i < kRemappableActionCount; i++)
    for (int d = 0; d < kDeviceCount; d++) StoreBinding(ActionId{int16_t(i)}, InputDevice(d));
  return Prefs::Save();
}

void Input::LoadBindings() {
  ResetAllBindings();
  for (int i = 0; i < kRemappableActionCount; i++)
    for (int d = 0; d < kDeviceCount; d++) {
      ActionId a{int16_t(i)};
      std::string key = PrefsKey(a, InputDevice(d));
      if (!Prefs::HasKey(key)) continue;
      std::string text = Prefs::GetString(key);
      ActionBinding b;
      if (ParseBinding(text, b)) bindings_[Slot(a, InputDevice(d))] = b;
      else LF_WARN("preferences: binding %s = \"%s\" is not readable; using the default", key.c_str(), text.c_str());
    }
}

// ---- Capture -------------------------------------------------------------------------

void Input::BeginCapture(ActionId a, InputDevice d) {
  if (!a.Valid() || a.index >= kActionCount) return;
  capture_ = Capture{};
  capture_.state = CaptureState::Waiting;
  capture_.action = a;
  capture_.device = d;
  capture_.startFrame = frame_;
  capture_.startTime = Time::unscaledTime();
}

void Input::CancelCapture() {
  if (capture_.state == CaptureState::Waiting) capture_.state = CaptureState::Cancelled;
}

float Input::captureTimeLeft() const {
  if (capture_.state != CaptureState::Waiting) return 0;
  return std::max(0.0f, kCaptureTimeout - (Time::unscaledTime() - capture_.startTime));
}

void Input::OfferCapture(const InputSource& s) {
  if (capture_.state != CaptureState::Waiting || frame_ <= capture_.startFrame) return;
  if (s.kind == InputSource::Kind::Key && s.code == SDL_SCANCODE_ESCAPE) {
    capture_.state = CaptureState::Cancelled;
    captureTookInput_ = true;
    return;
  }
  bool keyboard = s.kind == InputSource::Kind::Key || s.kind == InputSource::Kind::MouseButton;
  if (keyboard != (capture_.device == InputDevice::KeyboardMouse)) return;
  captureTookInput_ = true;
  InputSource taken = s;
  if (!Info(capture_.action).axis) {
    capture_.result.Add(taken);
    capture_.state = CaptureState::Done;
    return;
  }
  if (s.kind == InputSource::Kind::PadAxis) {
    if (capture_.step != 0) return;  // the second half of a pair is a button
    capture_.result.Add(taken);  // pushed towards the action's positive side
    capture_.state = CaptureState::Done;
    return;
  }
  if (capture_.step == 0) {
    taken.sign = 1;
    capture_.result.Add(taken);
    capture_.step = 1;
    capture_.startTime = Time::unscaledTime();  // a fresh 5 s for the second press
    return;
  }
  if (capture_.result.sources[0].SameInput(s)) return;
  taken.sign = -1;
  capture_.result.Add(taken);
  capture_.state = CaptureState::Done;
}

}  // namespace lf
