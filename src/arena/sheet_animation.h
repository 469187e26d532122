#pragma once
// Cycles the frames of its sprite's own sheet by game time, so that every hot plate and
// every warning tile pulses in step with the others. Off screen it does nothing.
#include "engine/component.h"
#include "engine/handle.h"

namespace lf {

class SpriteRenderer;

class SheetAnimation : public Component {
  LF_COMPONENT(SheetAnimation)

 public:
  float framesPerSecond = 8;
  Ref<SpriteRenderer> sr;

  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace lf
