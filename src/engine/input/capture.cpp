// Capture for the remapping screen: the next key, mouse button, controller button or axis
// becomes an action's binding.
#include "engine/input/input_internal.h"
#include "engine/time.h"

namespace lf {

using namespace input_detail;

void Input::BeginCapture(ActionId a, InputDevice d, int slot) {
  if (!a.Valid() || a.index >= actionCount()) return;
  capture_ = Capture{};
  capture_.state = CaptureState::Waiting;
  capture_.action = a;
  capture_.device = d;
  capture_.slot = slot & 1;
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
    capture_.result.Add(taken);      // pushed towards the action's positive side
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
