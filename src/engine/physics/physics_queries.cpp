// Queries: overlaps and rays against world fixtures, composite boxes and loose shapes.
#include "engine/physics/physics_world_impl.h"

namespace lf {

// ---- Queries -------------------------------------------------------------------------------

namespace {
float Largest(const b2AABB& b) {
  return std::max(std::max(std::fabs(b.lowerBound.x), std::fabs(b.lowerBound.y)),
                  std::max(std::fabs(b.upperBound.x), std::fabs(b.upperBound.y)));
}
}  // namespace

void PhysicsWorld::Impl::Probe::Prepare(const b2AABB& box) {
  bounds = box;
  size = std::max(1.0f, Largest(box));
  hasCore = false;
  if (isPoint || shape->GetType() != b2Shape::e_polygon) return;
  // SetAsBox's corners run (-x,-y), (x,-y), (x,y), (-x,y): a box without a turn has
  // them on two vertical and two horizontal lines.
  const auto& poly = *static_cast<const b2PolygonShape*>(shape);
  const b2Vec2* v = poly.m_vertices;
  if (poly.m_count != 4 || v[0].y != v[1].y || v[1].x != v[2].x || v[2].y != v[3].y || v[3].x != v[0].x) return;
  core.lowerBound = b2Min(v[0], v[2]);
  core.upperBound = b2Max(v[0], v[2]);
  hasCore = core.lowerBound.x < core.upperBound.x && core.lowerBound.y < core.upperBound.y;
}

bool PhysicsWorld::Impl::Probe::Hits(const b2Shape& s, const b2Transform& xf) const {
  if (isPoint) return s.TestPoint(xf, point);
  b2AABB box;
  s.ComputeAABB(&box, xf, 0);
  // NaN and infinite bounds fail every comparison and go to the full test.
  const float margin = kSureMargin * std::max(size, Largest(box));
  if (box.lowerBound.x - bounds.upperBound.x > margin || bounds.lowerBound.x - box.upperBound.x > margin ||
      box.lowerBound.y - bounds.upperBound.y > margin || bounds.lowerBound.y - box.upperBound.y > margin)
    return false;
  if (hasCore && box.lowerBound.x - core.lowerBound.x > margin && core.upperBound.x - box.upperBound.x > margin &&
      box.lowerBound.y - core.lowerBound.y > margin && core.upperBound.y - box.upperBound.y > margin)
    return true;
  b2Transform id;
  id.SetIdentity();
  return b2TestOverlap(shape, 0, &s, 0, id, xf);
}

void PhysicsWorld::Impl::LooseShape(const Collider& c, ShapeBuf& sb) const {
  Pose w = WorldPose(c.gameObject());
  float key[5];
  MakeKey(c, w, key);
  BuildShape(c.shape(), key, sb);
}

void PhysicsWorld::Impl::GatherAll(Gather& g, const b2AABB& box) const {
  world.QueryAABB(&g, box);
  if (!g.TreeSettled()) tree->Query(&g, box);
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

int PhysicsWorld::Impl::Overlap(const Probe& probe, const b2AABB& box, uint32_t mask, const Collider* exclude,
                                ColliderList& out) const {
  out.clear();
  stamp++;
  Gather g;
  g.impl = this;
  g.probe = probe;
  g.probe.Prepare(box);
  g.mask = mask;
  g.exclude = exclude;
  g.out = &out;
  GatherAll(g, box);
  return int(out.size());
}

namespace {
// Whether `o` is `root` or lies below it.
bool Within(const GameObject& o, const GameObject& root) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p == &root) return true;
  return false;
}
}  // namespace

int PhysicsWorld::Impl::OverlapCollider(const Collider& c, ColliderList& out, uint32_t mask, const GameObject* except,
                                        size_t* skipped) const {
  if (skipped) *skipped = 0;
  const bool composite = c.shape() == Collider::Shape::Composite;
  ShapeBuf own;  // a plain collider's own shape: the probe
  if (!composite) {
    LooseShape(c, own);
    Probe probe;
    probe.shape = &own.get();
    if (!except) return Overlap(probe, ShapeAABB(own.get()), mask, &c, out);
  }
  out.clear();
  stamp++;
  Gather g;
  g.impl = this;
  g.mask = mask;
  g.exclude = &c;
  g.out = &out;
  // The loose colliders' shapes are worked out once for all the boxes, not once per box:
  // an activation tests every marked cell, and the layer's new items are all still loose.
  // Those below `except` are left out untested. The tests and their order are those of
  // GatherAll, so the result is the same, less what was left out.
  looseShapes.clear();
  for (Collider* l : loose) {
    if (except && Within(l->gameObject(), *except)) {
      if (skipped) ++*skipped;
      continue;
    }
    LooseEntry& e = looseShapes.emplace_back();
    e.collider = l;
    LooseShape(*l, e.shape);
    e.bounds = ShapeAABB(e.shape.get());
  }
  b2Transform id;
  id.SetIdentity();
  auto gather = [&](const b2Shape& probe, const b2AABB& bounds) {
    g.probe.shape = &probe;
    g.probe.Prepare(bounds);
    world.QueryAABB(&g, bounds);
    if (!g.TreeSettled()) tree->Query(&g, bounds);
    for (const LooseEntry& e : looseShapes) {
      if (!g.Take(*e.collider)) continue;
      if (!b2TestOverlap(e.bounds, bounds)) continue;
      if (g.probe.Hits(e.shape.get(), id)) g.Add(*e.collider);
    }
  };
  if (!composite) {
    gather(own.get(), ShapeAABB(own.get()));
    return int(out.size());
  }
  for (const auto& box : static_cast<const CompositeCollider&>(c).boxes_) {
    b2PolygonShape p;
    BoxShape(box, p);
    gather(p, ShapeAABB(p));
  }
  return int(out.size());
}

bool PhysicsWorld::Impl::CastOn(const RayHit& h, const b2RayCastInput& in, b2RayCastOutput& out) const {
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

bool PhysicsWorld::Impl::Raycast(Vec2 origin, Vec2 direction, float maxDistance, RaycastHit& result,
                                 uint32_t mask) const {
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
  tree->RayCast(&rt, in);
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

}  // namespace lf
