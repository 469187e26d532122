#pragma once
// Small single-purpose components that effect objects and decorations carry. Pooled
// effects must switch themselves off so the pool can hand them out again:
// DisableAfterTime and DisableParticleSystem restart on every enable and suit them.
// DestroyAfterTime, DisableOnAwake and RenameOnPosition act on the first
// run only.
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/render/particles.h"

namespace lf {

struct Sprite;
class SpriteRenderer;

/// Disables its object `timeToDisable` seconds of game time after each enable.
class DisableAfterTime : public Component {
  LF_COMPONENT(DisableAfterTime)

 public:
  float timeToDisable = 0.3f;
  float startTime = 0;

  void OnEnable() override;
  void OnUpdate() override;
};

/// Removes its object for good `timeToLive` seconds of game time after its first run.
class DestroyAfterTime : public Component {
  LF_COMPONENT(DestroyAfterTime)

 public:
  float timeToLive = 0.3f;
  float startTime = 0;

  void OnStart() override;
  void OnUpdate() override;
};

/// Hides its object's sprite at the first run; the object itself stays active.
class DisableOnAwake : public Component {
  LF_COMPONENT(DisableOnAwake)

 public:
  void OnStart() override;
};

/// Plays its particle system (with children) on every enable and switches the effect off
/// once no particle is left: the parent object when `disableParent` is set and there is
/// a parent, otherwise its own object.
class DisableParticleSystem : public Component {
  LF_COMPONENT(DisableParticleSystem)

 public:
  Ref<ParticleSystem> system;
  bool disableParent = true;

  void OnEnable() override;
  void OnUpdate() override;
};

/// Spins its object about the depth axis.
class Rotate : public Component {
  LF_COMPONENT(Rotate)

 public:
  float rotateSpeed = 3;  ///< degrees per second

  void OnUpdate() override;
};

/// Names its object after its position at the first run: "3,-2" for (3.7, -2.2).
class RenameOnPosition : public Component {
  LF_COMPONENT(RenameOnPosition)

 public:
  void OnStart() override;
};

}  // namespace lf
