#include "engine/physics/physics_world.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace lf {

PhysicsWorld* PhysicsWorld::current_ = nullptr;

namespace {

// Rays longer than this are cut: the arena is 40 units across and parked objects sit
// near (9999, 9999), so nothing lies further; a shorter ray keeps the tree's segment
// tests finite. The hit is refined on a short ray, so the cut costs no precision.
constexpr float kMaxRayLength = 1.0e5f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kMinHalfSize = 0.001f;  // Box2D needs shapes with an area

b2Vec2 B(Vec2 v) { return {v.x, v.y}; }
Vec2 V(b2Vec2 v) { return {v.x, v.y}; }

b2BodyType ToB2(BodyType t) {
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
Pose WorldPose(const GameObject& o) {
  return {o.position2(), o.rotation(), o.lossyScale()};
}

// A collider's shape in the frame `rel` (its object's placement in the body's frame, or
// in the world): {centre x, centre y, radius} or {centre x, centre y, half w, half h, angle}.
void MakeKey(const Collider& c, const Pose& rel, float key[5]) {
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

void BuildShape(Collider::Shape kind, const float key[5], ShapeBuf& out) {
  if (kind == Collider::Shape::Circle) {
    out.isCircle = true;
    out.circle.m_p.Set(key[0], key[1]);
    out.circle.m_radius = key[2];
  } else {
    out.isCircle = false;
    out.poly.SetAsBox(key[2], key[3], b2Vec2(key[0], key[1]), key[4]);
  }
}

void BoxShape(const CompositeCollider::Box& b, b2PolygonShape& out) {
  out.SetAsBox(b.halfSize.x, b.halfSize.y, B(b.center), b.angle * kDegToRad);
}

b2AABB ShapeAABB(const b2Shape& s) {
  b2AABB box;
  b2Transform id;
  id.SetIdentity();
  s.ComputeAABB(&box, id, 0);
  return box;
}

Collider* FromFixture(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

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
    std::vector<uint64_t> oldKeys;
    std::vector<uint32_t> oldVals;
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
  std::vector<uint64_t> keys_;
  std::vector<uint32_t> vals_;
  size_t mask_ = 0;
  size_t used_ = 0;
};

}  // namespace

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
  b2DynamicTree tree;  // the boxes of composites (query-only, never in the world)
  std::vector<Rigidbody*> bodies;
  std::vector<Collider*> colliders;
  std::vector<Collider*> loose;  // queryable colliders not (or not yet) in the world
  std::vector<Event> events;
  std::vector<Pair> pairs;
  PairIndex index;
  size_t deadPairs = 0;
  std::vector<PendingExit> exits;
  std::vector<const GameObject*> walk;
  bool recording = false;
  int delivering = 0;
  bool flushing = false;
  uint64_t steps = 0;
  uint32_t attachEpoch = 1;
  uint32_t layersVersion = 0;
  mutable uint32_t stamp = 0;
  b2Body* ground = nullptr;  // carries every collider without a Rigidbody
  bool groundMoved = false;

  explicit Impl(Scene& s) : scene(s) {
    b2BodyDef groundDef;
    ground = world.CreateBody(&groundDef);
    world.SetContactListener(this);
    world.SetContactFilter(this);
    // Box2D's time of impact pass rescans every contact (thousands of floor-sized sensor
    // contacts) for each event it finds: about five times the cost of the whole step.
    // Fast bodies are swept by SweepFastBodies instead.
    world.SetContinuousPhysics(false);
    // Sleeping bodies would miss triggers that appear around them.
    world.SetAllowSleeping(false);
    bodies.reserve(1024);
    colliders.reserve(4096);
    loose.reserve(256);
    events.reserve(1024);
    pairs.reserve(2048);
    exits.reserve(64);
    walk.reserve(256);
    scene.AddObserver(this);
  }

  ~Impl() override {
    scene.RemoveObserver(this);
    for (Rigidbody* rb : bodies) {
      rb->body_ = nullptr;
      rb->listIndex_ = -1;
    }
    for (Collider* c : colliders) {
      c->fixture_ = nullptr;
      c->ownBody_ = nullptr;
      c->listIndex_ = -1;
      c->looseIndex_ = -1;
      if (c->shape() == Collider::Shape::Composite) static_cast<CompositeCollider*>(c)->boxes_.clear();
    }
  }

  // ---- State tests ----------------------------------------------------------------

  static bool Queryable(const Collider& c) {
    if (c.merged_ || !c.isActiveAndEnabled()) return false;
    return !c.body_ || c.body_->isActiveAndEnabled();
  }
  static bool InWorld(const Collider& c) {
    if (!c.fixture_ || c.cycled_ || !c.fixture_->GetBody()->IsEnabled()) return false;
    return !c.body_ || !c.body_->cycled_;
  }
  bool Reportable(const Collider& c) const {
    if (!Queryable(c) || c.cutStep_ == steps || c.gameObject().markedForRemoval()) return false;
    return !c.body_ || !c.body_->gameObject().markedForRemoval();
  }
  static bool Accept(const Collider& c, uint32_t mask) {
    int layer = c.gameObject().layer();
    uint32_t bit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    return (mask & bit) && Queryable(c);
  }
  Collider* Resolve(ComponentHandle h) const { return static_cast<Collider*>(scene.Get(h)); }

  // ---- Registration (Scene::Observer) ---------------------------------------------

  void ComponentAdded(Component& c) override {
    if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
      rb->listIndex_ = int32_t(bodies.size());
      bodies.push_back(rb);
      attachEpoch++;
    } else if (auto* col = dynamic_cast<Collider*>(&c)) {
      col->listIndex_ = int32_t(colliders.size());
      colliders.push_back(col);
      ResolveAttachment(*col);
    }
  }

  void ComponentRemoved(Component& c) override {
    bool wasRecording = recording;
    recording = false;
    if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
      if (rb->listIndex_ >= 0) {
        for (Collider* col : colliders)
          if (col->body_ == rb) {
            if (col->fixture_ && !col->ownBody_) col->fixture_ = nullptr;  // goes with the body
            col->body_ = nullptr;
            col->attachEpoch_ = 0;
            UpdateLoose(*col);
          }
        if (rb->body_) world.DestroyBody(rb->body_);
        rb->body_ = nullptr;
        SwapRemove(bodies, rb->listIndex_);
        attachEpoch++;
      }
    } else if (auto* col = dynamic_cast<Collider*>(&c)) {
      if (col->listIndex_ >= 0) {
        EndPairsOf(*col);
        RemoveLoose(*col);
        DropFromWorld(*col);
        if (col->shape() == Collider::Shape::Composite) ClearCompositeProxies(static_cast<CompositeCollider&>(*col));
        SwapRemove(colliders, col->listIndex_);
      }
    }
    recording = wasRecording;
  }

  template <class T>
  static void SwapRemove(std::vector<T*>& list, int32_t& index) {
    size_t i = size_t(index);
    list[i] = list.back();
    list[i]->listIndex_ = int32_t(i);
    list.pop_back();
    index = -1;
  }

  void ResolveAttachment(Collider& c) {
    GameObject& o = c.gameObject();
    c.body_ = o.GetInParent<Rigidbody>();
    if (c.shape() == Collider::Shape::Box && !c.merged_) {
      auto& box = static_cast<BoxCollider&>(c);
      if (box.usedByComposite || o.GetInParent<CompositeCollider>()) c.merged_ = true;
    }
    GameObject* p = o.parent();
    c.attachParent_ = p ? p->handle() : ObjectHandle{};
    c.attachEpoch_ = attachEpoch;
  }

  // ---- Enable / disable -------------------------------------------------------------

  void ColliderChanged(Collider& c, bool live) {
    if (c.listIndex_ < 0) return;
    if (!live) {
      c.cycled_ = true;
      c.cutStep_ = steps;
      EndPairsOf(c);
    }
    UpdateLoose(c);
  }

  void BodyChanged(Rigidbody& rb, bool live) {
    if (rb.listIndex_ < 0) return;
    if (!live) rb.cycled_ = true;
    for (size_t i = 0; i < colliders.size(); i++) {
      Collider* c = colliders[i];
      if (c->body_ != &rb) continue;
      if (!live) {
        c->cutStep_ = steps;
        EndPairsOf(*c);
      }
      if (i < colliders.size() && colliders[i] == c) UpdateLoose(*c);
    }
  }

  void UpdateLoose(Collider& c) {
    bool want = c.shape() != Collider::Shape::Composite && Queryable(c) && !InWorld(c);
    if (want && c.looseIndex_ < 0) {
      c.looseIndex_ = int32_t(loose.size());
      loose.push_back(&c);
    } else if (!want && c.looseIndex_ >= 0) {
      RemoveLoose(c);
    }
  }

  void RemoveLoose(Collider& c) {
    if (c.looseIndex_ < 0) return;
    size_t i = size_t(c.looseIndex_);
    loose[i] = loose.back();
    loose[i]->looseIndex_ = int32_t(i);
    loose.pop_back();
    c.looseIndex_ = -1;
  }

  // ---- Trigger pairs ----------------------------------------------------------------

  int FindPair(ComponentHandle a, ComponentHandle b) const {
    const uint32_t* i = index.Find(PairIndex::Key(a.index, b.index));
    if (!i || *i >= pairs.size()) return -1;
    const Pair& p = pairs[*i];
    if (!p.alive || !((p.a == a && p.b == b) || (p.a == b && p.b == a))) return -1;
    return int(*i);
  }

  void KillPair(size_t i) {
    pairs[i].alive = false;
    deadPairs++;
  }

  // Every touching pair of `c` ends now; the other side hears of it at once, or right
  // after the report being delivered.
  void EndPairsOf(const Collider& c) {
    ComponentHandle h = c.handle();
    for (size_t i = 0; i < pairs.size(); i++) {
      Pair& p = pairs[i];
      if (!p.alive || (p.a != h && p.b != h)) continue;
      exits.push_back({p.a == h ? p.b : p.a, h});
      KillPair(i);
    }
    if (delivering == 0) FlushExits();
  }

  void CompactPairs() {
    if (deadPairs == 0 || delivering > 0) return;
    std::erase_if(pairs, [](const Pair& p) { return !p.alive; });
    deadPairs = 0;
    index.Clear();
    for (size_t i = 0; i < pairs.size(); i++) index.Put(PairIndex::Key(pairs[i].a.index, pairs[i].b.index), uint32_t(i));
  }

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

  void FlushExits() {
    if (flushing) return;
    flushing = true;
    delivering++;
    for (size_t i = 0; i < exits.size(); i++) {
      PendingExit e = exits[i];
      Collider* receiver = Resolve(e.receiver);
      Collider* subject = Resolve(e.subject);
      if (receiver && subject) DeliverToSide(*receiver, [subject](Component& k) { k.OnTriggerExit(*subject); });
    }
    exits.clear();
    delivering--;
    flushing = false;
  }

  void Deliver() {
    delivering++;
    for (size_t i = 0; i < events.size(); i++) {
      Event e = events[i];
      Collider* a = Resolve(e.a);
      Collider* b = Resolve(e.b);
      if (a && b) {
        switch (e.kind) {
          case Kind::TriggerEnter: {
            if (!Reportable(*a) || !Reportable(*b) || FindPair(e.a, e.b) >= 0) break;
            pairs.push_back({e.a, e.b, steps, true});
            index.Put(PairIndex::Key(e.a.index, e.b.index), uint32_t(pairs.size() - 1));
            // Once begun, a report reaches both sides, even if the first side disables
            // itself (a shot entering a splitter is still split).
            DeliverToSide(*a, [b](Component& k) { k.OnTriggerEnter(*b); });
            DeliverToSide(*b, [a](Component& k) { k.OnTriggerEnter(*a); });
            break;
          }
          case Kind::TriggerExit: {
            int p = FindPair(e.a, e.b);
            if (p < 0) break;
            KillPair(size_t(p));
            DeliverToSide(*a, [b](Component& k) { k.OnTriggerExit(*b); });
            DeliverToSide(*b, [a](Component& k) { k.OnTriggerExit(*a); });
            break;
          }
          case Kind::CollisionEnter: {
            if (!Reportable(*a) || !Reportable(*b)) break;
            // Each side's normal points from the other collider towards it.
            Collision toA{&b->bodyObject(), b, e.point.x, e.point.y, -e.normal.x, -e.normal.y};
            Collision toB{&a->bodyObject(), a, e.point.x, e.point.y, e.normal.x, e.normal.y};
            DeliverToSide(*a, [&toA](Component& k) { k.OnCollisionEnter(toA); });
            DeliverToSide(*b, [&toB](Component& k) { k.OnCollisionEnter(toB); });
            break;
          }
        }
      }
      FlushExits();
    }
    events.clear();
    // Pairs that touched before this step and still do.
    size_t n = pairs.size();
    for (size_t i = 0; i < n; i++) {
      if (!pairs[i].alive || pairs[i].enteredStep == steps) continue;
      Collider* a = Resolve(pairs[i].a);
      Collider* b = Resolve(pairs[i].b);
      if (!a || !b || !Reportable(*a) || !Reportable(*b)) continue;
      DeliverToSide(*a, [b](Component& k) { k.OnTriggerStay(*b); });
      if (pairs[i].alive) DeliverToSide(*b, [a](Component& k) { k.OnTriggerStay(*a); });
      FlushExits();
    }
    delivering--;
    CompactPairs();
  }

  // ---- Box2D callbacks: record only -------------------------------------------------

  void BeginContact(b2Contact* contact) override {
    if (!recording) return;
    Collider* a = FromFixture(contact->GetFixtureA());
    Collider* b = FromFixture(contact->GetFixtureB());
    if (!a || !b) return;
    Event e{Kind::TriggerEnter, a->handle(), b->handle(), b2Vec2_zero, b2Vec2_zero};
    if (!contact->GetFixtureA()->IsSensor() && !contact->GetFixtureB()->IsSensor()) {
      e.kind = Kind::CollisionEnter;
      b2WorldManifold wm;
      contact->GetWorldManifold(&wm);
      e.point = contact->GetManifold()->pointCount > 0 ? wm.points[0] : b2Vec2_zero;
      e.normal = wm.normal;
    }
    events.push_back(e);
  }

  void EndContact(b2Contact* contact) override {
    if (!recording) return;
    Collider* a = FromFixture(contact->GetFixtureA());
    Collider* b = FromFixture(contact->GetFixtureB());
    if (!a || !b) return;
    events.push_back({Kind::TriggerExit, a->handle(), b->handle(), b2Vec2_zero, b2Vec2_zero});
  }

  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    Collider* a = FromFixture(fa);
    Collider* b = FromFixture(fb);
    return a && b && PhysicsLayers::Collides(a->layer_, b->layer_);
  }

  // ---- Before the step: the scene's placement and state into Box2D -----------------

  void SyncBody(Rigidbody& rb) {
    b2Body* b = rb.body_;
    bool want = rb.started() && rb.isActiveAndEnabled() && !rb.gameObject().markedForRemoval();
    if (!want) {
      if (b && b->IsEnabled()) b->SetEnabled(false);
      rb.cycled_ = false;
      return;
    }
    // Disabled and enabled again since the last step: leave and rejoin so that every
    // contact is found afresh.
    if (b && rb.cycled_ && b->IsEnabled()) b->SetEnabled(false);
    rb.cycled_ = false;
    Pose w = WorldPose(rb.gameObject());
    float angle = w.rot * kDegToRad;
    if (!b) {
      b2BodyDef d;
      d.type = ToB2(rb.type);
      d.position = B(w.pos);
      d.angle = angle;
      d.linearVelocity = B(rb.velocity_);
      d.angularVelocity = rb.angularVelocity_ * kDegToRad;
      d.fixedRotation = rb.fixedRotation;
      d.linearDamping = rb.linearDamping;
      d.angularDamping = rb.angularDamping;
      d.allowSleep = false;
      d.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
      b = rb.body_ = world.CreateBody(&d);
      rb.massDirty_ = true;
    } else {
      if (!b->IsEnabled()) {
        b->SetTransform(B(w.pos), angle);
        b->SetEnabled(true);
      } else if (w.pos != rb.syncedPos_ || w.rot != rb.syncedRot_) {
        b->SetTransform(B(w.pos), angle);  // moved by game code: a teleport
      }
      if (b->GetType() != ToB2(rb.type)) {
        b->SetType(ToB2(rb.type));
        rb.massDirty_ = true;
      }
      if (b->IsFixedRotation() != rb.fixedRotation) b->SetFixedRotation(rb.fixedRotation);
      if (b->GetLinearDamping() != rb.linearDamping) b->SetLinearDamping(rb.linearDamping);
      if (b->GetAngularDamping() != rb.angularDamping) b->SetAngularDamping(rb.angularDamping);
      if (rb.mass > 0 && b->GetMass() != rb.mass && b->GetType() == b2_dynamicBody) rb.massDirty_ = true;
    }
    rb.syncedPos_ = w.pos;
    rb.syncedRot_ = w.rot;
  }

  void CreateFixture(Collider& c, b2Body* body, const float key[5]) {
    ShapeBuf sb;
    BuildShape(c.shape(), key, sb);
    b2FixtureDef fd;
    fd.shape = &sb.get();
    fd.density = 1;
    fd.friction = c.friction;
    fd.restitution = c.bounciness;
    fd.isSensor = c.isTrigger;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.layer_ = c.gameObject().layer();
    c.fixture_ = body->CreateFixture(&fd);
    std::memcpy(c.shapeKey_, key, sizeof(c.shapeKey_));
  }

  void UpdateShape(Collider& c, const float key[5]) {
    b2Shape* s = c.fixture_->GetShape();
    if (c.shape() == Collider::Shape::Circle) {
      auto* circle = static_cast<b2CircleShape*>(s);
      circle->m_p.Set(key[0], key[1]);
      circle->m_radius = key[2];
    } else {
      static_cast<b2PolygonShape*>(s)->SetAsBox(key[2], key[3], b2Vec2(key[0], key[1]), key[4]);
    }
    std::memcpy(c.shapeKey_, key, sizeof(c.shapeKey_));
  }

  // Takes a collider's fixture out of the world (a block of Box2D's pool, reused).
  void DropFromWorld(Collider& c) {
    if (c.fixture_) {
      if (c.body_ && !c.ownBody_) c.body_->massDirty_ = true;
      c.fixture_->GetBody()->DestroyFixture(c.fixture_);
      c.fixture_ = nullptr;
    }
    c.ownBody_ = nullptr;
  }

  void SyncCollider(Collider& c) {
    if (c.shape() == Collider::Shape::Composite) return;
    GameObject& o = c.gameObject();
    if (c.attachEpoch_ != attachEpoch) {
      ResolveAttachment(c);
    } else {
      GameObject* p = o.parent();
      if ((p ? p->handle() : ObjectHandle{}) != c.attachParent_) ResolveAttachment(c);
    }
    bool live = !c.merged_ && !c.queryOnly && c.started() && c.isActiveAndEnabled() && !o.markedForRemoval();
    if (!live) {
      DropFromWorld(c);
      c.cycled_ = false;
      UpdateLoose(c);
      return;
    }
    // Disabled and enabled again since the last step: leave and rejoin, so that every
    // contact is found afresh.
    if (c.cycled_) DropFromWorld(c);
    float key[5];
    Rigidbody* rb = c.body_;
    if (rb) {
      if (c.ownBody_) DropFromWorld(c);  // it was static until now
      b2Body* b = rb->body_;
      if (!b) {  // the body has not started yet
        c.cycled_ = false;
        UpdateLoose(c);
        return;
      }
      if (c.fixture_ && c.fixture_->GetBody() != b) DropFromWorld(c);
      Pose wc = WorldPose(o);
      Pose rel{{0, 0}, 0, wc.scale};
      if (&rb->gameObject() != &o) {
        Pose wb = WorldPose(rb->gameObject());
        rel.pos = (wc.pos - wb.pos).Rotated(-wb.rot);
        rel.rot = wc.rot - wb.rot;
      }
      MakeKey(c, rel, key);
      if (!c.fixture_) {
        CreateFixture(c, b, key);
        rb->massDirty_ = true;
      } else if (std::memcmp(key, c.shapeKey_, sizeof(key)) != 0) {
        UpdateShape(c, key);  // a child collider that moved on its body, or a new size
        rb->massDirty_ = true;
      }
    } else {
      // Static: a fixture in world coordinates on the one ground body. One body for all
      // of them keeps Box2D's per-step island arrays inside its stack allocator.
      if (c.fixture_ && !c.ownBody_) DropFromWorld(c);  // its body went away
      MakeKey(c, WorldPose(o), key);
      if (!c.fixture_) {
        CreateFixture(c, ground, key);
        c.ownBody_ = ground;
      } else if (std::memcmp(key, c.shapeKey_, sizeof(key)) != 0) {
        UpdateShape(c, key);
        groundMoved = true;
      }
    }
    c.cycled_ = false;
    b2Fixture* f = c.fixture_;
    if (f->IsSensor() != c.isTrigger) f->SetSensor(c.isTrigger);
    if (f->GetFriction() != c.friction) f->SetFriction(c.friction);
    if (f->GetRestitution() != c.bounciness) f->SetRestitution(c.bounciness);
    if (o.layer() != c.layer_) {
      c.layer_ = o.layer();
      f->Refilter();
    }
    UpdateLoose(c);
  }

  void UpdateMass(Rigidbody& rb) {
    b2Body* b = rb.body_;
    if (!b || !rb.massDirty_) return;
    rb.massDirty_ = false;
    b->ResetMassData();
    if (rb.mass > 0 && b->GetType() == b2_dynamicBody) {
      b2MassData md;
      b->GetMassData(&md);
      float k = md.mass > 0 ? rb.mass / md.mass : 1.0f;
      md.mass = rb.mass;
      md.I *= k;
      b->SetMassData(&md);
    }
    float extent = std::numeric_limits<float>::infinity();
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      if (f->IsSensor()) continue;
      const b2Shape* s = f->GetShape();
      if (s->GetType() == b2Shape::e_circle) {
        extent = std::min(extent, s->m_radius);
      } else if (s->GetType() == b2Shape::e_polygon) {
        auto* p = static_cast<const b2PolygonShape*>(s);
        for (int i = 0; i < p->m_count; i++)
          extent = std::min(extent, b2Dot(p->m_normals[i], p->m_vertices[i] - p->m_centroid));
      }
    }
    rb.minExtent_ = extent;
  }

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

  void SweepFastBodies(float dt) {
    for (Rigidbody* rb : bodies) {
      b2Body* b = rb->body_;
      if (!b || !b->IsEnabled() || b->GetType() != b2_dynamicBody) continue;
      if (!std::isfinite(rb->minExtent_)) continue;  // triggers only: nothing to block
      b2Vec2 d = dt * b->GetLinearVelocity();
      float len = d.Length();
      if (len <= b2_linearSlop || (!rb->bullet && len <= 0.5f * rb->minExtent_)) continue;
      SweepQuery q;
      q.impl = this;
      q.body = b;
      q.translation = d;
      q.againstDynamic = rb->bullet;
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        const Collider* self = FromFixture(f);
        if (f->IsSensor() || !self) continue;
        q.fixture = f;
        q.self = self;
        b2AABB box;
        f->GetShape()->ComputeAABB(&box, b->GetTransform(), 0);
        b2AABB moved{box.lowerBound + d, box.upperBound + d};
        b2AABB swept;
        swept.Combine(box, moved);
        world.QueryAABB(&q, swept);
      }
      if (q.best < 1) b->SetTransform(b->GetPosition() + q.best * d, b->GetAngle());
    }
  }

  void Sync(float dt) {
    if (layersVersion != PhysicsLayers::version()) {
      layersVersion = PhysicsLayers::version();
      for (Collider* c : colliders)
        if (c->fixture_) c->fixture_->Refilter();
    }
    for (Rigidbody* rb : bodies) SyncBody(*rb);
    for (Collider* c : colliders) SyncCollider(*c);
    if (groundMoved) {
      ground->SetTransform(b2Vec2_zero, 0);  // refreshes the broad-phase boxes of moved statics
      groundMoved = false;
    }
    for (Rigidbody* rb : bodies) {
      UpdateMass(*rb);
      if (b2Body* b = rb->body_) {
        rb->stepStartPos_ = V(b->GetPosition());
        rb->stepStartAngle_ = b->GetAngle();
      }
    }
    SweepFastBodies(dt);
    // Pairs for what was added, moved or refiltered just now, so that they touch in
    // this step already (Box2D looks for them only after adding fixtures).
    const_cast<b2ContactManager&>(world.GetContactManager()).FindNewContacts();
  }

  // ---- After the step: moved bodies back to their objects ---------------------------

  void WriteBack() {
    for (Rigidbody* rb : bodies) {
      b2Body* b = rb->body_;
      if (!b || !b->IsEnabled() || b->GetType() == b2_staticBody) continue;
      Vec2 p = V(b->GetPosition());
      float a = b->GetAngle();
      bool moved = p != rb->stepStartPos_;
      bool turned = a != rb->stepStartAngle_;
      if (!moved && !turned) continue;  // the object keeps its exact placement
      GameObject& o = rb->gameObject();
      if (moved) o.SetPosition(p);
      if (turned) o.SetRotation(a * kRadToDeg);
      Pose w = WorldPose(o);
      rb->syncedPos_ = w.pos;
      rb->syncedRot_ = w.rot;
    }
  }

  void Step(float dt) {
    steps++;
    CompactPairs();
    Sync(dt);
    recording = true;
    world.Step(dt, kVelocityIterations, kPositionIterations);
    recording = false;
    WriteBack();
    Deliver();
  }

  // ---- Composites -------------------------------------------------------------------

  void ClearCompositeProxies(CompositeCollider& cc) {
    for (auto& box : cc.boxes_)
      if (box.proxy >= 0) tree.DestroyProxy(box.proxy);
    cc.boxes_.clear();
  }

  void RebuildComposite(CompositeCollider& cc) {
    ClearCompositeProxies(cc);
    walk.clear();
    walk.push_back(&cc.gameObject());
    for (size_t i = 0; i < walk.size(); i++) {
      const GameObject* o = walk[i];
      if (!o->activeInHierarchy()) continue;  // and nothing below it is active either
      for (Component* k : o->components()) {
        auto* box = dynamic_cast<BoxCollider*>(k);
        if (!box || !box->enabled()) continue;
        if (!box->merged_) {
          box->merged_ = true;
          EndPairsOf(*box);
          UpdateLoose(*box);
        }
        Pose w = WorldPose(*o);
        Vec2 off{box->offset.x * w.scale.x, box->offset.y * w.scale.y};
        CompositeCollider::Box b;
        b.owner = &cc;
        b.center = w.pos + off.Rotated(w.rot);
        b.halfSize = {std::max(std::fabs(box->size.x * w.scale.x) * 0.5f, kMinHalfSize),
                      std::max(std::fabs(box->size.y * w.scale.y) * 0.5f, kMinHalfSize)};
        b.angle = w.rot + box->angle;
        b.proxy = -1;
        cc.boxes_.push_back(b);
      }
      for (ObjectHandle h : o->children()) {
        GameObject* child = scene.Get(h);
        if (child && !child->Get<CompositeCollider>()) walk.push_back(child);
      }
    }
    // Identical boxes (every parked tile lies at the same place) make one.
    auto less = [](const CompositeCollider::Box& a, const CompositeCollider::Box& b) {
      if (a.center.x != b.center.x) return a.center.x < b.center.x;
      if (a.center.y != b.center.y) return a.center.y < b.center.y;
      if (a.halfSize.x != b.halfSize.x) return a.halfSize.x < b.halfSize.x;
      if (a.halfSize.y != b.halfSize.y) return a.halfSize.y < b.halfSize.y;
      return a.angle < b.angle;
    };
    auto same = [](const CompositeCollider::Box& a, const CompositeCollider::Box& b) {
      return a.center == b.center && a.halfSize == b.halfSize && a.angle == b.angle;
    };
    std::sort(cc.boxes_.begin(), cc.boxes_.end(), less);
    cc.boxes_.erase(std::unique(cc.boxes_.begin(), cc.boxes_.end(), same), cc.boxes_.end());
    for (auto& b : cc.boxes_) {
      b2PolygonShape p;
      BoxShape(b, p);
      b.proxy = tree.CreateProxy(ShapeAABB(p), &b);
    }
  }

  // ---- Queries ----------------------------------------------------------------------

  // The shape (or point) a query tests against, in world coordinates.
  struct Probe {
    const b2Shape* shape = nullptr;
    bool isPoint = false;
    b2Vec2 point;
    bool Hits(const b2Shape& s, const b2Transform& xf) const {
      if (isPoint) return s.TestPoint(xf, point);
      b2Transform id;
      id.SetIdentity();
      return b2TestOverlap(shape, 0, &s, 0, id, xf);
    }
  };

  struct Gather final : b2QueryCallback {
    const Impl* impl;
    Probe probe;
    uint32_t mask;
    const Collider* exclude;
    std::vector<Collider*>* out;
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
    bool QueryCallback(int32 proxy) {
      auto* box = static_cast<const CompositeCollider::Box*>(impl->tree.GetUserData(proxy));
      Collider& c = *box->owner;
      if (!Take(c)) return true;
      b2PolygonShape p;
      BoxShape(*box, p);
      b2Transform id;
      id.SetIdentity();
      if (probe.Hits(p, id)) Add(c);
      return true;
    }
  };

  void LooseShape(const Collider& c, ShapeBuf& sb) const {
    Pose w = WorldPose(c.gameObject());
    float key[5];
    MakeKey(c, w, key);
    BuildShape(c.shape(), key, sb);
  }

  void GatherAll(Gather& g, const b2AABB& box) const {
    world.QueryAABB(&g, box);
    tree.Query(&g, box);
    b2Transform id;
    id.SetIdentity();
    for (Collider* c : loose) {
      if (!g.Take(*c)) continue;
      ShapeBuf sb;
      LooseShape(*c, sb);
      if (!b2TestOverlap(ShapeAABB(sb.get()), box)) continue;
      if (g.probe.Hits(sb.get(), id)) g.Add(*c);
    }
  }

  int Overlap(const Probe& probe, const b2AABB& box, uint32_t mask, const Collider* exclude,
              std::vector<Collider*>& out) const {
    out.clear();
    stamp++;
    Gather g;
    g.impl = this;
    g.probe = probe;
    g.mask = mask;
    g.exclude = exclude;
    g.out = &out;
    GatherAll(g, box);
    return int(out.size());
  }

  int OverlapCollider(const Collider& c, std::vector<Collider*>& out, uint32_t mask) const {
    if (c.shape() != Collider::Shape::Composite) {
      ShapeBuf sb;
      LooseShape(c, sb);
      Probe probe;
      probe.shape = &sb.get();
      return Overlap(probe, ShapeAABB(sb.get()), mask, &c, out);
    }
    out.clear();
    stamp++;
    Gather g;
    g.impl = this;
    g.mask = mask;
    g.exclude = &c;
    g.out = &out;
    for (const auto& box : static_cast<const CompositeCollider&>(c).boxes_) {
      b2PolygonShape p;
      BoxShape(box, p);
      g.probe.shape = &p;
      GatherAll(g, ShapeAABB(p));
    }
    return int(out.size());
  }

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
      auto* box = static_cast<const CompositeCollider::Box*>(impl->tree.GetUserData(proxy));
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

  bool CastOn(const RayHit& h, const b2RayCastInput& in, b2RayCastOutput& out) const {
    b2Transform id;
    id.SetIdentity();
    if (h.fixture) return h.fixture->RayCast(&out, in, 0);
    if (h.box) {
      b2PolygonShape p;
      BoxShape(*h.box, p);
      return p.RayCast(&out, in, id, 0);
    }
    ShapeBuf sb;
    LooseShape(*h.looseCollider, sb);
    return sb.get().RayCast(&out, in, id, 0);
  }

  bool Raycast(Vec2 origin, Vec2 direction, float maxDistance, RaycastHit& result, uint32_t mask) const {
    float dirLen = direction.Length();
    if (!(dirLen > 0) || !(maxDistance > 0)) return false;
    Vec2 d = direction / dirLen;
    float length = std::min(maxDistance, kMaxRayLength);
    b2RayCastInput in;
    in.p1 = B(origin);
    in.p2 = B(origin + d * length);
    in.maxFraction = 1;
    RayHit hit;
    RayWorld rw;
    rw.hit = &hit;
    rw.mask = mask;
    world.RayCast(&rw, in.p1, in.p2);
    RayTree rt{this, &hit, mask};
    in.maxFraction = hit.fraction;
    tree.RayCast(&rt, in);
    b2Transform id;
    id.SetIdentity();
    for (Collider* c : loose) {
      if (!Accept(*c, mask)) continue;
      ShapeBuf sb;
      LooseShape(*c, sb);
      in.maxFraction = hit.fraction;
      b2RayCastOutput out;
      if (sb.get().RayCast(&out, in, id, 0) && out.fraction < hit.fraction) {
        hit = RayHit{};
        hit.looseCollider = c;
        hit.collider = c;
        hit.fraction = out.fraction;
        hit.normal = out.normal;
      }
    }
    if (!hit.collider) return false;
    float distance = hit.fraction * length;
    if (length > 64.0f) {
      // Again on a short ray, for a point as exact as a short cast gives.
      float shortLength = distance + 1.0f;
      b2RayCastInput again;
      again.p1 = in.p1;
      again.p2 = B(origin + d * shortLength);
      again.maxFraction = 1;
      b2RayCastOutput out;
      if (CastOn(hit, again, out)) {
        distance = out.fraction * shortLength;
        hit.normal = out.normal;
      }
    }
    result.collider = hit.collider;
    result.object = &hit.collider->bodyObject();
    result.distance = distance;
    result.point = origin + d * distance;
    result.normal = V(hit.normal);
    return true;
  }
};

// ---- PhysicsWorld -------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) { current_ = this; }

PhysicsWorld::~PhysicsWorld() {
  impl_.reset();
  if (current_ == this) current_ = nullptr;
}

void PhysicsWorld::Step(float dt) {
  if (impl_->delivering > 0) {
    LF_ERROR("a physics step was asked for from inside a contact report; refused");
    return;
  }
  impl_->Step(dt);
}

bool PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float maxDistance, RaycastHit& hit,
                           uint32_t layerMask) const {
  return impl_->Raycast(origin, direction, maxDistance, hit, layerMask);
}

int PhysicsWorld::OverlapCircle(Vec2 center, float radius, std::vector<Collider*>& out, uint32_t layerMask) const {
  b2CircleShape circle;
  circle.m_p = B(center);
  circle.m_radius = std::max(radius, 0.0f);
  Impl::Probe probe;
  probe.shape = &circle;
  return impl_->Overlap(probe, ShapeAABB(circle), layerMask, nullptr, out);
}

int PhysicsWorld::OverlapBox(Vec2 center, Vec2 size, float angleDeg, std::vector<Collider*>& out,
                             uint32_t layerMask) const {
  b2PolygonShape box;
  box.SetAsBox(std::max(std::fabs(size.x) * 0.5f, kMinHalfSize), std::max(std::fabs(size.y) * 0.5f, kMinHalfSize),
               B(center), angleDeg * kDegToRad);
  Impl::Probe probe;
  probe.shape = &box;
  return impl_->Overlap(probe, ShapeAABB(box), layerMask, nullptr, out);
}

int PhysicsWorld::OverlapPoint(Vec2 p, std::vector<Collider*>& out, uint32_t layerMask) const {
  Impl::Probe probe;
  probe.isPoint = true;
  probe.point = B(p);
  b2AABB box{B(p), B(p)};
  return impl_->Overlap(probe, box, layerMask, nullptr, out);
}

int PhysicsWorld::OverlapCollider(const Collider& c, std::vector<Collider*>& out, uint32_t layerMask) const {
  return impl_->OverlapCollider(c, out, layerMask);
}

uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }
int PhysicsWorld::bodyCount() const { return impl_->world.GetBodyCount(); }
int PhysicsWorld::triggerPairCount() const { return int(impl_->pairs.size() - impl_->deadPairs); }

void PhysicsWorld::ColliderStateChanged(Collider& c, bool live) { impl_->ColliderChanged(c, live); }
void PhysicsWorld::BodyStateChanged(Rigidbody& rb, bool live) { impl_->BodyChanged(rb, live); }
void PhysicsWorld::RebuildComposite(CompositeCollider& c) { impl_->RebuildComposite(c); }

// ---- Components -----------------------------------------------------------------------

Rigidbody::Rigidbody(const RigidbodyDef& def)
    : type(def.type),
      fixedRotation(def.fixedRotation),
      mass(def.mass),
      linearDamping(def.linearDamping),
      angularDamping(def.angularDamping),
      bullet(def.bullet),
      velocity_(def.velocity),
      angularVelocity_(def.angularVelocity) {}

Vec2 Rigidbody::velocity() const { return body_ ? V(body_->GetLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(Vec2 v) {
  velocity_ = v;
  if (body_) body_->SetLinearVelocity(B(v));
}

float Rigidbody::angularVelocity() const {
  return body_ ? body_->GetAngularVelocity() * kRadToDeg : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(float degreesPerSecond) {
  angularVelocity_ = degreesPerSecond;
  if (body_) body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->BodyStateChanged(*this, true);
}

void Rigidbody::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->BodyStateChanged(*this, false);
}

Rigidbody* Collider::attachedBody() const { return body_; }

GameObject& Collider::bodyObject() const { return body_ ? body_->gameObject() : gameObject(); }

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->ColliderStateChanged(*this, true);
}

void Collider::OnDisable() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->ColliderStateChanged(*this, false);
}

CircleCollider::CircleCollider(const CircleColliderDef& def) : Collider(Shape::Circle), radius(def.radius) {
  offset = def.offset;
  isTrigger = def.isTrigger;
  queryOnly = def.queryOnly;
}

BoxCollider::BoxCollider(const BoxColliderDef& def)
    : Collider(Shape::Box), size(def.size), angle(def.angle), usedByComposite(def.usedByComposite) {
  offset = def.offset;
  isTrigger = def.isTrigger;
  queryOnly = def.queryOnly;
}

void CompositeCollider::Rebuild() {
  if (PhysicsWorld* w = PhysicsWorld::current()) w->RebuildComposite(*this);
}

}  // namespace lf
