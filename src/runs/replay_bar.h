#pragma once
// Over a replay watched in a window: a bar of the replay's progress with a mark at each
// layer change, the time played and in all, the speed, and the keys that work it. It is
// refreshed by the viewer every logic frame, also while the replay stands still.
#include <array>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace lf {

class UIRect;
class UIText;
class UISelectable;

class ReplayBar : public Component {
  LF_COMPONENT(ReplayBar)

 public:
  static constexpr int kMarks = 32;
  static ReplayBar* current;

  Ref<UIRect> fill;  ///< grows from the left with the progress
  Ref<UIText> label;
  std::array<Ref<UIRect>, kMarks> marks;  ///< layer changes, placed at the first refresh
  float width = 400;                      ///< the bar's length in canvas pixels
  /// The viewer's buttons for a finger or the mouse, in the order of Runs::ViewerButton;
  /// the first one's label says PAUSE or PLAY.
  std::array<Ref<UISelectable>, 3> buttons;
  Ref<UIText> playLabel;

  /// The button under a canvas point (as last laid out), or -1.
  int ButtonAt(Vec2 canvasPoint) const;

  /// `played` of `frames` frames at `speed`×, standing still when `paused`.
  void Refresh(uint32_t played, uint32_t frames, float frameTime, int speed, bool paused, bool over);

  void OnCreate() override;
  void OnDestroy() override;

 private:
  bool marksPlaced_ = false;
  char text_[160] = {};
};

}  // namespace lf
