#pragma once
// On the game scene: tells Runs when the scene is taken down (the player left, or a new
// game replaces this one), so that the run is saved or the replay closed.
#include "engine/component.h"

namespace lf {

class RunWatcher : public Component {
  LF_COMPONENT(RunWatcher)

 public:
  void OnDestroy() override;
};

}  // namespace lf
