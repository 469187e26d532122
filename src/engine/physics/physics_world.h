#pragma once
// 2D physics on Box2D, zero gravity. The world keeps a Box2D body for every Rigidbody and
// for every static collider, steps it once per logic frame and then delivers the contact
// reports: solid contact begun, trigger entered, stayed (once per step), left.
//
// Reports go to the enabled, started components of the collider's object and of the
// body's object (both, if different), after the step; Box2D's callbacks only record. A
// report about a collider that has been disabled, or whose object has become inactive
// or was marked for removal, is dropped, also later in the same delivery. Disabling or
// removing a collider reports it as left to the other side at once.
//
// Queries see trigger and solid colliders, query-only ones, and colliders that are
// enabled but not yet stepped (at their object's placement). A ray that starts inside a
// shape does not hit that shape.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/recycling_allocator.h"

namespace lf {

class Scene;
class GameObject;

/// The list an overlap query fills: its storage comes from the recycling, so the list of
/// a component made again for the next game takes the last one's.
using ColliderList = RecycledVector<Collider*>;

struct RaycastHit {
  Collider* collider = nullptr;
  GameObject* object = nullptr;  // the object carrying the collider's body, else the collider's object
  Vec2 point;
  Vec2 normal;
  float distance = 0;
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  // A world is made afresh for each game: the next one takes the last one's memory.
  static void* operator new(size_t size) { return detail::AllocateRecycled(size); }
  static void operator delete(void* p, size_t size) { detail::FreeRecycled(p, size); }

  /// The world of the running engine (the most recently constructed one), or null.
  static PhysicsWorld* current() { return current_; }

  /// One step of `dt` seconds of game time, followed by its contact reports. Not to be
  /// called from a report.
  void Step(float dt);

  /// The first collider on the ray (unit direction taken from `direction`), within
  /// `maxDistance` (may be huge). False if none.
  bool Raycast(Vec2 origin, Vec2 direction, float maxDistance, RaycastHit& hit,
               uint32_t layerMask = kDefaultQueryMask) const;
  /// Clear `out` and fill it with every collider overlapping the shape, each once;
  /// returns the count. `out` keeps its storage, so a reused list allocates nothing.
  int OverlapCircle(Vec2 center, float radius, ColliderList& out, uint32_t layerMask = kDefaultQueryMask) const;
  /// A box of `size` centred at `center`, turned by `angleDeg` counter-clockwise.
  int OverlapBox(Vec2 center, Vec2 size, float angleDeg, ColliderList& out,
                 uint32_t layerMask = kDefaultQueryMask) const;
  int OverlapPoint(Vec2 p, ColliderList& out, uint32_t layerMask = kDefaultQueryMask) const;
  /// Every other collider overlapping `c` (for a composite: any of its boxes), each once.
  int OverlapCollider(const Collider& c, ColliderList& out, uint32_t layerMask = kDefaultQueryMask) const;
  /// The same, leaving out untested the loose colliders (enabled since the last step) on
  /// `except` or below it, and counting them in `skipped`: what a layer's activation would
  /// pass over anyway, its own new items, costs it nothing. `out` then holds what the plain
  /// query finds, in its order, less those left out.
  int OverlapCollider(const Collider& c, ColliderList& out, uint32_t layerMask, const GameObject& except,
                      size_t& skipped) const;

  /// Steps taken so far.
  uint64_t stepCount() const;
  /// Box2D bodies and touching trigger pairs (diagnostics, benchmarks).
  int bodyCount() const;
  int triggerPairCount() const;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class CompositeCollider;
  struct Impl;

  void ColliderStateChanged(Collider& c, bool live);
  void BodyStateChanged(Rigidbody& rb, bool live);
  void RebuildComposite(CompositeCollider& c);
  bool PrepareComposite(CompositeCollider& c, size_t objects);

  static PhysicsWorld* current_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lf
