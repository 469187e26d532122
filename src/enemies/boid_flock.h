#pragma once
// A boid flock. The controller releases its members on "Go" at random places inside its
// own collision box and keeps the flock's average position and velocity every frame; each
// member steers itself in a routine that wakes every 0.1 to 0.2 s: towards the flock's
// centre, towards its average velocity, twice as hard towards the vehicle it chases, and
// a little at random, its speed then held between the limits. A member dies from any hit
// (10 points, no multiplier step, the removal amount 9999 too) or by biting the vehicle or
// a splitter (20 damage to it, no points); the controller switches itself off when its
// last member is gone.
//
// Members come from the object pool under "FlockMember", a template of their own: the
// swarm's "Mouther" is another creature (one pool name holds one template). A member the
// pool hands out again steers again: its routine stops when it is switched off and starts
// anew when it is switched on, and it waits for its new controller before it steers.
#include <vector>

#include "engine/component.h"
#include "core/messages.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/recycling_allocator.h"
#include "engine/routine.h"

namespace lf {

class Rigidbody;
class BoxCollider;
class BoidFlocking;

class BoidController : public Component {
  LF_COMPONENT(BoidController)

 public:
  static void RegisterMessages(MessageTable<BoidController>& m) { m.On(msg::kGo, &BoidController::Go); }

  float minVelocity = 5;
  float maxVelocity = 20;
  float randomness = 1;
  int flockSize = 20;                       ///< released on "Go"; afterwards the number still in the flock
  Vec2 flockCenter;                         ///< average local position of the members
  Vec2 flockVelocity;                       ///< average velocity of the members
  RecycledVector<Ref<BoidFlocking>> boids;  ///< the members, in release order
  Ref<BoxCollider> coll;                    ///< its box is the release area

  /// The pool name the members come from.
  static constexpr const char* kMemberPoolName = "FlockMember";

  /// Releases the flock's full size of members at random inside its box.
  void Go();
  /// A member died: out of the list and back to the pool; the last one ends the flock.
  void RemoveBoid(BoidFlocking* target);
  /// The size every "Go" releases (the scene's `flockSize`, read at the first "Go").
  int fullSize() const { return fullSize_; }

  void OnWarmUp() override;
  void OnUpdate() override;

 private:
  int fullSize_ = -1;
  bool released_ = false;
};

class BoidFlocking : public Component {
  LF_COMPONENT(BoidFlocking)

 public:
  static void RegisterMessages(MessageTable<BoidFlocking>& m) { m.On(msg::kTakeDamage, &BoidFlocking::TakeDamage); }

  Ref<BoidController> controller;
  bool inited = false;  ///< set by SetController; the member steers only then
  float minVelocity = 0;
  float maxVelocity = 0;
  float randomness = 0;
  ObjectHandle chasee;  ///< what it pursues: the vehicle, set by SetController
  Ref<Rigidbody> rb;

  static constexpr int kContactDamage = 20;

  /// Joins `theController`'s flock: its limits and randomness, and the vehicle to chase.
  void SetController(BoidController* theController);
  /// Any amount kills and pays 10, the removal amount too. Declared with a float: the
  /// integer amounts every sender sends arrive as that value.
  void TakeDamage(float amount);

  /// `v` with its length held between `lo` and `hi` by stretching or shrinking it along
  /// its own direction; a zero vector stays zero.
  static Vec2 ClampSpeed(Vec2 v, float lo, float hi);

  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnCollisionEnter(const Collision& c) override;

 private:
  Routine BoidSteering();
  Vec2 Calc() const;
  void Leave(bool rewarded);
};

/// Turns a member to face where it flies (its local downward axis along its velocity).
class FaceVelocity : public Component {
  LF_COMPONENT(FaceVelocity)

 public:
  Ref<Rigidbody> rb;
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace lf
