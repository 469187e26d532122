#pragma once
// Collision shapes: circles, boxes and composites of boxes. A collider moves with the
// nearest Rigidbody on its object or an ancestor (attachedBody()); without one it is
// static. A trigger reports overlaps (OnTriggerEnter/Stay/Exit) and blocks nothing; a
// solid one blocks and reports OnCollisionEnter. A query-only collider is seen by
// queries and never forms contacts.
//
// The shape is taken from the fields at every step, in the object's local frame (offset
// and size scale with the object). Box2D's skin applies: shapes within about 0.01 units
// count as touching.
#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/recycling_allocator.h"

class b2Body;
class b2Fixture;

namespace lf {

class Rigidbody;
class CompositeCollider;

class Collider : public Component {
 public:
  enum class Shape : uint8_t { Circle, Box, Composite };

  bool isTrigger = false;
  /// Seen by queries only: never forms contacts, never reports.
  bool queryOnly = false;
  Vec2 offset;  // local units from the object's position
  float friction = 0.2f;
  float bounciness = 0;  // restitution, 0..1

  Shape shape() const { return shape_; }
  /// The body this collider moves with, or null for a static collider.
  Rigidbody* attachedBody() const;
  /// The object that carries the body, or the collider's own object if static.
  GameObject& bodyObject() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  explicit Collider(Shape s) : shape_(s) {}

 private:
  friend class PhysicsWorld;
  Shape shape_;
  bool merged_ = false;        // a box merged into a composite above it
  Rigidbody* body_ = nullptr;  // attached body, resolved by the physics
  b2Body* ownBody_ = nullptr;  // the shared ground body, for a collider without a Rigidbody
  b2Fixture* fixture_ = nullptr;
  int32_t listIndex_ = -1;
  int32_t looseIndex_ = -1;  // in the list of colliders queried by their placement
  uint32_t queryStamp_ = 0;
  uint32_t attachEpoch_ = 0;
  ObjectHandle attachParent_;      // the object's parent when the attachment was resolved
  int layer_ = -1;                 // layer the fixture was filtered with
  float shapeKey_[5] = {};         // the body-local shape the fixture was built from
  uint32_t keyInputs_[8] = {};     // what shapeKey_ was made from (placement and fields, as bits)
  bool keyKnown_ = false;          // keyInputs_ belong to the fixture there is
  uint64_t cutStep_ = UINT64_MAX;  // disabled during this step's delivery: no more reports
  bool cycled_ = false;            // disabled since the last step: rejoins afresh
};

struct CircleColliderDef {
  float radius = 0.5f;
  Vec2 offset{};
  bool isTrigger = false;
  bool queryOnly = false;
};

class CircleCollider final : public Collider {
  LF_COMPONENT(CircleCollider)
 public:
  CircleCollider() : Collider(Shape::Circle) {}
  explicit CircleCollider(const CircleColliderDef& def);
  float radius = 0.5f;
};

struct BoxColliderDef {
  Vec2 size{1, 1};
  Vec2 offset{};
  float angle = 0;  // degrees, counter-clockwise
  bool isTrigger = false;
  bool queryOnly = false;
  bool usedByComposite = false;
};

class BoxCollider final : public Collider {
  LF_COMPONENT(BoxCollider)
 public:
  BoxCollider() : Collider(Shape::Box) {}
  explicit BoxCollider(const BoxColliderDef& def);
  Vec2 size{1, 1};
  float angle = 0;
  /// Merged into the CompositeCollider above it instead of being a shape of its own.
  /// Boxes below a composite are merged anyway; the flag says so from the start.
  bool usedByComposite = false;
};

/// One shape made of the boxes of the BoxColliders below it (each merged, with no shape
/// of its own). Serves queries only. The shape is where the boxes lay at the last
/// Rebuild(); identical boxes count once.
class CompositeCollider final : public Collider {
  LF_COMPONENT(CompositeCollider)
 public:
  CompositeCollider() : Collider(Shape::Composite) { queryOnly = true; }
  /// Collects the enabled boxes below this object (active in the scene) as they lie now.
  /// After a finished PrepareStep it takes the boxes gathered there instead.
  void Rebuild();
  /// Gathers, a part at a time, the boxes a Rebuild() would collect, without changing the
  /// shape queries see: up to `objects` objects of the subtree per call, then as many of the
  /// boxes' query proxies, made in advance; true once there is nothing more to do. The
  /// caller must move and switch nothing below this object until the Rebuild() (a layer's
  /// warning tiles stand still from staging to activation). Something leaving the subtree,
  /// or a box never merged before, leaves the work to Rebuild().
  bool PrepareStep(size_t objects);
  size_t boxCount() const { return boxes_.size(); }

  struct Box {
    CompositeCollider* owner;
    Vec2 center;  // world units
    Vec2 halfSize;
    float angle;  // degrees
    int32_t proxy;
  };
  const RecycledVector<Box>& boxes() const { return boxes_; }

 private:
  friend class PhysicsWorld;
  enum class Prep : uint8_t { None, Gathering, Staging, Ready, Failed };
  RecycledVector<Box> boxes_;     // from the recycling: the next game's composite takes it again
  RecycledVector<Box> gathered_;  // sorted and merged once ready
  RecycledVector<ObjectHandle> prepWalk_;
  size_t prepCursor_ = 0;  // objects walked, then boxes staged
  bool staged_ = false;    // every gathered box has its proxy in the spare tree
  Prep prep_ = Prep::None;
};

}  // namespace lf
