// One physics step: the scene's placements and state into Box2D, the step, the moved
// bodies back to their objects; and the composites' boxes.
#include "engine/bit_cast.h"
#include "engine/physics/physics_world_impl.h"
#include "engine/recycling_allocator.h"

namespace lf {

// A shape key is compared bit for bit on purpose: any change of bits (-0 included)
// rebuilds the shape, and a NaN never passes for unchanged.

// ---- Before the step: the scene's placement and state into Box2D ---------------------------

void PhysicsWorld::Impl::SyncBody(Rigidbody& rb) {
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

void PhysicsWorld::Impl::CreateFixture(Collider& c, b2Body* body, const float key[5]) {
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

void PhysicsWorld::Impl::UpdateShape(Collider& c, const float key[5]) {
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

void PhysicsWorld::Impl::DropFromWorld(Collider& c) {
  if (c.fixture_) {
    if (c.body_ && !c.ownBody_) c.body_->massDirty_ = true;
    c.fixture_->GetBody()->DestroyFixture(c.fixture_);
    c.fixture_ = nullptr;
  }
  c.ownBody_ = nullptr;
  c.keyKnown_ = false;
}

namespace {
// What a collider's shape key is made from, as bits: which frame it is taken in, that
// frame's placement, and the collider's own fields. The key is a plain function of these
// (MakeKey), so equal inputs give the key that is already there, bit for bit, and the
// step passes its making by. A collider on its body's own object takes the object's scale
// only (its placement is the body's); a child of the body takes both objects' placement
// versions, which change whenever their world placement may have; a static collider its
// object's version.
enum class KeyFrame : uint32_t { OwnBody = 1, ChildOfBody = 2, World = 3 };

void KeyInputs(const Collider& c, KeyFrame frame, const GameObject& o, const GameObject* body, uint32_t out[8]) {
  out[0] = uint32_t(frame);
  if (frame == KeyFrame::OwnBody) {
    Vec2 s = o.lossyScale();
    out[1] = BitCast<uint32_t>(s.x);
    out[2] = BitCast<uint32_t>(s.y);
  } else {
    out[1] = o.placementVersion();
    out[2] = body ? body->placementVersion() : 0;
  }
  out[3] = BitCast<uint32_t>(c.offset.x);
  out[4] = BitCast<uint32_t>(c.offset.y);
  if (c.shape() == Collider::Shape::Circle) {
    out[5] = BitCast<uint32_t>(static_cast<const CircleCollider&>(c).radius);
    out[6] = out[7] = 0;
  } else {
    const auto& box = static_cast<const BoxCollider&>(c);
    out[5] = BitCast<uint32_t>(box.size.x);
    out[6] = BitCast<uint32_t>(box.size.y);
    out[7] = BitCast<uint32_t>(box.angle);
  }
}
}  // namespace

void PhysicsWorld::Impl::SyncCollider(Collider& c) {
  if (c.shape() == Collider::Shape::Composite) return;
  GameObject& o = c.gameObject();
  if (c.attachEpoch_ != attachEpoch) {
    ResolveAttachment(c);
  } else {
    // A live object's parent is live too: its handle tells without a look-up.
    if (o.parentHandle() != c.attachParent_) ResolveAttachment(c);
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
  uint32_t inputs[8];
  auto keyCurrent = [&c, &inputs] { return c.keyKnown_ && std::memcmp(inputs, c.keyInputs_, sizeof(inputs)) == 0; };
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
    const GameObject& bo = rb->gameObject();
    const bool child = &bo != &o;
    KeyInputs(c, child ? KeyFrame::ChildOfBody : KeyFrame::OwnBody, o, child ? &bo : nullptr, inputs);
    if (!c.fixture_ || !keyCurrent()) {
      Pose wc = WorldPose(o);
      Pose rel{{0, 0}, 0, wc.scale};
      if (child) {
        Pose wb = WorldPose(bo);
        rel.pos = (wc.pos - wb.pos).Rotated(-wb.rot);
        rel.rot = wc.rot - wb.rot;
      }
      MakeKey(c, rel, key);
      if (!c.fixture_) {
        CreateFixture(c, b, key);
        rb->massDirty_ = true;
      } else if (std::memcmp(key, c.shapeKey_, sizeof(key)) != 0) {  // NOLINT(bugprone-suspicious-memory-comparison)
        UpdateShape(c, key);  // a child collider that moved on its body, or a new size
        rb->massDirty_ = true;
      }
      std::memcpy(c.keyInputs_, inputs, sizeof(c.keyInputs_));
      c.keyKnown_ = true;
    }
  } else {
    // Static: a fixture in world coordinates on the one ground body. One body for all
    // of them keeps Box2D's per-step island arrays inside its stack allocator.
    if (c.fixture_ && !c.ownBody_) DropFromWorld(c);  // its body went away
    KeyInputs(c, KeyFrame::World, o, nullptr, inputs);
    if (!c.fixture_ || !keyCurrent()) {
      MakeKey(c, WorldPose(o), key);
      if (!c.fixture_) {
        CreateFixture(c, ground, key);
        c.ownBody_ = ground;
      } else if (std::memcmp(key, c.shapeKey_, sizeof(key)) != 0) {  // NOLINT(bugprone-suspicious-memory-comparison)
        UpdateShape(c, key);
        groundMoved = true;
      }
      std::memcpy(c.keyInputs_, inputs, sizeof(c.keyInputs_));
      c.keyKnown_ = true;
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
  // In the world and not on the loose list: nothing for UpdateLoose to do.
  if (c.looseIndex_ >= 0 || !f->GetBody()->IsEnabled() || (rb && rb->cycled_)) UpdateLoose(c);
}

void PhysicsWorld::Impl::UpdateMass(Rigidbody& rb) {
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

void PhysicsWorld::Impl::ListSweepTargets() {
  sweepTargets.clear();
  auto list = [this](b2Body* b) {
    if (!b->IsEnabled()) return;  // no proxies: not in the broadphase
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      if (f->IsSensor()) continue;  // a sweep passes sensors by
      // A fixture's proxy starts with its box: the proxy, and its id, from the box's address.
      const auto* proxy = reinterpret_cast<const b2FixtureProxy*>(&f->GetAABB(0));
      sweepTargets.push_back({f, proxy->proxyId, b->GetType() == b2_dynamicBody});
    }
  };
  // Every body in the world: the ground and the awake bodies' (a sleeping one's is out).
  list(ground);
  for (size_t i = awakeBodies.Next(0); i < bodies.size(); i = awakeBodies.Next(i + 1))
    if (b2Body* b = bodies[i]->body_) list(b);
}

void PhysicsWorld::Impl::SweepFastBodies(float dt) {
  bool listed = false;
  const b2BroadPhase& broadPhase = world.GetContactManager().m_broadPhase;
  for (size_t i = awakeBodies.Next(0); i < bodies.size(); i = awakeBodies.Next(i + 1)) {
    Rigidbody* rb = bodies[i];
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
      if (!listed) {
        ListSweepTargets();  // moving a swept body below keeps every proxy and its id
        listed = true;
      }
      for (const SweepTarget& t : sweepTargets) {
        if (t.dynamic && !q.againstDynamic) continue;  // as ReportFixture would
        if (b2TestOverlap(broadPhase.GetFatAABB(t.proxy), swept)) q.ReportFixture(t.fixture);
      }
    }
    if (q.best < 1) b->SetTransform(b->GetPosition() + q.best * d, b->GetAngle());
  }
}

void PhysicsWorld::Impl::Sync(float dt) {
  if (layersVersion != PhysicsLayers::version()) {
    layersVersion = PhysicsLayers::version();
    for (Collider* c : colliders)
      if (c->fixture_) c->fixture_->Refilter();
  }
  // Nothing below calls back into the game, so the tables keep their entries while walked.
  for (size_t i = awakeBodies.Next(0); i < bodies.size(); i = awakeBodies.Next(i + 1)) {
    Rigidbody& rb = *bodies[i];
    SyncBody(rb);
    // Disabled and out of the world: nothing to do until it is enabled again.
    if (!rb.isActiveAndEnabled() && !rb.cycled_ && (!rb.body_ || !rb.body_->IsEnabled())) awakeBodies.Set(i, false);
  }
  for (size_t i = walkedColliders.Next(0); i < colliders.size(); i = walkedColliders.Next(i + 1)) {
    Collider& c = *colliders[i];
    SyncCollider(c);
    if (c.merged_) {  // out of the world now, and for good
      c.body_ = nullptr;
      SetIdle(i, kMerged);
    } else if (!c.fixture_ && c.looseIndex_ < 0 && !c.isActiveAndEnabled()) {
      SetIdle(i, kAsleep);  // out of the world until enabled again
    }
  }
  if (groundMoved) {
    ground->SetTransform(b2Vec2_zero, 0);  // refreshes the broad-phase boxes of moved statics
    groundMoved = false;
  }
  // Every body whose colliders changed, asleep or not: its mass is worked out when it
  // changes, as always.
  for (Rigidbody* rb : bodies)
    if (rb->massDirty_) UpdateMass(*rb);
  // Where the bodies in the world start the step (a sleeping body is out of it).
  for (size_t i = awakeBodies.Next(0); i < bodies.size(); i = awakeBodies.Next(i + 1)) {
    Rigidbody& rb = *bodies[i];
    if (b2Body* b = rb.body_) {
      rb.stepStartPos_ = V(b->GetPosition());
      rb.stepStartAngle_ = b->GetAngle();
    }
  }
  SweepFastBodies(dt);
  // Pairs for what was added, moved or refiltered just now, so that they touch in
  // this step already (Box2D looks for them only after adding fixtures).
  const_cast<b2ContactManager&>(world.GetContactManager()).FindNewContacts();
}

// ---- After the step: moved bodies back to their objects ------------------------------------

void PhysicsWorld::Impl::WriteBack() {
  // A sleeping body's Box2D body is out of the world; nothing here calls back into the game.
  for (size_t i = awakeBodies.Next(0); i < bodies.size(); i = awakeBodies.Next(i + 1)) {
    Rigidbody* rb = bodies[i];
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

void PhysicsWorld::Impl::Step(float dt) {
  steps++;
  CompactPairs();
  Sync(dt);
  recording = true;
  world.Step(dt, kVelocityIterations, kPositionIterations);
  recording = false;
  WriteBack();
  Deliver();
}

// ---- Composites ----------------------------------------------------------------------------

void PhysicsWorld::Impl::ClearCompositeProxies(CompositeCollider& cc) {
  if (!cc.boxes_.empty()) treeOwners--;
  for (auto& box : cc.boxes_)
    if (box.proxy >= 0) tree->DestroyProxy(box.proxy);
  cc.boxes_.clear();
}

void PhysicsWorld::Impl::RetireSpare(CompositeCollider& cc) {
  cc.staged_ = false;
  if (spareOwner != &cc) return;
  for (auto& box : cc.gathered_)
    if (box.proxy >= 0) {
      spare->DestroyProxy(box.proxy);
      box.proxy = -1;
    }
  spareOwner = nullptr;
}

namespace {
// Whether the object carries a composite of its own (which gathers its own subtree).
bool HasComposite(const GameObject& o) {
  for (const Component* k : o.components())
    if (&k->Type() == &CompositeCollider::StaticType() && !k->markedForRemoval()) return true;
  return false;
}
}  // namespace

bool PhysicsWorld::Impl::GatherBoxes(CompositeCollider& cc, const GameObject& o,
                                     RecycledVector<CompositeCollider::Box>& out, bool mayMerge) {
  for (Component* k : o.components()) {
    // By type, not by a cast: a composite gathers thousands of tiles at an activation,
    // and a failed dynamic_cast costs more than the rest of the walk.
    if (&k->Type() != &BoxCollider::StaticType()) continue;
    auto* box = static_cast<BoxCollider*>(k);
    if (!box->enabled()) continue;
    if (!box->merged_) {
      if (!mayMerge) return false;
      box->merged_ = true;
      EndPairsOf(*box);
      UpdateLoose(*box);
    }
    Pose w = WorldPose(o);
    Vec2 off{box->offset.x * w.scale.x, box->offset.y * w.scale.y};
    CompositeCollider::Box b;
    b.owner = &cc;
    b.center = w.pos + off.Rotated(w.rot);
    b.halfSize = {std::max(std::fabs(box->size.x * w.scale.x) * 0.5f, kMinHalfSize),
                  std::max(std::fabs(box->size.y * w.scale.y) * 0.5f, kMinHalfSize)};
    b.angle = w.rot + box->angle;
    b.proxy = -1;
    out.push_back(b);
  }
  return true;
}

namespace {
// Identical boxes (every parked tile lies at the same place) make one; the order is
// the boxes' own, so the shape does not depend on the order they were found in.
void SortAndMerge(RecycledVector<CompositeCollider::Box>& boxes) {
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
  std::sort(boxes.begin(), boxes.end(), less);
  boxes.erase(std::unique(boxes.begin(), boxes.end(), same), boxes.end());
}
}  // namespace

void PhysicsWorld::Impl::RebuildComposite(CompositeCollider& cc) {
  RecycledVector<CompositeCollider::Box>& found = cc.gathered_;
  // Gathered in advance (the proxies may still be missing from the spare).
  const bool prepared = cc.prep_ == CompositeCollider::Prep::Ready || cc.prep_ == CompositeCollider::Prep::Staging;
  cc.prep_ = CompositeCollider::Prep::None;
  // A rebuild empties the tree of this composite's boxes and inserts the new ones in their
  // order. When the tree holds no other composite's boxes, that builds from an empty tree,
  // as the staging did in the spare: the same tree, so the two trade places.
  if (prepared && cc.staged_ && spareOwner == &cc && treeOwners == (cc.boxes_.empty() ? 0u : 1u)) {
    cc.staged_ = false;
    std::swap(tree, spare);
    cc.boxes_.swap(found);  // the old boxes wait there, their proxies in the spare, to be retired
    treeOwners = cc.boxes_.empty() ? 0 : 1;
    return;
  }
  RetireSpare(cc);
  if (!prepared) {
    found.clear();
    walk.clear();
    walk.push_back(&cc.gameObject());
    for (size_t i = 0; i < walk.size(); i++) {
      const GameObject* o = walk[i];
      if (!o->activeInHierarchy()) continue;  // and nothing below it is active either
      GatherBoxes(cc, *o, found, true);
      for (ObjectHandle h : o->children()) {
        GameObject* child = scene.Get(h);
        if (child && !HasComposite(*child)) walk.push_back(child);
      }
    }
    SortAndMerge(found);
  }
  ClearCompositeProxies(cc);
  // In room of a power of two, as the gathered list grows: a layer's composite then takes
  // a block the last games' gave back, whatever its count of boxes.
  cc.boxes_.reserve(std::bit_ceil(found.size()));
  cc.boxes_.assign(found.begin(), found.end());
  found.clear();
  for (auto& b : cc.boxes_) {
    b2PolygonShape p;
    BoxShape(b, p);
    b.proxy = tree->CreateProxy(ShapeAABB(p), &b);
  }
  if (!cc.boxes_.empty()) treeOwners++;
}

bool PhysicsWorld::Impl::PrepareComposite(CompositeCollider& cc, size_t objects) {
  using Prep = CompositeCollider::Prep;
  if (cc.prep_ == Prep::Ready || cc.prep_ == Prep::Failed) return true;
  if (cc.prep_ == Prep::None) {
    RetireSpare(cc);  // the boxes of the last rebuild, or a staging it did not use
    cc.gathered_.clear();
    cc.prepWalk_.clear();
    cc.prepWalk_.push_back(cc.gameObject().handle());
    cc.prepCursor_ = 0;
    cc.prep_ = Prep::Gathering;
  }
  size_t budget = objects;
  if (cc.prep_ == Prep::Gathering) {
    // The same walk as a rebuild, breadth first, a part per call. Something gone from the
    // subtree, or a box that has never been merged (its first merge ends its contacts,
    // which must happen at the rebuild), leaves the gathering to the rebuild.
    for (; budget > 0 && cc.prepCursor_ < cc.prepWalk_.size(); budget--) {
      const GameObject* o = scene.Get(cc.prepWalk_[cc.prepCursor_++]);
      if (!o || (o->activeInHierarchy() && !GatherBoxes(cc, *o, cc.gathered_, false))) {
        cc.prep_ = Prep::Failed;
        return true;
      }
      if (!o->activeInHierarchy()) continue;
      for (ObjectHandle h : o->children()) {
        GameObject* child = scene.Get(h);
        if (child && !HasComposite(*child)) cc.prepWalk_.push_back(h);
      }
    }
    if (cc.prepCursor_ < cc.prepWalk_.size()) return false;
    SortAndMerge(cc.gathered_);
    if (spareOwner) {  // another composite's staging holds the spare
      cc.prep_ = Prep::Ready;
      return true;
    }
    spareOwner = &cc;
    cc.prepCursor_ = 0;
    cc.prep_ = Prep::Staging;
  }
  // The boxes' proxies in the spare tree, in their order, a part per call.
  for (; budget > 0 && cc.prepCursor_ < cc.gathered_.size(); budget--) {
    CompositeCollider::Box& b = cc.gathered_[cc.prepCursor_++];
    b2PolygonShape p;
    BoxShape(b, p);
    b.proxy = spare->CreateProxy(ShapeAABB(p), &b);
  }
  if (cc.prepCursor_ < cc.gathered_.size()) return false;
  cc.staged_ = true;
  cc.prep_ = Prep::Ready;
  return true;
}

}  // namespace lf

// Box2D times each step, and each island of it, for its b2Profile, which this game never
// reads: clock reads by the dozen per step, about 4 % of a headless game. This definition
// of its timer stands in for the library's (the program's own definition is the one the
// linker binds, the shared library's and the static one's alike) and reads no clock.
b2Timer::b2Timer() = default;
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0.0f; }
