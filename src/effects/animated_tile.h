#pragma once
// An animated tile: cycles the frames of its sprite's own sheet by game time, so that every
// copy showing the same sheet at the same rate (hot plates, warning tiles, a swarm's mouths)
// is in step with the others. The frame rule is the sprite's own (SpriteRenderer::FrameAt),
// picked when the sprite is drawn, so off screen, hidden or headless it costs nothing and
// resumes in step; disabled, it holds the frame it shows.
#include "engine/component.h"
#include "engine/handle.h"

namespace lf {

class SpriteRenderer;

class AnimatedTile : public Component {
  LF_COMPONENT(AnimatedTile)

 public:
  float framesPerSecond = 12;
  /// Under the player's reduced flashing: the rate to cycle at instead (a slow pulse), or
  /// 0 to hold `steadyFrame` (a warning that stays lit). Negative: it plays as it is.
  float reducedFramesPerSecond = -1;
  int steadyFrame = 0;
  Ref<SpriteRenderer> sr;  ///< its object's renderer unless set before the first run

  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace lf
