// Controllers: SDL game controllers, hot-plugged, polled once per logic frame (so that a
// virtual controller works in headless runs that get no events); any controller drives
// player 0. Vibration by motor.
#include <cmath>

#include "engine/input/input_internal.h"
#include "engine/log.h"
#include "engine/time.h"

namespace lf {

using namespace input_detail;

// Buttons and axes are stored under SDL's own codes, so an SDL with more of them must stop the
// build here instead of overrunning the storage.
static_assert(SDL_CONTROLLER_BUTTON_MAX <= 21, "pad button bitset too small");
static_assert(SDL_CONTROLLER_AXIS_MAX <= 6, "pad axis array too small");

namespace {

ControllerLayout LayoutOf(SDL_GameController* gc) {
  switch (SDL_GameControllerGetType(gc)) {
    case SDL_CONTROLLER_TYPE_PS3:
    case SDL_CONTROLLER_TYPE_PS4:
    case SDL_CONTROLLER_TYPE_PS5: return ControllerLayout::PlayStation;
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR: return ControllerLayout::Nintendo;
    default: return ControllerLayout::Xbox;
  }
}

// A signed 16-bit value reaches -32768 but only 32767, so each side has its own divisor: both ends
// land exactly on -1 and 1.
float AxisFromRaw(Sint16 v) { return v >= 0 ? float(v) / 32767.0f : float(v) / 32768.0f; }

/// Radial dead zone: inside it the stick reads 0, beyond it the length is rescaled to 0..1.
Vec2 DeadZoned(Vec2 v, float dz) {
  float len = v.Length();
  // The second test covers a dead zone of 0 with a centred stick, where the division by the length
  // below would be 0 / 0.
  if (len <= dz || len <= 0) return {};
  // With a dead zone of 0.2, a length of 0.6 becomes 0.4 / 0.8 = 0.5, so output grows from 0 at
  // the edge without a jump. The cap holds back corners, where a raw length can exceed 1.
  float scaled = std::min(1.0f, (len - dz) / (1.0f - dz));
  return v * (scaled / len);
}

}  // namespace

// Drops detached controllers first, then opens those not yet in pads_. Controllers that stay
// attached keep their handle and their place in the list.
void Input::RefreshControllers() {
  refreshPads_ = false;
  // The index moves on only when nothing was erased, as erasing shifts the next entry into the
  // same place.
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
  // Counts every joystick, including those that are no game controller, because PollControllers
  // compares it with that same SDL count.
  knownJoysticks_ = n;
  for (int i = 0; i < n; i++) {
    if (!SDL_IsGameController(i)) continue;
    // The loop index is a position that shifts as devices come and go; the instance id stays with
    // a device while it is connected, so that is what tells an open one.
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
  // The layout follows the controller at the front of the list, not the one last used.
  layout_ = pads_.empty() ? ControllerLayout::Xbox : LayoutOf(pads_[0]->controller);
}

// Merges all controllers into one state and compares it with the last frame's. It must run once
// per frame: a second call would make previous and current equal and lose the presses.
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
  // Two ways to notice a change: a request from an event, or a different joystick count. Otherwise
  // a detached handle found here raises the request, which the next poll acts on.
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
      // The dead zone comes before the snap to the axis grid, so the final value is the one on the
      // grid.
      Vec2 v = OnAxisSteps(DeadZoned(
          Vec2(AxisFromRaw(SDL_GameControllerGetAxis(gc, ax)), AxisFromRaw(SDL_GameControllerGetAxis(gc, ay))),
          deadZone_));
      Vec2 old(padAxis_[size_t(ax)], padAxis_[size_t(ay)]);
      // Both components are taken from the same controller. Choosing X and Y separately could mix
      // two sticks into a direction nobody pushed.
      if (v.SqrLength() > old.SqrLength()) {
        padAxis_[size_t(ax)] = v.x;
        padAxis_[size_t(ay)] = v.y;
      }
    }
    // Triggers take the largest value of any controller, with no dead zone and no snap to the
    // grid.
    for (auto t : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
      padAxis_[size_t(t)] = std::max(padAxis_[size_t(t)], AxisFromRaw(SDL_GameControllerGetAxis(gc, t)));
  }

  // Edges are looked for in the merged state, so pressing a button already held on another
  // controller is not a new press.
  for (int b = 0; b < kPadButtons; b++)
    if (padHeld_.test(size_t(b)) && !padPrevHeld_.test(size_t(b))) {
      anyDown_ = true;
      lastInput_ = InputKind::Controller;
      OfferCapture(PadButton(SDL_GameControllerButton(b)));
    }
  for (int a = 0; a < kPadAxes; a++)
    if (std::fabs(padAxis_[size_t(a)]) > kAxisPress && std::fabs(padPrevAxis_[size_t(a)]) <= kAxisPress)
      lastInput_ = InputKind::Controller;
  // An axis is offered only when it crosses the threshold, so a stick held over from before is not
  // captured. The sign is the direction pushed: -0.8 offers -1.
  if (capture_.state == CaptureState::Waiting)
    for (int a = 0; a < kPadAxes; a++) {
      float now = padAxis_[size_t(a)], before = padPrevAxis_[size_t(a)];
      if (std::fabs(now) > kAxisPress && std::fabs(before) <= kAxisPress)
        OfferCapture(Axis(SDL_GameControllerAxis(a), now > 0 ? 1 : -1));
    }
}

// Both axes of a stick share one name, as they are one control on the pad. Anything that is no
// known button or axis gives an empty string.
const char* Input::PadControlName(const InputSource& s) {
  // In SDL's button order.
  static constexpr const char* kButtons[] = {"South",         "East",   "West",      "North",      "Back",
                                             "Guide",         "Start",  "LeftStick", "RightStick", "LeftShoulder",
                                             "RightShoulder", "DpadUp", "DpadDown",  "DpadLeft",   "DpadRight"};
  static constexpr const char* kAxes[] = {"LeftStick",  "LeftStick",   "RightStick",
                                          "RightStick", "LeftTrigger", "RightTrigger"};
  if (s.kind == InputSource::Kind::PadButton && s.code >= 0 && s.code < int(std::size(kButtons)))
    return kButtons[s.code];
  if (s.kind == InputSource::Kind::PadAxis && s.code >= 0 && s.code < int(std::size(kAxes))) return kAxes[s.code];
  return "";
}

void Input::SetVibration(int motor, float level, float duration) {
  if (motor < 0 || motor > 1) return;
  motorLevel_[size_t(motor)] = Clamp01(level);
  // Level and end time are kept even with no controller connected; BeginFrame clears the level
  // once the time is over.
  motorUntil_[size_t(motor)] = Time::unscaledTime() + std::max(0.0f, duration);
  if (pads_.empty()) return;
  // SDL takes both motors and a single duration in one call, so the longest time still left is
  // sent: 0.2 s and 0.5 s give 500 ms.
  float remaining = 0;
  for (int m = 0; m < 2; m++)
    if (motorLevel_[size_t(m)] > 0) remaining = std::max(remaining, motorUntil_[size_t(m)] - Time::unscaledTime());
  // Clamp01 above keeps the product within 16 bits: level 1 gives 65535, level 0.5 gives 32767.
  auto low = Uint16(motorLevel_[0] * 65535.0f), high = Uint16(motorLevel_[1] * 65535.0f);
  for (auto& p : pads_) SDL_GameControllerRumble(p->controller, low, high, Uint32(remaining * 1000.0f));
}

}  // namespace lf
