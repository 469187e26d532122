#pragma once
// A physics body on a scene object. Colliders on the object and below it (down to the
// next body) move with it. The body takes part in the physics from the first step after
// its OnStart, while it is enabled on an object active in the scene.
#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"

class b2Body;

namespace lf {

enum class BodyType : uint8_t {
  Dynamic,    // moved by velocity and contacts
  Kinematic,  // moved by its velocity only; pushes dynamic bodies, stopped by nothing
  Static,     // never moves by itself
};

/// What a body starts with. Defaults as Box2D's, but rotation fixed (the game turns
/// its objects itself).
struct RigidbodyDef {
  BodyType type = BodyType::Dynamic;
  Vec2 velocity{};            // world units per second
  float angularVelocity = 0;  // degrees per second, counter-clockwise
  bool fixedRotation = true;
  float mass = 0;  // 0: from the colliders' areas at density 1
  float linearDamping = 0;
  float angularDamping = 0;
  bool bullet = false;  // swept every step against solids, dynamic bodies included
};

class Rigidbody final : public Component {
  LF_COMPONENT(Rigidbody)
 public:
  Rigidbody() = default;
  explicit Rigidbody(const RigidbodyDef& def);

  // Fields read at every step (a change takes effect at the next one).
  BodyType type = BodyType::Dynamic;
  bool fixedRotation = true;
  float mass = 0;
  float linearDamping = 0;
  float angularDamping = 0;
  /// Fast small bodies are swept against solid walls anyway; a bullet also sweeps
  /// against dynamic bodies, and at any speed.
  bool bullet = false;

  /// World units per second. May be set at any time, also before the body starts.
  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  /// Degrees per second, counter-clockwise.
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  b2Body* body_ = nullptr;  // made at the first step after OnStart
  Vec2 velocity_;           // kept here until the body exists
  float angularVelocity_ = 0;
  int32_t listIndex_ = -1;
  // Placement as the physics last saw the object (teleports are told by a difference).
  Vec2 syncedPos_;
  float syncedRot_ = 0;
  Vec2 stepStartPos_;
  float stepStartAngle_ = 0;
  float minExtent_ = 0;  // smallest half-size of its solid shapes
  bool massDirty_ = true;
  bool cycled_ = false;  // disabled since the last step: rejoins afresh
};

}  // namespace lf
