#pragma once
// The laser and the splitters. A laser shot does not fly: handed out by the gun it casts
// a ray along its aim, draws a beam to what the ray meets, hurts it and vanishes after
// one frame's time. A splitter ("Tower") fans an entering player projectile out into
// three copies at +45, 0 and -45 degrees of its course, and turns a beam that reaches it
// into three beams in the same directions, which reach further splitters in turn.
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "core/messages.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/collider.h"
#include "engine/recycling_allocator.h"
#include "engine/render/line_renderer.h"

namespace lf {

/// Length of a beam whose ray meets nothing (the arena's wall should stop every ray; a
/// beam out through a gap draws this far and hurts nothing).
inline constexpr float kBeamMissLength = 60.0f;
/// How far a beam's ray looks.
inline constexpr float kBeamRange = 1000.0f;

/// The layers the player's laser passes over: pickups, hazards, effects, shots and the
/// vehicle itself with its own areas.
uint32_t LaserRayMask();
/// The layers a splitter's beams pass over: the same, but the vehicle stops them (and
/// takes no damage from them).
uint32_t SplitterRayMask();

struct BeamHit {
  bool hit = false;
  Vec2 point;
  ObjectHandle object;
};
/// Casts a beam's ray; without a hit the point is kBeamMissLength along the ray.
BeamHit CastBeam(Vec2 origin, Vec2 direction, uint32_t mask);

class LaserShot : public Component {
  LF_COMPONENT(LaserShot)

 public:
  static void RegisterMessages(MessageTable<LaserShot>& m) {
    m.On(msg::kEnableBullet, &LaserShot::EnableBullet);
    m.On(msg::kDisableMe, &LaserShot::DisableMe);
  }

  Ref<LineRenderer> line;

  void EnableBullet();
  void DisableMe();
};

class SplitShots : public Component {
  LF_COMPONENT(SplitShots)

 public:
  static void RegisterMessages(MessageTable<SplitShots>& m) { m.On(msg::kHitByLaser, &SplitShots::HitByLaser); }

  float timeBetweenDamage = 0.05f;
  float timeOfLastDamage = 0;
  RecycledVector<ObjectHandle> ShootersHitThisFrame;

  /// A beam from `shooter` reached this splitter: it shines from here this frame step.
  void HitByLaser(ObjectHandle shooter);
  /// Replaces the entering player projectile `shot` by three copies fanned out from
  /// here. Does nothing for a shot that is not a "PlayerBullet" or is no longer flying.
  void Split(GameObject& shot);

  void OnWarmUp() override { OnCreate(); }
  void OnCreate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnUpdate() override;

 private:
  // The copies made in the current frame: a late report of the meeting that made them
  // must not split them again.
  uint64_t copiesFrame_ = 0;
  RecycledVector<ObjectHandle> copies_;
};

}  // namespace lf
