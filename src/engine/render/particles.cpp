#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/random.h"
#include "engine/render/sprite.h"
#include "engine/scene.h"

namespace lf {

namespace {

/// Something a particle touches in one step.
struct ParticleContact {
  GameObject* object = nullptr;
  bool solid = false;  // blocks the particle (a trigger area only reports)
  Vec2 normal;         // surface normal where it was met, for bouncing
};
constexpr int kMaxContacts = 8;

/// The objects a particle moving from `from` to `to` touches at `to`, each once. Fills at
/// most kMaxContacts entries and returns how many.
int QueryContacts(Vec2 from, Vec2 to, float radius, uint32_t mask, ParticleContact* out) {
  const PhysicsWorld* world = PhysicsWorld::current();
  if (!world) return 0;
  static ColliderList found;  // keeps its storage: a steady frame allocates nothing
  world->OverlapCircle(to, radius, found, mask);
  int n = 0;
  for (Collider* c : found) {
    // Query-only shapes (the marked cells of a coming layer) are not there for particles.
    if (c->queryOnly) continue;
    GameObject* o = &c->bodyObject();
    int j = 0;
    while (j < n && out[j].object != o) j++;  // an object with several colliders counts once
    if (j == n) {
      if (n == kMaxContacts) continue;
      out[n++] = ParticleContact{o, false, {}};
    }
    if (c->isTrigger || out[j].solid) continue;
    // A solid shape: the surface normal where the path meets it, or from its centre if
    // the path started inside.
    out[j].solid = true;
    out[j].normal = (to - c->gameObject().position2()).Normalized();
    const Vec2 path = to - from;
    const float len = path.Length();
    RaycastHit hit;
    if (len > 1e-6f && world->Raycast(from, path, len + radius, hit, mask) && hit.collider == c)
      out[j].normal = hit.normal;
  }
  return n;
}

float Jitter(float lo, float hi) { return lo == hi ? lo : Random::Cosmetic().Range(lo, hi); }

}  // namespace

// ---- ParticleSystem -------------------------------------------------------------------

void ParticleSystem::SetSortingLayer(std::string_view name) { sortingLayer = SortingLayers::IndexOf(name); }

void ParticleSystem::OnCreate() {
  EnsureCapacity();
  if (Engine* e = Engine::current()) e->particles().Register(this);
}

void ParticleSystem::OnEnable() {
  drawing_.Register(this);
  // A pooled effect that is switched on again starts a fresh cycle.
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  // Particles are not simulated while their object is off, so they do not survive it.
  emitting_ = playing_ = false;
  count_ = 0;
  drawing_.Unregister(this);
}

void ParticleSystem::OnDestroy() {
  if (Engine* e = Engine::current()) e->particles().Unregister(this);
}

void ParticleSystem::EnsureCapacity() {
  const int want = std::max(maxParticles, 0);
  if (want == capacity_) return;
  RecycledVector<Particle> fresh(static_cast<size_t>(want));
  count_ = std::min(count_, want);
  for (int i = 0; i < count_; i++) fresh[size_t(i)] = particles_[size_t(i)];
  particles_ = std::move(fresh);
  capacity_ = want;
}

template <class F>
void ParticleSystem::ForEachChildSystem(F&& f) const {
  // Depth first through the subtree below this object (not this object itself).
  auto walk = [&](auto&& self, const GameObject& o) -> void {
    for (ObjectHandle h : o.children()) {
      GameObject* c = o.scene().Get(h);
      if (!c) continue;
      for (Component* comp : c->components())
        if (auto* ps = dynamic_cast<ParticleSystem*>(comp)) f(*ps);
      self(self, *c);
    }
  };
  walk(walk, gameObject());
}

void ParticleSystem::Play(bool withChildren) {
  if (gameObject().activeInHierarchy()) {
    EnsureCapacity();
    if (!emitting_) {
      emitting_ = true;
      cycleTime_ = 0;
      emitCarry_ = 0;
      cycleFresh_ = true;
    }
    playing_ = true;
  }
  if (withChildren) ForEachChildSystem([](ParticleSystem& p) { p.Play(false); });
}

void ParticleSystem::Stop(bool withChildren) {
  emitting_ = false;
  playing_ = false;
  if (withChildren) ForEachChildSystem([](ParticleSystem& p) { p.Stop(false); });
}

void ParticleSystem::Clear(bool withChildren) {
  count_ = 0;
  if (withChildren) ForEachChildSystem([](ParticleSystem& p) { p.Clear(false); });
}

void ParticleSystem::Emit(int count) {
  if (!gameObject().activeInHierarchy()) return;
  EnsureCapacity();
  Spawn(count);
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (emitting_ || count_ > 0) return true;
  if (!withChildren) return false;
  bool alive = false;
  ForEachChildSystem([&](ParticleSystem& p) { alive = alive || p.IsAlive(false); });
  return alive;
}

void ParticleSystem::Spawn(int count) {
  const GameObject& o = gameObject();
  const bool local = simulationSpace == SimulationSpace::Local;
  const Vec2 origin = local ? Vec2{} : o.position2();
  const Vec2 down = local ? Vec2{0, -1} : o.down();
  const Vec2 right = local ? Vec2{1, 0} : o.right();
  Random& rng = Random::Cosmetic();
  for (int n = 0; n < count && count_ < capacity_; n++) {
    Particle& p = particles_[size_t(count_++)];
    p.age = 0;
    p.lifetime = std::max(Jitter(startLifetimeMin, startLifetimeMax), 1e-4f);
    const float speed = Jitter(startSpeedMin, startSpeedMax);
    p.size = Jitter(startSizeMin, startSizeMax);
    p.rotation = Jitter(startRotationMin, startRotationMax);
    p.angularSpeed = Jitter(angularSpeedMin, angularSpeedMax);
    p.hitCount = 0;
    Vec2 offset, dir;
    switch (shape) {
      case EmitterShape::Point: {
        const float a = rng.Range(0.0f, 360.0f) * kDegToRad;
        SinCos(a, dir.y, dir.x);
        break;
      }
      case EmitterShape::Circle: {
        const float a = rng.Range(0.0f, 360.0f) * kDegToRad;
        SinCos(a, dir.y, dir.x);
        offset = dir * (radius * std::sqrt(rng.Value()));
        break;
      }
      case EmitterShape::Cone: {
        dir = down.Rotated(rng.Range(-coneAngle, coneAngle));
        if (radius > 0) offset = right * rng.Range(-radius, radius);
        break;
      }
    }
    p.position = origin + offset;
    p.velocity = dir * speed;
  }
}

void ParticleSystem::Simulate(float dt) {
  const float keep = drag > 0 ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
  for (int i = 0; i < count_;) {
    Particle& p = particles_[size_t(i)];
    p.age += dt;
    if (p.age >= p.lifetime) {
      p = particles_[size_t(--count_)];  // order does not matter; keep the array dense
      continue;
    }
    p.velocity *= keep;
    p.position += p.velocity * dt;
    p.rotation += p.angularSpeed * dt;
    i++;
  }
}

bool ParticleSystem::IsCarrier(const GameObject& o) const {
  for (const GameObject* a = &gameObject(); a; a = a->parent())
    if (a == &o) return true;
  return false;
}

void ParticleSystem::Report(GameObject& other) {
  GameObject& me = gameObject();
  if (!other.activeInHierarchy() || other.markedForRemoval()) return;
  const auto& comps = me.components();
  const size_t n = comps.size();  // components added by a handler hear only the next hit
  for (size_t k = 0; k < n && k < comps.size(); k++) {
    if (!me.activeInHierarchy() || me.markedForRemoval()) return;  // a handler switched us off
    Component* c = comps[k];
    if (c->isActiveAndEnabled() && c->started()) c->OnParticleCollision(other);
  }
}

void ParticleSystem::Collide(float dt) {
  GameObject& me = gameObject();
  const bool local = simulationSpace == SimulationSpace::Local;
  ParticleContact contacts[kMaxContacts];
  for (int i = 0; i < count_; i++) {
    if (!me.activeInHierarchy() || me.markedForRemoval()) return;
    Particle& p = particles_[size_t(i)];
    const Vec2 at = local ? me.TransformPoint(p.position) : p.position;
    const Vec2 from = local ? me.TransformPoint(p.position - p.velocity * dt) : p.position - p.velocity * dt;
    const int found = QueryContacts(from, at, collisionRadius, collisionMask, contacts);
    bool dies = false, bounced = false;
    for (int c = 0; c < found && i < count_; c++) {
      GameObject* other = contacts[c].object;
      if (!other || (!hitsOwnCarriers && IsCarrier(*other))) continue;
      const ObjectHandle h = other->handle();
      bool known = false;
      for (int k = 0; k < p.hitCount; k++) known = known || p.hits[k] == h;
      if (known) continue;
      if (p.hitCount == Particle::kMaxHits) {  // forget the oldest
        for (int k = 1; k < Particle::kMaxHits; k++) p.hits[k - 1] = p.hits[k];
        p.hitCount--;
      }
      p.hits[p.hitCount++] = h;
      if (killOnCollision) dies = true;
      else if (contacts[c].solid && !bounced) {
        bounced = true;
        Vec2 nrm = contacts[c].normal;
        if (local) nrm = nrm.Rotated(-me.rotation());
        const float into = Vec2::Dot(p.velocity, nrm);
        if (into < 0) {
          p.position -= p.velocity * dt;  // back out of the surface, then turn
          p.velocity = (p.velocity - nrm * (2 * into)) * bounce;
        }
      }
      Report(*other);
    }
    if (dies && i < count_) {
      particles_[size_t(i)] = particles_[size_t(--count_)];
      i--;
    }
  }
}

void ParticleSystem::Step(float dt) {
  if (dt <= 0) return;
  Simulate(dt);
  if (collidesWithWorld && count_ > 0) Collide(dt);
  if (emitting_) {
    // Emission over (t0, t1] of the cycle; a fresh cycle also owns its instant 0.
    const float len = std::max(duration, 1e-3f);
    float t0 = cycleTime_, t1 = cycleTime_ + dt;
    emitCarry_ += std::max(emissionRate, 0.0f) * dt;
    int owed = int(emitCarry_);
    emitCarry_ -= float(owed);
    for (int guard = 0; guard < 64; guard++) {
      const float end = std::min(t1, len);
      for (const ParticleBurst& b : bursts)
        if ((b.time > t0 || (cycleFresh_ && b.time >= t0)) && b.time <= end) owed += b.count;
      cycleFresh_ = false;
      if (t1 < len) {
        cycleTime_ = t1;
        break;
      }
      if (!looping) {
        cycleTime_ = len;
        emitting_ = false;
        break;
      }
      t0 = 0;
      t1 -= len;
      cycleFresh_ = true;
      cycleTime_ = t1;
    }
    Spawn(owed);
  }
  if (playing_ && !emitting_ && count_ == 0) playing_ = false;
}

void ParticleSystem::Collect(DrawList& out, float /*alpha*/) {
  if (!sprite || count_ == 0 || !isActiveAndEnabled()) return;
  const GameObject& o = gameObject();
  const bool local = simulationSpace == SimulationSpace::Local;
  const float objectRotation = local ? o.rotation() : 0.0f;
  const float spriteWidth = sprite->WidthUnits(frame);
  const float unit = spriteWidth > 0 ? 1.0f / spriteWidth : 1.0f;
  for (int i = 0; i < count_; i++) {
    const Particle& p = particles_[size_t(i)];
    const float life = p.age / p.lifetime;
    const float size = p.size * (1.0f + (endSizeScale - 1.0f) * life);
    DrawCommand& c = out.Add();
    c.kind = DrawCommand::Kind::Sprite;
    c.blend = additive ? Blend::Additive : Blend::Alpha;
    c.layer = int16_t(sortingLayer);
    c.order = sortingOrder;
    c.sprite = sprite;
    c.frame = frame;
    c.position = local ? o.TransformPoint(p.position) : p.position;
    c.rotation = p.rotation + objectRotation;
    c.scale = {size * unit, size * unit};
    c.color = Color::Lerp(startColor, endColor, life);
  }
}

// ---- ParticleSystems -------------------------------------------------------------------

void ParticleSystems::Register(ParticleSystem* p) {
  if (std::find(systems_.begin(), systems_.end(), p) == systems_.end()) systems_.push_back(p);
}

void ParticleSystems::Unregister(ParticleSystem* p) {
  auto it = std::find(systems_.begin(), systems_.end(), p);
  if (it == systems_.end()) return;
  if (advancing_) {
    *it = nullptr;  // compacted after the pass, so the loop's indices stay put
    holes_++;
  } else {
    systems_.erase(it);
  }
}

void ParticleSystems::Advance(float dt) {
  if (dt <= 0) return;  // paused: nothing ages, moves or emits
  advancing_ = true;
  // Emitters made by a collision handler join from the next frame.
  const size_t n = systems_.size();
  for (size_t i = 0; i < n; i++) {
    ParticleSystem* p = systems_[i];
    // An idle emitter (no particles, not emitting, not playing) has nothing to step: most
    // are pooled ones, passed by without a look at their objects.
    if (p && (p->count_ > 0 || p->emitting_ || p->playing_) && p->isActiveAndEnabled()) p->Step(dt);
  }
  advancing_ = false;
  if (holes_ > 0) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), nullptr), systems_.end());
    holes_ = 0;
  }
}

}  // namespace lf
