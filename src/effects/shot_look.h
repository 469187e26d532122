#pragma once
// A shot's look under the player's colour-safe option: every time the shot is fired again
// (enabled from the pool) it takes the colour-safe sprite or the standard one.
#include "engine/component.h"
#include "engine/handle.h"

namespace lf {

class SpriteRenderer;
struct Sprite;

class ShotLook : public Component {
  LF_COMPONENT(ShotLook)

 public:
  Ref<SpriteRenderer> sr;
  const Sprite* standard = nullptr;
  const Sprite* colourSafe = nullptr;

  void OnEnable() override;
};

}  // namespace lf
