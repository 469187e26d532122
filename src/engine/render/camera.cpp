/*
 * Glides a view centre toward a followed object, keeps it within optional bounds, adds a fading
 * random offset for shakes, and maps points between world, output and window space. The centre
 * never contains the shake; the offset joins it in viewRect, which the conversions go through, so
 * a converted point matches the shaken picture. Target, bounds and viewport changes clamp the
 * centre at once, while gliding and shake decay happen in Update.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/trace.h"

namespace lf {

void CameraSystem::Update(float dt) {
  if (dt <= 0) return;
  bool found = false;
  Vec2 goal = TargetPosition(found);
  if (found) {
    // Exponential approach: the same path at 60, 120 or 144 frames per second.
    float keep = Exp(-kFollowRate * dt);
    // At dt = 1/60, keep is e^(-8/60), about 0.875, so a target 4 units away is 3.5 units away
    // after this step.
    center_ = goal + (center_ - goal) * keep;
  }
  // Needed without a target too: SetViewHeight resizes the view without clamping, and this pulls
  // the centre back within the bounds.
  center_ = Clamped(center_);

  if (shakeTime_ > 0) {
    shakeTime_ = std::max(0.0f, shakeTime_ - dt);
    float strength = shakeDuration_ > 0 ? shakeAmplitude_ * (shakeTime_ / shakeDuration_) : 0;
    Random& r = Random::Cosmetic();
    shakeOffset_ = Vec2(r.Range(-1.0f, 1.0f), r.Range(-1.0f, 1.0f)) * strength;
    if (shakeTime_ <= 0) shakeOffset_ = {};
  }
}

void CameraSystem::SetTarget(ObjectHandle target, bool snap) {
  target_ = target;
  if (!snap) return;
  bool found = false;
  Vec2 p = TargetPosition(found);
  if (found) center_ = Clamped(p);
}

void CameraSystem::SetBounds(Vec2 min, Vec2 max) {
  boundsMin_ = Vec2(std::min(min.x, max.x), std::min(min.y, max.y));
  boundsMax_ = Vec2(std::max(min.x, max.x), std::max(min.y, max.y));
  hasBounds_ = true;
  center_ = Clamped(center_);
}

void CameraSystem::SetCenter(Vec2 p) { center_ = Clamped(p); }

void CameraSystem::Shake(int preset) {
  if (preset < 0 || preset >= kShakePresetCount) return;
  const ShakePreset& s = kShakePresets[preset];
  Trace::Event("shake", {{"preset", s.name}, {"amount", shakeAmount_}});
  const float amplitude = s.amplitude * shakeAmount_;
  if (amplitude <= 0) return;  // the player turned shaking off
  // Compares strength left now, not starting amplitudes: at full amount, a heavy shake with 0.3 s
  // of its 0.5 s left still has 0.36 and outlasts a standard 0.3; with 0.2 s left it has 0.24 and
  // is replaced.
  float remaining = shakeDuration_ > 0 ? shakeAmplitude_ * (shakeTime_ / shakeDuration_) : 0;
  if (shakeTime_ > 0 && remaining > amplitude) return;
  shakeTime_ = shakeDuration_ = s.duration;
  shakeAmplitude_ = amplitude;
}

void CameraSystem::StopShake() {
  shakeTime_ = 0;
  shakeOffset_ = {};
}

Vec2 CameraSystem::viewSize() const {
  float aspect = output_.y > 0 ? output_.x / output_.y : 16.0f / 9.0f;
  float h = viewHeight_;
  float w = h * aspect;
  // Scales with the zoom. A 720x1280 output at height 22 would be 12.375 units wide, so the width
  // becomes 14 and the height grows to about 24.9.
  float minWidth = kMinViewWidth * viewHeight_ / kViewHeight;
  if (w < minWidth) {
    w = minWidth;
    h = w / aspect;
  }
  return {w, h};
}

float CameraSystem::pixelsPerUnit() const { return output_.y / viewSize().y; }

Rect CameraSystem::viewRect() const {
  Vec2 half = viewSize() * 0.5f;
  Vec2 c = center_ + shakeOffset_;
  return {c - half, c + half};
}

void CameraSystem::SetViewport(Vec2 outputPixels, Vec2 windowPixels) {
  if (outputPixels.x > 0 && outputPixels.y > 0) output_ = outputPixels;
  // An empty window size falls back to the output size, so ScreenToWorld never divides by zero.
  window_ = windowPixels.x > 0 && windowPixels.y > 0 ? windowPixels : output_;
  center_ = Clamped(center_);
}

Vec2 CameraSystem::WorldToOutput(Vec2 world) const {
  Rect v = viewRect();
  float ppu = pixelsPerUnit();
  return {(world.x - v.min.x) * ppu, (v.max.y - world.y) * ppu};
}

Vec2 CameraSystem::OutputToWorld(Vec2 out) const {
  Rect v = viewRect();
  float ppu = pixelsPerUnit();
  return {v.min.x + out.x / ppu, v.max.y - out.y / ppu};
}

Vec2 CameraSystem::WorldToScreen(Vec2 world) const {
  Vec2 o = WorldToOutput(world);
  return {o.x * window_.x / output_.x, o.y * window_.y / output_.y};
}

Vec2 CameraSystem::ScreenToWorld(Vec2 windowPixels) const {
  return OutputToWorld({windowPixels.x * output_.x / window_.x, windowPixels.y * output_.y / window_.y});
}

void CameraSystem::Reset() {
  Vec2 output = output_, window = window_;
  float amount = shakeAmount_;
  *this = CameraSystem();
  output_ = output;
  window_ = window;
  shakeAmount_ = amount;
}

Vec2 CameraSystem::Clamped(Vec2 p) const {
  if (!hasBounds_) return p;
  Vec2 half = viewSize() * 0.5f;
  auto axis = [](float v, float lo, float hi, float h) {
    // With bounds 0..10, a half view of 3 limits the centre to 3..7, while a half view of 6 pins
    // it at 5. Without this case std::clamp could get a lower limit above the upper one, which is
    // undefined.
    if (hi - lo <= 2 * h) return (lo + hi) * 0.5f;  // the view is wider than the bounds
    return std::clamp(v, lo + h, hi - h);
  };
  return {axis(p.x, boundsMin_.x, boundsMax_.x, half.x), axis(p.y, boundsMin_.y, boundsMax_.y, half.y)};
}

Vec2 CameraSystem::TargetPosition(bool& found) const {
  GameObject* o = target_.Get();
  found = o != nullptr;
  return o ? Clamped(o->position2()) : center_;
}

}  // namespace lf
