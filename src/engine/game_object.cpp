/*
 * Keeps an object's place in the scene tree, its cached world placement and its owned components.
 * Parent and children are stored as handles and looked up through the scene on use, so a link to
 * an object that has left reads as null. Transform setters write local values and mark the subtree
 * dirty; the next world read recomputes this object and any dirty ancestors. Activation, routines
 * and component removal are handed to the Scene, after the flags or links here have changed.
 */
#include "engine/game_object.h"

#include <cmath>
#include <cstdint>

#include "engine/bit_cast.h"

#include "engine/scene.h"

namespace lf {

GameObject::~GameObject() {
  // The raw pointers in components_ are owning. Children are held as handles, so destroying a
  // parent here does not delete them.
  for (Component* c : components_) delete c;
}

// Clearing the strings and lists keeps their storage. placementVersion_ is left running, so the
// next update still gives a new number to whoever remembers the old one, and trigRotation_ stays
// because it still matches the stored cosine and sine.
void GameObject::Recycle() {
  for (Component* c : components_) delete c;
  components_.clear();
  children_.clear();
  handle_ = {};
  name_.clear();
  tagName_.clear();
  tag_ = {};
  layer_ = 0;
  parent_ = {};
  localPosition_ = {};
  localRotation_ = 0;
  localScale_ = {1, 1};
  worldDirty_ = true;
  activeSelf_ = true;
  activeInHierarchy_ = false;
  constructing_ = false;
  batchMark_ = false;
  removing_ = false;
  survivesLoad_ = false;
  childrenStale_ = false;
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  scene_->RefreshActive(*this);
}

void GameObject::Destroy() { scene_->MarkForRemoval(*this); }

GameObject* GameObject::parent() const { return parent_.Empty() ? nullptr : scene_->Get(parent_); }

GameObject* GameObject::child(size_t i) const { return i < children_.size() ? scene_->Get(children_[i]) : nullptr; }

GameObject* GameObject::FindChild(std::string_view n) const {
  for (ObjectHandle h : children_)
    if (GameObject* c = scene_->Get(h); c && c->name_ == n) return c;
  return nullptr;
}

// Each child is tested before its own subtree, and that subtree before the next child. A match
// deep under the first child therefore wins over a second child of the same name.
GameObject* GameObject::FindInChildren(std::string_view n) const {
  for (ObjectHandle h : children_) {
    GameObject* c = scene_->Get(h);
    if (!c) continue;
    if (c->name_ == n) return c;
    if (GameObject* deeper = c->FindInChildren(n)) return deeper;
  }
  return nullptr;
}

void GameObject::SetParent(GameObject* newParent, bool keepWorld) {
  GameObject* old = parent();
  if (old == newParent) return;
  for (GameObject* p = newParent; p; p = p->parent())
    if (p == this) return;  // would make a loop
  // These must be read before the links change: afterwards the same calls would answer relative to
  // the new parent.
  Vec3 worldPos = position();
  float worldRot = rotation();
  Vec2 worldScale = lossyScale();
  if (old) std::erase(old->children_, handle_);
  parent_ = newParent ? newParent->handle_ : ObjectHandle{};
  if (newParent) scene_->AddChild(*newParent, handle_);
  InvalidateWorld();
  if (keepWorld) {
    // parent_ already names the new parent, so both setters convert the saved world values into
    // its space.
    SetPosition(worldPos);
    SetRotation(worldRot);
    Vec2 ps = newParent ? newParent->lossyScale() : Vec2{1, 1};
    // World scale 3 under a parent scale of 2 gives local scale 1.5. A zero parent scale cannot be
    // divided out, so that axis takes the world value as it is.
    localScale_ = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x, ps.y != 0 ? worldScale.y / ps.y : worldScale.y};
    Moved();
  }
  // The new ancestors may differ in their enabled state, so the subtree's effective state is
  // worked out again.
  scene_->RefreshActive(*this);
}

namespace {
// Vec2::Rotated with the cosine and sine already at hand (the same arithmetic, so the
// cached and the walked placement agree to the bit).
Vec2 Turned(Vec2 v, float c, float s) { return {v.x * c - v.y * s, v.x * s + v.y * c}; }
}  // namespace

void GameObject::InvalidateWorld() {
  worldDirty_ = true;
  for (ObjectHandle h : children_)
    if (GameObject* c = scene_->Get(h); c && !c->worldDirty_) c->InvalidateWorld();
}

void GameObject::UpdateWorld() const {
  const GameObject* p = parent();
  if (!p) {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  } else {
    // Ancestors are brought up to date first, so this object does not become clean beneath a dirty
    // parent. InvalidateWorld stops at dirty children and relies on that.
    if (p->worldDirty_) p->UpdateWorld();
    Vec2 s = p->worldScale_;
    // Scale, then turn, then shift: local (1, 0) under a parent at (10, 0) with scale 2 and
    // rotation 90 becomes (2, 0), then (0, 2), then (10, 2).
    Vec2 xy = p->worldPosition_.xy() +
              Turned(Vec2{localPosition_.x * s.x, localPosition_.y * s.y}, p->worldCos_, p->worldSin_);
    worldPosition_ = {xy.x, xy.y, p->worldPosition_.z + localPosition_.z};
    worldRotation_ = p->worldRotation_ + localRotation_;
    worldScale_ = {s.x * localScale_.x, s.y * localScale_.y};
  }
  // Most moves do not turn: the cosine and sine of the same angle are the ones at hand.
  if (BitCast<uint32_t>(worldRotation_) != BitCast<uint32_t>(trigRotation_)) {
    SinCos(worldRotation_ * kDegToRad, worldSin_, worldCos_);
    trigRotation_ = worldRotation_;
  }
  // Counts recomputations, not setter calls: several moves between two reads raise it once.
  placementVersion_++;
  worldDirty_ = false;
}

void GameObject::SetPosition(Vec3 p) {
  const GameObject* par = parent();
  if (!par) {
    localPosition_ = p;
  } else {
    Vec2 local = par->InverseTransformPoint(p.xy());
    // Depth is a plain offset, neither scaled nor turned, matching UpdateWorld.
    localPosition_ = {local.x, local.y, p.z - par->position().z};
  }
  Moved();
}

void GameObject::SetRotation(float deg) {
  const GameObject* p = parent();
  localRotation_ = p ? deg - p->rotation() : deg;
  Moved();
}

Vec2 GameObject::up() const {
  if (worldDirty_) UpdateWorld();
  return Turned(Vec2{0, 1}, worldCos_, worldSin_);
}
Vec2 GameObject::right() const {
  if (worldDirty_) UpdateWorld();
  return Turned(Vec2{1, 0}, worldCos_, worldSin_);
}

Vec2 GameObject::TransformPoint(Vec2 local) const {
  if (worldDirty_) UpdateWorld();
  Vec2 s = worldScale_;
  return worldPosition_.xy() + Turned(Vec2{local.x * s.x, local.y * s.y}, worldCos_, worldSin_);
}

// Undoes TransformPoint in reverse order: shift, turn, scale. An axis with zero scale is left
// undivided, so a point does not survive the round trip there.
Vec2 GameObject::InverseTransformPoint(Vec2 world) const {
  Vec2 s = lossyScale();
  Vec2 v = (world - position2()).Rotated(-rotation());
  return {s.x != 0 ? v.x / s.x : v.x, s.y != 0 ? v.y / s.y : v.y};
}

Component& GameObject::AddComponent(std::unique_ptr<Component> c) {
  Component* raw = c.release();
  raw->Type();  // builds the type's message table now, not at its first message in play
  // The back pointer is set before the scene hears of the component, since activation and routines
  // reach the scene through it.
  raw->object_ = this;
  components_.push_back(raw);
  scene_->RegisterComponent(*this, *raw);
  // During a build, or while the object is inactive, the component is only registered here and not
  // activated.
  if (!constructing_ && activeInHierarchy_) scene_->ActivateComponent(*raw);
  return *raw;
}

// The component stays in the list until the scene works through its queue, but Get already skips
// it. A second call, or a component of another object, does nothing, so a handle is not queued
// twice.
void GameObject::Remove(Component& c) {
  if (c.removing_ || c.object_ != this) return;
  c.removing_ = true;
  scene_->pendingComponentRemoval_.push_back(c.handle_);
}

// ---- Component ----------------------------------------------------------------------

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The flag is recorded in any case; the scene is told only when the change takes effect now.
  if (!object_ || !created_ || !object_->activeInHierarchy_) return;
  if (on) object_->scene_->ActivateComponent(*this);
  else object_->scene_->DeactivateComponent(*this);
}

// Routines are kept by the scene under this component and the name's hash. The component must
// already belong to an object.
bool Component::StartRoutine(MessageId name, Routine routine) {
  return object_->scene_->StartRoutine(*this, name.hash, std::move(routine));
}
void Component::StopRoutine(MessageId name) { object_->scene_->StopRoutine(*this, name.hash); }
void Component::StopAllRoutines() { object_->scene_->KillRoutinesOf(*this); }
bool Component::IsRoutineRunning(MessageId name) const { return object_->scene_->IsRoutineRunning(*this, name.hash); }

}  // namespace lf
