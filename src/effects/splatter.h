#pragma once
// The blood splat every killed enemy leaves: a pooled picture that takes a random shape
// and turn once in its life, plays "BloodSplat" (and, with particles, takes a
// "BloodParticles") at the start of every life, and fades by 0.01 alpha per second until
// it switches itself off, back to the standard colour for its next life.
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/recycling_allocator.h"

namespace lf {

struct Sprite;
class SpriteRenderer;

class Splatter : public Component {
  LF_COMPONENT(Splatter)

 public:
  /// A picture to choose from: a sprite and one of its frames.
  struct Shape {
    const Sprite* sprite = nullptr;
    int frame = 0;
  };
  RecycledVector<Shape> sprites;  ///< at least one
  bool randomColor = true;
  Color splatColor{0.5f, 0.1f, 0.1f, 0.8f};
  Ref<SpriteRenderer> spriteRenderer;
  bool splatSet = false;
  bool useBloodParticles = true;

  static constexpr Color kBloodColor{0.5f, 0.1f, 0.1f, 0.8f};

  /// The colour (standard blood, or `splatColor`) and a whole-degree turn in 0..359.
  void ApplyStyle();

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace lf
