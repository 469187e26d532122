#pragma once
// The 2D camera: an orthographic view that follows one object smoothly, stays inside the
// arena where the view allows, and shakes by preset. The camera state lives here; the
// renderer reads it every drawn frame. Reach it as Engine::current()->camera().
//
// Units: the camera's centre and view rectangle are in world units (y up). "Window
// pixels" are the coordinates SDL reports for the mouse and touch (points on a high
// density display); "output pixels" are the drawable's real pixels.
#include <cstdint>

#include "engine/handle.h"
#include "engine/math.h"

namespace lf {

/// An axis-aligned rectangle in world units.
struct Rect {
  Vec2 min, max;
  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  /// Whether a circle of `radius` around `p` touches the rectangle.
  bool Overlaps(Vec2 p, float radius) const {
    return p.x + radius >= min.x && p.x - radius <= max.x && p.y + radius >= min.y && p.y - radius <= max.y;
  }
};

/// A screen shake: a decaying random offset of the view.
struct ShakePreset {
  float duration = 0.25f;         ///< seconds of game time
  float amplitude = 0.3f;         ///< world units at the start; falls linearly to 0
  const char* name = "standard";  ///< as the trace names it
};

class CameraSystem {
 public:
  /// World units of view height on a 16:9 (or wider) screen.
  static constexpr float kViewHeight = 22.0f;
  /// The view never shows fewer world units across than this (narrow and portrait screens).
  static constexpr float kMinViewWidth = 14.0f;
  /// How quickly the camera closes on its target: the remaining distance shrinks by
  /// e^-kFollowRate per second, whatever the frame rate.
  static constexpr float kFollowRate = 8.0f;
  /// The shake presets by index; 0 is the game's standard shake.
  static constexpr ShakePreset kShakePresets[] = {
      {0.25f, 0.3f, "standard"},  // 0: hits, kills, the layer warning
      {0.5f, 0.6f, "heavy"},      // 1: boss deaths
      {0.15f, 0.12f, "light"},    // 2
  };
  static constexpr int kShakePresetCount = int(sizeof(kShakePresets) / sizeof(kShakePresets[0]));

  /// Advances follow and shake by `dt` seconds of game time (the engine calls this once
  /// per logic frame, after the particles). Nothing moves while dt is 0.
  void Update(float dt);

  /// Follows `target` (an empty handle stops following). With `snap` the camera jumps
  /// to it at once instead of gliding there.
  void SetTarget(ObjectHandle target, bool snap = true);
  ObjectHandle target() const { return target_; }
  /// Keeps the view inside `min`..`max` (world units) on every axis where the view is
  /// smaller than the bounds; on an axis where it is not, the view is centred on them.
  void SetBounds(Vec2 min, Vec2 max);
  void ClearBounds() { hasBounds_ = false; }
  bool hasBounds() const { return hasBounds_; }
  /// Puts the camera's centre at `p` (clamped to the bounds) and stops any glide.
  void SetCenter(Vec2 p);
  /// The followed centre, without shake.
  Vec2 center() const { return center_; }

  /// Starts shake preset `preset` (unknown indices do nothing), its amplitude times the
  /// player's shake option, and traces `shake` with the preset's name and that amount. A
  /// weaker shake does not cut a stronger one short; at an amount of 0 nothing moves.
  void Shake(int preset);
  /// The player's screen-shake option, 0 (none) to 1 (the full presets).
  void SetShakeAmount(float amount) { shakeAmount_ = amount < 0 ? 0 : amount > 1 ? 1 : amount; }
  float shakeAmount() const { return shakeAmount_; }
  /// The current shake offset in world units (0 when not shaking).
  Vec2 shakeOffset() const { return shakeOffset_; }
  bool shaking() const { return shakeTime_ > 0; }
  /// Stops any shake at once.
  void StopShake();

  /// The drawn view in world units, shake included.
  Rect viewRect() const;
  /// World units of the view (width, height) for the current output size.
  Vec2 viewSize() const;
  /// World units the view shows top to bottom (kViewHeight in play; a gallery zooms out).
  void SetViewHeight(float units) { viewHeight_ = units > 0 ? units : kViewHeight; }
  float viewHeight() const { return viewHeight_; }
  /// Output pixels per world unit.
  float pixelsPerUnit() const;

  /// Told by the renderer whenever the output changes: the drawable's size in output
  /// pixels and the window's size in window pixels (the same for headless drawing).
  void SetViewport(Vec2 outputPixels, Vec2 windowPixels);
  Vec2 outputSize() const { return output_; }

  /// A world point in window pixels (origin top-left, y down).
  Vec2 WorldToScreen(Vec2 world) const;
  /// A point in window pixels (mouse, touch) in world units.
  Vec2 ScreenToWorld(Vec2 windowPixels) const;
  /// Same in output pixels (what the renderer draws with).
  Vec2 WorldToOutput(Vec2 world) const;
  Vec2 OutputToWorld(Vec2 outputPixels) const;

  /// Back to the state of a fresh camera, keeping the output size and the player's shake
  /// option (scene loads keep the camera; tests use this).
  void Reset();

 private:
  Vec2 Clamped(Vec2 p) const;
  Vec2 TargetPosition(bool& found) const;

  ObjectHandle target_;
  Vec2 center_;
  float viewHeight_ = kViewHeight;
  bool hasBounds_ = false;
  Vec2 boundsMin_, boundsMax_;
  Vec2 output_{1280, 720};
  Vec2 window_{1280, 720};
  float shakeTime_ = 0, shakeDuration_ = 0, shakeAmplitude_ = 0;
  float shakeAmount_ = 1;
  Vec2 shakeOffset_;
};

}  // namespace lf
