#pragma once
// The physics world's insides, shared by the files that implement it: the Box2D world
// and the dynamic tree of composite boxes, the lists of bodies and colliders, the
// trigger pairs and the contact reports, and the helpers that turn the scene's
// placements into Box2D shapes. physics_world.cpp holds registration, the state of
// components and the trigger pairs; physics_contacts.cpp the delivery of contact reports;
// physics_step.cpp the step itself (the scene into Box2D, the step, the bodies back);
// physics_queries.cpp the overlap and ray queries. Nothing outside these files includes it.
#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/recycling_allocator.h"
#include "engine/scene.h"

namespace lf {

// Rays longer than this are cut: the arena is 40 units across and parked objects sit
// near (9999, 9999), so nothing lies further; a shorter ray keeps the tree's segment
// tests finite. The hit is refined on a short ray, so the cut costs no precision.
inline constexpr float kMaxRayLength = 1.0e5f;
inline constexpr int kVelocityIterations = 8;
inline constexpr int kPositionIterations = 3;
inline constexpr float kMinHalfSize = 0.001f;  // Box2D needs shapes with an area

inline b2Vec2 B(Vec2 v) { return {v.x, v.y}; }
inline Vec2 V(b2Vec2 v) { return {v.x, v.y}; }

inline b2BodyType ToB2(BodyType t) {
  switch (t) {
    case BodyType::Dynamic: return b2_dynamicBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Static: return b2_staticBody;
  }
  return b2_dynamicBody;
}

struct Pose {
  Vec2 pos;
  float rot = 0;  // degrees
  Vec2 scale{1, 1};
};

// World placement through the hierarchy: the object's cached one.
inline Pose WorldPose(const GameObject& o) { return {o.position2(), o.rotation(), o.lossyScale()}; }

// A collider's shape in the frame `rel` (its object's placement in the body's frame, or
// in the world): {centre x, centre y, radius} or {centre x, centre y, half w, half h, angle}.
inline void MakeKey(const Collider& c, const Pose& rel, float key[5]) {
  Vec2 s = rel.scale;
  Vec2 off{c.offset.x * s.x, c.offset.y * s.y};
  if (rel.rot != 0) off = off.Rotated(rel.rot);
  Vec2 center = rel.pos + off;
  key[0] = center.x;
  key[1] = center.y;
  if (c.shape() == Collider::Shape::Circle) {
    float r = static_cast<const CircleCollider&>(c).radius * std::max(std::fabs(s.x), std::fabs(s.y));
    key[2] = std::max(r, kMinHalfSize);
    key[3] = key[4] = 0;
  } else {
    const auto& box = static_cast<const BoxCollider&>(c);
    key[2] = std::max(std::fabs(box.size.x * s.x) * 0.5f, kMinHalfSize);
    key[3] = std::max(std::fabs(box.size.y * s.y) * 0.5f, kMinHalfSize);
    key[4] = (rel.rot + box.angle) * kDegToRad;
  }
}

struct ShapeBuf {
  b2CircleShape circle;
  b2PolygonShape poly;
  bool isCircle = false;
  const b2Shape& get() const { return isCircle ? static_cast<const b2Shape&>(circle) : poly; }
};

inline void BuildShape(Collider::Shape kind, const float key[5], ShapeBuf& out) {
  if (kind == Collider::Shape::Circle) {
    out.isCircle = true;
    out.circle.m_p.Set(key[0], key[1]);
    out.circle.m_radius = key[2];
  } else {
    out.isCircle = false;
    out.poly.SetAsBox(key[2], key[3], b2Vec2(key[0], key[1]), key[4]);
  }
}

inline void BoxShape(const CompositeCollider::Box& b, b2PolygonShape& out) {
  out.SetAsBox(b.halfSize.x, b.halfSize.y, B(b.center), b.angle * kDegToRad);
}

inline b2AABB ShapeAABB(const b2Shape& s) {
  b2AABB box;
  b2Transform id;
  id.SetIdentity();
  s.ComputeAABB(&box, id, 0);
  return box;
}

inline Collider* FromFixture(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

// Which touching trigger pairs exist, by the two colliders' component slots.
// Open addressing; entries of ended pairs stay until the next rebuild.
class PairIndex {
 public:
  static uint64_t Key(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) + 1) << 32 | (uint64_t(b) + 1);
  }
  const uint32_t* Find(uint64_t k) const {
    if (keys_.empty()) return nullptr;
    for (size_t i = Slot(k);; i = (i + 1) & mask_) {
      if (keys_[i] == k) return &vals_[i];
      if (keys_[i] == 0) return nullptr;
    }
  }
  void Put(uint64_t k, uint32_t v) {
    if ((used_ + 1) * 2 > keys_.size()) Grow();
    for (size_t i = Slot(k);; i = (i + 1) & mask_) {
      if (keys_[i] == k) {
        vals_[i] = v;
        return;
      }
      if (keys_[i] == 0) {
        keys_[i] = k;
        vals_[i] = v;
        used_++;
        return;
      }
    }
  }
  void Clear() {
    std::fill(keys_.begin(), keys_.end(), 0);
    used_ = 0;
  }

 private:
  size_t Slot(uint64_t k) const { return size_t((k * 0x9E3779B97F4A7C15ull) >> 32) & mask_; }
  void Grow() {
    RecycledVector<uint64_t> oldKeys;
    RecycledVector<uint32_t> oldVals;
    oldKeys.swap(keys_);
    oldVals.swap(vals_);
    size_t cap = std::max<size_t>(1024, oldKeys.size() * 2);
    keys_.assign(cap, 0);
    vals_.assign(cap, 0);
    mask_ = cap - 1;
    used_ = 0;
    for (size_t i = 0; i < oldKeys.size(); i++)
      if (oldKeys[i]) Put(oldKeys[i], oldVals[i]);
  }
  RecycledVector<uint64_t> keys_;
  RecycledVector<uint32_t> vals_;
  size_t mask_ = 0;
  size_t used_ = 0;
};

// Which entries of a table a step walks: one bit per entry, beside the table and kept in
// step with it. The walk goes by Next(), in index order, as a walk over the whole table
// that passed the other entries by; Next() reads the bits as they are when asked, so an
// entry woken or put to sleep during the walk is seen as the whole walk would see it.
class WalkBits {
 public:
  void Reserve(size_t n) { words_.reserve((n + 63) / 64); }
  size_t size() const { return size_; }
  bool Get(size_t i) const { return (words_[i / 64] >> (i % 64) & 1) != 0; }
  void Set(size_t i, bool on) {
    const uint64_t bit = uint64_t(1) << (i % 64);
    if (on) {
      words_[i / 64] |= bit;
    } else {
      words_[i / 64] &= ~bit;
    }
  }
  void PushBack(bool on) {
    if (size_ % 64 == 0) words_.push_back(0);
    Set(size_++, on);
  }
  /// Entry i takes the last entry's bit and the last entry goes, as the table's swap-remove.
  void SwapRemove(size_t i) {
    Set(i, Get(size_ - 1));
    Set(--size_, false);
    if (size_ % 64 == 0) words_.pop_back();
  }
  /// The first set entry at i or after it; size() if there is none.
  size_t Next(size_t i) const {
    if (i >= size_) return size_;
    size_t w = i / 64;
    uint64_t bits = words_[w] & (~uint64_t(0) << (i % 64));
    while (bits == 0) {
      if (++w == words_.size()) return size_;
      bits = words_[w];
    }
    return w * 64 + size_t(std::countr_zero(bits));
  }

 private:
  RecycledVector<uint64_t> words_;  // bits past size() are clear
  size_t size_ = 0;
};

// ---- The world ----------------------------------------------------------------------

struct PhysicsWorld::Impl final : Scene::Observer, b2ContactListener, b2ContactFilter {
  enum class Kind : uint8_t { TriggerEnter, TriggerExit, CollisionEnter };
  struct Event {
    Kind kind;
    ComponentHandle a, b;
    b2Vec2 point, normal;  // normal from a to b
  };
  struct Pair {
    ComponentHandle a, b;
    uint64_t enteredStep;
    bool alive;
  };
  struct PendingExit {
    ComponentHandle receiver;  // the collider whose side is told
    ComponentHandle subject;   // the collider that left
  };

  Scene& scene;
  b2World world{b2Vec2(0, 0)};
  // The boxes of composites (query-only, never in the world) are in *tree. The other tree
  // is the spare: a composite's next shape may get its proxies there in advance (staged by
  // PrepareComposite), and its rebuild then swaps the two.
  b2DynamicTree trees[2];
  b2DynamicTree* tree = &trees[0];
  b2DynamicTree* spare = &trees[1];
  CompositeCollider* spareOwner = nullptr;  // whose gathered_ boxes have proxies in the spare
  size_t treeOwners = 0;                    // composites with boxes in the tree
  RecycledVector<Rigidbody*> bodies;
  RecycledVector<Collider*> colliders;
  // Beside `colliders`, entry by entry, what the step may pass by without touching the
  // collider's memory: kMerged for a box merged into a composite that has left the world
  // for good (no fixture, not loose, no body of its own; a merged box never becomes a shape
  // again); kAsleep for a collider out of the world because it is disabled or its object
  // inactive, until it is enabled again (ColliderChanged wakes it).
  enum Idle : uint8_t { kWalked = 0, kMerged = 1, kAsleep = 2 };
  RecycledVector<uint8_t> idle;
  WalkBits walkedColliders;  // entry i set while idle[i] is kWalked
  // Beside `bodies`: clear for a body the step may pass by, one disabled (or on an
  // inactive object) whose Box2D body is out of the world or not made yet; set again when
  // it is enabled or its object becomes active (BodyChanged, ObjectActiveChanged).
  WalkBits awakeBodies;
  RecycledVector<Collider*> loose;  // queryable colliders not (or not yet) in the world
  RecycledVector<Event> events;
  RecycledVector<Pair> pairs;
  PairIndex index;
  size_t deadPairs = 0;
  RecycledVector<PendingExit> exits;
  RecycledVector<const GameObject*> walk;
  bool recording = false;
  int delivering = 0;
  bool flushing = false;
  uint64_t steps = 0;
  uint32_t attachEpoch = 1;
  uint32_t layersVersion = 0;
  mutable uint32_t stamp = 0;
  struct LooseEntry {
    Collider* collider = nullptr;
    ShapeBuf shape;
    b2AABB bounds;
  };
  mutable RecycledVector<LooseEntry> looseShapes;  // a composite query's loose shapes, one per loose collider tested
  b2Body* ground = nullptr;                        // carries every collider without a Rigidbody
  bool groundMoved = false;

  explicit Impl(Scene& s);
  // Made afresh for each game: the next world takes the last one's memory (Box2D's world
  // and its stack included, about 100 KB).
  static void* operator new(size_t size) { return detail::AllocateRecycled(size); }
  static void operator delete(void* p, size_t size) { detail::FreeRecycled(p, size); }

  ~Impl() override;

  // ---- State tests ----------------------------------------------------------------

  // Asked for every fixture a query meets: inline.
  static bool Queryable(const Collider& c) {
    if (c.merged_ || !c.isActiveAndEnabled()) return false;
    return !c.body_ || c.body_->isActiveAndEnabled();
  }
  static bool InWorld(const Collider& c) {
    if (!c.fixture_ || c.cycled_ || !c.fixture_->GetBody()->IsEnabled()) return false;
    return !c.body_ || !c.body_->cycled_;
  }
  bool Reportable(const Collider& c) const;
  static bool Accept(const Collider& c, uint32_t mask) {
    int layer = c.gameObject().layer();
    uint32_t bit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    return (mask & bit) && Queryable(c);
  }
  Collider* Resolve(ComponentHandle h) const { return static_cast<Collider*>(scene.Get(h)); }

  // ---- Registration (Scene::Observer) ---------------------------------------------

  void ComponentAdded(Component& c) override;

  void ComponentRemoved(Component& c) override;

  void ObjectActiveChanged(GameObject& o, bool active) override;

  void SetIdle(size_t i, Idle state) {
    idle[i] = state;
    walkedColliders.Set(i, state == kWalked);
  }

  template <class T>
  static void SwapRemove(RecycledVector<T*>& list, int32_t& index) {
    size_t i = size_t(index);
    list[i] = list.back();
    list[i]->listIndex_ = int32_t(i);
    list.pop_back();
    index = -1;
  }

  void RemoveCollider(Collider& c);

  void ResolveAttachment(Collider& c);

  // ---- Enable / disable -------------------------------------------------------------

  void ColliderChanged(Collider& c, bool live);

  void BodyChanged(Rigidbody& rb, bool live);

  void UpdateLoose(Collider& c);

  void RemoveLoose(Collider& c);

  // ---- Trigger pairs ----------------------------------------------------------------

  int FindPair(ComponentHandle a, ComponentHandle b) const;

  void KillPair(size_t i);

  // Every touching pair of `c` ends now; the other side hears of it at once, or right
  // after the report being delivered.
  void EndPairsOf(const Collider& c);

  void CompactPairs();

  // ---- Delivery ---------------------------------------------------------------------

  static bool Deliverable(const GameObject& o) { return o.activeInHierarchy() && !o.markedForRemoval(); }

  template <class F>
  static void DeliverToObject(GameObject& o, F& call) {
    for (size_t i = 0; i < o.components().size(); i++) {
      if (!Deliverable(o)) return;
      Component* k = o.components()[i];
      if (k->started() && k->isActiveAndEnabled()) call(*k);
    }
  }

  // To the collider's object, then to its body's object if that is another one.
  template <class F>
  static void DeliverToSide(Collider& self, F&& call) {
    GameObject& first = self.gameObject();
    GameObject* second = self.body_ ? &self.body_->gameObject() : nullptr;
    DeliverToObject(first, call);
    if (second && second != &first) DeliverToObject(*second, call);
  }

  void FlushExits();

  void Deliver();

  // ---- Box2D callbacks: record only -------------------------------------------------

  void BeginContact(b2Contact* contact) override;

  void EndContact(b2Contact* contact) override;

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override;

  // ---- Before the step: the scene's placement and state into Box2D -----------------

  void SyncBody(Rigidbody& rb);

  void CreateFixture(Collider& c, b2Body* body, const float key[5]);

  void UpdateShape(Collider& c, const float key[5]);

  // Takes a collider's fixture out of the world (a block of Box2D's pool, reused).
  void DropFromWorld(Collider& c);

  void SyncCollider(Collider& c);

  void UpdateMass(Rigidbody& rb);

  // Box2D's own continuous collision is off (see the constructor). A body that moves
  // more than half its smallest size in one step (or any bullet) is swept along its
  // motion against solid shapes; at the first one in the way it is moved to the point
  // of contact, so the step's contact solver stops it there instead of letting it pass
  // a one-unit wall.
  struct SweepQuery final : b2QueryCallback {
    const Impl* impl;
    b2Body* body;
    b2Fixture* fixture;
    const Collider* self;
    b2Vec2 translation;
    bool againstDynamic;
    float best = 1;
    bool ReportFixture(b2Fixture* g) override {
      b2Body* other = g->GetBody();
      if (other == body || g->IsSensor()) return true;
      if (other->GetType() == b2_dynamicBody && !againstDynamic) return true;
      const Collider* c = FromFixture(g);
      if (!c || !InWorld(*c) || !PhysicsLayers::Collides(self->layer_, c->layer_)) return true;
      b2ShapeCastInput in;
      in.proxyA.Set(g->GetShape(), 0);
      in.transformA = other->GetTransform();
      in.proxyB.Set(fixture->GetShape(), 0);
      in.transformB = body->GetTransform();
      in.translationB = translation;
      b2ShapeCastOutput out;
      if (b2ShapeCast(&out, &in) && out.lambda < best) best = out.lambda;
      return true;
    }
  };

  // The solid fixtures a sweep may meet, with their broadphase proxies, listed once per
  // step at the first sweep. A sweep keeps the nearest hit, whatever order the fixtures
  // come in, and tests each fixture whose fat box overlaps the swept box (the broadphase
  // tree's own test of its leaves): the same fixtures a tree query would report, without
  // the walk down a tree whose inner boxes span the arena's long walls.
  struct SweepTarget {
    b2Fixture* fixture;
    int32 proxy;
    bool dynamic;
  };
  RecycledVector<SweepTarget> sweepTargets;
  void ListSweepTargets();

  void SweepFastBodies(float dt);

  void Sync(float dt);

  // ---- After the step: moved bodies back to their objects ---------------------------

  void WriteBack();

  void Step(float dt);

  // ---- Composites -------------------------------------------------------------------

  void ClearCompositeProxies(CompositeCollider& cc);
  /// Takes the proxies of `cc`'s gathered boxes out of the spare tree, if they are there.
  void RetireSpare(CompositeCollider& cc);

  void RebuildComposite(CompositeCollider& cc);
  bool PrepareComposite(CompositeCollider& cc, size_t objects);
  /// Appends the boxes of `o`'s enabled BoxColliders; false (and nothing more) at a box
  /// not yet merged when `mayMerge` is false.
  bool GatherBoxes(CompositeCollider& cc, const GameObject& o, RecycledVector<CompositeCollider::Box>& out,
                   bool mayMerge);

  // ---- Queries ----------------------------------------------------------------------

  // The shape (or point) a query tests against, in world coordinates.
  //
  // Box2D's narrow-phase test (b2TestOverlap, a GJK distance) decides every answer. It is
  // asked only where the bounds leave the answer open: a shape whose bounding box lies
  // clear of the probe's box by more than kSureMargin (relative to the coordinates'
  // size) cannot be within Box2D's touching distance, and one whose box lies inside the
  // core of an axis-aligned box probe by that much overlaps it deeply. Either way GJK's
  // witness points lie in the two shapes' hulls, so its distance is off by float rounding
  // (a few ulps of the coordinates), far less than the margin: the answers are Box2D's own.
  // The autopilot's whole-board box meets every shape on the board: nearly all its tests
  // are settled by the bounds.
  static constexpr float kSureMargin = 1.0e-4f;
  struct Probe {
    const b2Shape* shape = nullptr;
    bool isPoint = false;
    b2Vec2 point;
    b2AABB bounds;  // of the shape, skin included
    b2AABB core;    // the rectangle of an axis-aligned box probe, skin excluded
    bool hasCore = false;
    float size = 1;  // the largest coordinate of the bounds, at least 1
    // Takes the probe's bounds (ShapeAABB of the shape) before the tests.
    void Prepare(const b2AABB& box);
    bool Hits(const b2Shape& s, const b2Transform& xf) const;
  };

  struct Gather final : b2QueryCallback {
    const Impl* impl;
    Probe probe;
    uint32_t mask;
    const Collider* exclude;
    ColliderList* out;
    bool Take(Collider& c) {
      if (&c == exclude || c.queryStamp_ == impl->stamp || !Accept(c, mask)) return false;
      return true;
    }
    void Add(Collider& c) {
      c.queryStamp_ = impl->stamp;
      out->push_back(&c);
    }
    bool ReportFixture(b2Fixture* f) override {
      Collider* c = FromFixture(f);
      if (c && InWorld(*c) && Take(*c) && probe.Hits(*f->GetShape(), f->GetBody()->GetTransform())) Add(*c);
      return true;
    }
    // Composites settled in this query, found or refused (a refusal holds for every box
    // of the composite). Once all of them are, the rest of the tree can add nothing.
    size_t settled = 0;
    bool TreeSettled() const { return settled == impl->treeOwners; }
    bool QueryCallback(int32 proxy) {
      auto* box = static_cast<const CompositeCollider::Box*>(impl->tree->GetUserData(proxy));
      Collider& c = *box->owner;
      if (c.queryStamp_ == impl->stamp) return true;  // settled by an earlier box
      if (!Take(c)) {
        c.queryStamp_ = impl->stamp;  // only composites are in the tree: the stamp settles it
        settled++;
        return !TreeSettled();
      }
      b2PolygonShape p;
      BoxShape(*box, p);
      b2Transform id;
      id.SetIdentity();
      if (!probe.Hits(p, id)) return true;
      Add(c);
      settled++;
      return !TreeSettled();
    }
  };

  void LooseShape(const Collider& c, ShapeBuf& sb) const;

  void GatherAll(Gather& g, const b2AABB& box) const;

  int Overlap(const Probe& probe, const b2AABB& box, uint32_t mask, const Collider* exclude, ColliderList& out) const;

  int OverlapCollider(const Collider& c, ColliderList& out, uint32_t mask, const GameObject* except,
                      size_t* skipped) const;

  // The nearest hit along a ray, over world fixtures, composite boxes and loose shapes.
  struct RayHit {
    b2Fixture* fixture = nullptr;
    const CompositeCollider::Box* box = nullptr;
    Collider* looseCollider = nullptr;
    Collider* collider = nullptr;
    float fraction = 1;
    b2Vec2 normal;
  };

  struct RayWorld final : b2RayCastCallback {
    RayHit* hit;
    uint32_t mask;
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2& normal, float fraction) override {
      Collider* c = FromFixture(f);
      if (!c || !InWorld(*c) || !Accept(*c, mask)) return -1;
      if (fraction < hit->fraction) {
        *hit = RayHit{};
        hit->fixture = f;
        hit->collider = c;
        hit->fraction = fraction;
        hit->normal = normal;
      }
      return fraction;
    }
  };

  struct RayTree {
    const Impl* impl;
    RayHit* hit;
    uint32_t mask;
    float RayCastCallback(const b2RayCastInput& input, int32 proxy) {
      auto* box = static_cast<const CompositeCollider::Box*>(impl->tree->GetUserData(proxy));
      if (!Accept(*box->owner, mask)) return input.maxFraction;
      b2PolygonShape p;
      BoxShape(*box, p);
      b2Transform id;
      id.SetIdentity();
      b2RayCastOutput out;
      if (!p.RayCast(&out, input, id, 0) || out.fraction >= hit->fraction) return input.maxFraction;
      *hit = RayHit{};
      hit->box = box;
      hit->collider = box->owner;
      hit->fraction = out.fraction;
      hit->normal = out.normal;
      return out.fraction;
    }
  };

  bool CastOn(const RayHit& h, const b2RayCastInput& in, b2RayCastOutput& out) const;

  bool Raycast(Vec2 origin, Vec2 direction, float maxDistance, RaycastHit& result, uint32_t mask) const;
};

}  // namespace lf
