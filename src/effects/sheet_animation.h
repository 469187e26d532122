#pragma once
// Cycles the frames of its sprite's own sheet by game time, so that every copy showing
// the same sheet at the same rate (hot plates, warning tiles, a swarm's mouths) is in
// step with the others. Off screen it keeps its last frame.
#include "engine/component.h"
#include "engine/handle.h"

namespace lf {

class SpriteRenderer;

class SheetAnimation : public Component {
  LF_COMPONENT(SheetAnimation)

 public:
  float framesPerSecond = 8;
  Ref<SpriteRenderer> sr;  ///< its object's renderer unless set before the first run

  /// The frame index shown at game time `time` (round half to even, then modulo).
  static int FrameAt(float time, float framesPerSecond, int frameCount);

  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace lf
