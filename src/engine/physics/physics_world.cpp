// The physics world: its setup, how components join and leave it, their state, the
// trigger pairs, the public face, and the components' own calls into it.
#include "engine/physics/physics_world_impl.h"

#include <cstddef>

namespace lf {

PhysicsWorld* PhysicsWorld::current_ = nullptr;

// ---- Setup ---------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(Scene& s) : scene(s) {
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
  // Nothing here applies forces, so every body's force stays zero without Box2D clearing
  // the forces of every body (spares included) after each step.
  world.SetAutoClearForces(false);
  bodies.reserve(1024);
  colliders.reserve(4096);
  idle.reserve(4096);
  walkedColliders.Reserve(4096);
  awakeBodies.Reserve(1024);
  loose.reserve(256);
  looseShapes.reserve(4096);
  events.reserve(1024);
  pairs.reserve(2048);
  exits.reserve(64);
  walk.reserve(256);
  sweepTargets.reserve(512);
  scene.AddObserver(this);
}

PhysicsWorld::Impl::~Impl() {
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

// ---- State tests ---------------------------------------------------------------------------

bool PhysicsWorld::Impl::Reportable(const Collider& c) const {
  if (!Queryable(c) || c.cutStep_ == steps || c.gameObject().markedForRemoval()) return false;
  return !c.body_ || !c.body_->gameObject().markedForRemoval();
}

// ---- Registration (Scene::Observer) --------------------------------------------------------

void PhysicsWorld::Impl::ComponentAdded(Component& c) {
  if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
    rb->listIndex_ = int32_t(bodies.size());
    bodies.push_back(rb);
    awakeBodies.PushBack(true);
    attachEpoch++;
  } else if (auto* col = dynamic_cast<Collider*>(&c)) {
    col->listIndex_ = int32_t(colliders.size());
    colliders.push_back(col);
    idle.push_back(kWalked);
    walkedColliders.PushBack(true);
    ResolveAttachment(*col);
  }
}

void PhysicsWorld::Impl::ComponentRemoved(Component& c) {
  bool wasRecording = recording;
  recording = false;
  if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
    if (rb->listIndex_ >= 0) {
      for (size_t i = 0; i < colliders.size(); i++) {
        if (idle[i] == kMerged) continue;
        Collider* col = colliders[i];
        if (col->body_ == rb) {
          if (col->fixture_ && !col->ownBody_) col->fixture_ = nullptr;  // goes with the body
          col->body_ = nullptr;
          col->attachEpoch_ = 0;
          UpdateLoose(*col);
        }
      }
      if (rb->body_) world.DestroyBody(rb->body_);
      rb->body_ = nullptr;
      awakeBodies.SwapRemove(size_t(rb->listIndex_));
      SwapRemove(bodies, rb->listIndex_);
      attachEpoch++;
    }
  } else if (auto* col = dynamic_cast<Collider*>(&c)) {
    if (col->listIndex_ >= 0) {
      EndPairsOf(*col);
      RemoveLoose(*col);
      DropFromWorld(*col);
      if (col->shape() == Collider::Shape::Composite) {
        RetireSpare(static_cast<CompositeCollider&>(*col));
        ClearCompositeProxies(static_cast<CompositeCollider&>(*col));
      }
      RemoveCollider(*col);
    }
  }
  recording = wasRecording;
}

void PhysicsWorld::Impl::ObjectActiveChanged(GameObject& o, bool active) {
  // A body whose object becomes active is walked again. (Its OnEnable wakes it too, but
  // not one already marked for removal, which the step still sees until it goes.)
  if (!active) return;
  for (const Component* k : o.components()) {
    if (&k->Type() != &Rigidbody::StaticType()) continue;
    const auto* rb = static_cast<const Rigidbody*>(k);
    if (rb->listIndex_ >= 0) awakeBodies.Set(size_t(rb->listIndex_), true);
  }
}

void PhysicsWorld::Impl::RemoveCollider(Collider& c) {
  size_t i = size_t(c.listIndex_);
  idle[i] = idle.back();
  idle.pop_back();
  walkedColliders.SwapRemove(i);
  SwapRemove(colliders, c.listIndex_);
}

void PhysicsWorld::Impl::ResolveAttachment(Collider& c) {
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

// ---- Enable / disable ----------------------------------------------------------------------

void PhysicsWorld::Impl::ColliderChanged(Collider& c, bool live) {
  if (c.listIndex_ < 0) return;
  if (live && idle[size_t(c.listIndex_)] == kAsleep) {
    // Its body was not looked up while it slept.
    SetIdle(size_t(c.listIndex_), kWalked);
    if (c.attachEpoch_ != attachEpoch || c.gameObject().parentHandle() != c.attachParent_) ResolveAttachment(c);
  }
  if (!live) {
    c.cycled_ = true;
    c.cutStep_ = steps;
    EndPairsOf(c);
  }
  UpdateLoose(c);
}

void PhysicsWorld::Impl::BodyChanged(Rigidbody& rb, bool live) {
  if (rb.listIndex_ < 0) return;
  awakeBodies.Set(size_t(rb.listIndex_), true);
  if (!live) rb.cycled_ = true;
  // Only colliders the step walks: a merged box has no body, and a sleeping collider
  // (out of the world, disabled, its pairs ended when it was disabled) has nothing to
  // end or to put on the loose list.
  for (size_t i = walkedColliders.Next(0); i < colliders.size(); i = walkedColliders.Next(i + 1)) {
    Collider* c = colliders[i];
    if (c->body_ != &rb) continue;
    if (!live) {
      c->cutStep_ = steps;
      EndPairsOf(*c);
    }
    if (i < colliders.size() && colliders[i] == c) UpdateLoose(*c);
  }
}

void PhysicsWorld::Impl::UpdateLoose(Collider& c) {
  bool want = c.shape() != Collider::Shape::Composite && Queryable(c) && !InWorld(c);
  if (want && c.looseIndex_ < 0) {
    c.looseIndex_ = int32_t(loose.size());
    loose.push_back(&c);
  } else if (!want && c.looseIndex_ >= 0) {
    RemoveLoose(c);
  }
}

void PhysicsWorld::Impl::RemoveLoose(Collider& c) {
  if (c.looseIndex_ < 0) return;
  size_t i = size_t(c.looseIndex_);
  loose[i] = loose.back();
  loose[i]->looseIndex_ = int32_t(i);
  loose.pop_back();
  c.looseIndex_ = -1;
}

// ---- Trigger pairs -------------------------------------------------------------------------

int PhysicsWorld::Impl::FindPair(ComponentHandle a, ComponentHandle b) const {
  const uint32_t* i = index.Find(PairIndex::Key(a.index, b.index));
  if (!i || *i >= pairs.size()) return -1;
  const Pair& p = pairs[*i];
  if (!p.alive || !((p.a == a && p.b == b) || (p.a == b && p.b == a))) return -1;
  return int(*i);
}

void PhysicsWorld::Impl::KillPair(size_t i) {
  pairs[i].alive = false;
  deadPairs++;
}

void PhysicsWorld::Impl::EndPairsOf(const Collider& c) {
  ComponentHandle h = c.handle();
  for (size_t i = 0; i < pairs.size(); i++) {
    Pair& p = pairs[i];
    if (!p.alive || (p.a != h && p.b != h)) continue;
    exits.push_back({p.a == h ? p.b : p.a, h});
    KillPair(i);
  }
  if (delivering == 0) FlushExits();
}

void PhysicsWorld::Impl::CompactPairs() {
  if (deadPairs == 0 || delivering > 0) return;
  std::erase_if(pairs, [](const Pair& p) { return !p.alive; });
  deadPairs = 0;
  index.Clear();
  for (size_t i = 0; i < pairs.size(); i++) index.Put(PairIndex::Key(pairs[i].a.index, pairs[i].b.index), uint32_t(i));
}

// ---- PhysicsWorld -------------------------------------------------------------------

namespace {
void WarmBox2DOnce();
}  // namespace

// Box2D's memory is warmed before the first world is made (see WarmBox2DOnce).
PhysicsWorld::PhysicsWorld(Scene& scene) : impl_((WarmBox2DOnce(), std::make_unique<Impl>(scene))) { current_ = this; }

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

bool PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask) const {
  return impl_->Raycast(origin, direction, maxDistance, hit, layerMask);
}

int PhysicsWorld::OverlapCircle(Vec2 center, float radius, ColliderList& out, uint32_t layerMask) const {
  b2CircleShape circle;
  circle.m_p = B(center);
  circle.m_radius = std::max(radius, 0.0f);
  Impl::Probe probe;
  probe.shape = &circle;
  return impl_->Overlap(probe, ShapeAABB(circle), layerMask, nullptr, out);
}

int PhysicsWorld::OverlapBox(Vec2 center, Vec2 size, float angleDeg, ColliderList& out, uint32_t layerMask) const {
  b2PolygonShape box;
  box.SetAsBox(std::max(std::fabs(size.x) * 0.5f, kMinHalfSize), std::max(std::fabs(size.y) * 0.5f, kMinHalfSize),
               B(center), angleDeg * kDegToRad);
  Impl::Probe probe;
  probe.shape = &box;
  return impl_->Overlap(probe, ShapeAABB(box), layerMask, nullptr, out);
}

int PhysicsWorld::OverlapPoint(Vec2 p, ColliderList& out, uint32_t layerMask) const {
  Impl::Probe probe;
  probe.isPoint = true;
  probe.point = B(p);
  b2AABB box{B(p), B(p)};
  return impl_->Overlap(probe, box, layerMask, nullptr, out);
}

int PhysicsWorld::OverlapCollider(const Collider& c, ColliderList& out, uint32_t layerMask) const {
  return impl_->OverlapCollider(c, out, layerMask, nullptr, nullptr);
}

int PhysicsWorld::OverlapCollider(const Collider& c, ColliderList& out, uint32_t layerMask, const GameObject& except,
                                  size_t& skipped) const {
  return impl_->OverlapCollider(c, out, layerMask, &except, &skipped);
}

uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }
int PhysicsWorld::bodyCount() const { return impl_->world.GetBodyCount(); }
int PhysicsWorld::triggerPairCount() const { return int(impl_->pairs.size() - impl_->deadPairs); }

void PhysicsWorld::ColliderStateChanged(Collider& c, bool live) { impl_->ColliderChanged(c, live); }
void PhysicsWorld::BodyStateChanged(Rigidbody& rb, bool live) { impl_->BodyChanged(rb, live); }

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

float Rigidbody::angularVelocity() const { return body_ ? body_->GetAngularVelocity() * kRadToDeg : angularVelocity_; }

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

// The physics keeps the body of a collider in the world; a merged box (no shape of its
// own) or a disabled collider is passed by, so its body is looked up.
Rigidbody* Collider::attachedBody() const {
  return merged_ || !isActiveAndEnabled() ? gameObject().GetInParent<Rigidbody>() : body_;
}

GameObject& Collider::bodyObject() const {
  Rigidbody* rb = attachedBody();
  return rb ? rb->gameObject() : gameObject();
}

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

bool CompositeCollider::PrepareStep(size_t objects) {
  PhysicsWorld* w = PhysicsWorld::current();
  return w && w->PrepareComposite(*this, objects);
}

void PhysicsWorld::RebuildComposite(CompositeCollider& c) { impl_->RebuildComposite(c); }
bool PhysicsWorld::PrepareComposite(CompositeCollider& c, size_t objects) {
  return impl_->PrepareComposite(c, objects);
}

}  // namespace lf

#if !defined(__EMSCRIPTEN__)
// Box2D takes its memory (the block allocator's chunks, the broad phase's tree and pair
// buffers, its larger blocks) through these two functions, which the shared library calls
// through the program's own definitions, as it does its timer's. They hand out blocks of
// the recycling, so each game's fresh world takes the last one's blocks and a restart does
// not go back to the heap. Box2D runs on the game's thread only, as the recycling does. A
// block starts with its size (in a header that keeps Box2D's memory aligned), since the
// free does not say it. In the web build Box2D is a static library that defines them in
// the same object as its logging, so there it keeps its own. So it is on Windows, where
// the link sends Box2D's calls of the two to the same functions under other names instead
// (ld's --wrap, in cmake/Windows.cmake).
#if defined(_WIN32)
void* b2Alloc_Default(int32 size) __asm__("__wrap__Z15b2Alloc_Defaulti");
void b2Free_Default(void* mem) __asm__("__wrap__Z14b2Free_DefaultPv");
#endif
namespace {
struct alignas(std::max_align_t) Box2DBlock {
  size_t size;
};
}  // namespace

void* b2Alloc_Default(int32 size) {
  const size_t bytes = sizeof(Box2DBlock) + size_t(std::max(size, 0));
  auto* block = static_cast<Box2DBlock*>(lf::detail::AllocateRecycled(bytes));
  block->size = bytes;
  return block + 1;
}

void b2Free_Default(void* mem) {
  if (!mem) return;
  Box2DBlock* block = static_cast<Box2DBlock*>(mem) - 1;
  lf::detail::FreeRecycled(block, block->size);
}

namespace lf {
namespace {

// What the worlds of long autopilot games needed at most (seeds 1-7 at the weakest skill
// with many game overs, seeds 1-6 at the normal skill, 900-1200 s each), and what the
// warm-up below makes, with a margin:
//  - trees of 512 nodes, three at once (the world's broad phase and the composites' two
//    query trees), while other users of the recycling may hold blocks of the same classes:
//    eight trees of 512 nodes, four of which go on to 2048;
//  - 13 of the block allocator's 16-KiB chunks (bodies, fixtures, contacts): 32;
//  - a move buffer of 256 proxies: 1024; a pair buffer of 913 pairs: 3079.
constexpr int kWarmTrees = 8;               // the broad phase's own and seven more
constexpr int kWarmBigTrees = 4;            // the broad phase's and three more grow on
constexpr int kWarmTreeProxies = 1024;      // 2047 nodes: a big tree grows to 2048
constexpr int kWarmSmallTreeProxies = 256;  // 511 nodes: the others stop at 512
constexpr int kWarmChunks = 32;
constexpr int kWarmBlockSize = 640;  // Box2D's largest block size: 25 blocks to a chunk
constexpr int kWarmBlocksPerChunk = 16 * 1024 / kWarmBlockSize;
constexpr int kWarmPairProxies = 65;  // all overlapping: 2080 pairs, the buffer grows to 3079

struct NoPairs {
  void AddPair(void*, void*) {}
};

// Each game makes a fresh Box2D world, and a world's memory grows in steps as a game needs
// more than the last one: its broad phase's tree doubles, its block allocator takes
// another chunk, its move and pair buffers grow. Their blocks come from the recycling
// and go back to it when the world goes, so only a game that needs more than every earlier
// one reaches the heap, in play. This makes those blocks once, before the first world, by
// growing Box2D's own allocator, broad phase and trees (the same requests a world makes,
// so the same classes of the recycling) past what long games need, and letting them go.
// No world takes part, so no game sees any of it. The trees grow side by side, so every
// size a tree passes through is left once for each tree that reached it.
void WarmBox2DOnce() {
  static bool warmed = false;
  if (warmed) return;
  warmed = true;
  {
    b2BlockAllocator blocks;
    for (int i = 0; i < kWarmChunks * kWarmBlocksPerChunk; i++) (void)blocks.Allocate(kWarmBlockSize);
  }  // the chunks go back at once (a block allocator frees its chunks whole)
  b2BroadPhase broad;
  b2DynamicTree trees[kWarmTrees - 1];
  for (int i = 0; i < kWarmTreeProxies; i++) {
    // Apart from one another but the first kWarmPairProxies, which all overlap.
    const float x = i < kWarmPairProxies ? 0.0f : float(i) * 10.0f;
    b2AABB box;
    box.lowerBound.Set(x, 0.0f);
    box.upperBound.Set(x + 1.0f, 1.0f);
    (void)broad.CreateProxy(box, nullptr);
    for (int t = 0; t < kWarmTrees - 1; t++)
      if (t + 1 < kWarmBigTrees || i < kWarmSmallTreeProxies) (void)trees[t].CreateProxy(box, nullptr);
  }
  NoPairs none;
  broad.UpdatePairs(&none);
}

}  // namespace
}  // namespace lf
#else
namespace lf {
namespace {
void WarmBox2DOnce() {}
}  // namespace
}  // namespace lf
#endif
