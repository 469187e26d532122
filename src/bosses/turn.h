#pragma once
// Turning of the bosses: both turn part of the way towards a wanted heading each frame.
#include <cmath>

#include "engine/math.h"

namespace lf {

/// The rotation (degrees) reached from `from` towards `to` at `fraction` (limited to
/// 0..1) of the shorter turn between them: the spherical interpolation of two turns
/// about the depth axis.
inline float SlerpAngle(float from, float to, float fraction) {
  float delta = std::fmod(to - from, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  if (delta < -180.0f) delta += 360.0f;
  return from + delta * Clamp01(fraction);
}

}  // namespace lf
