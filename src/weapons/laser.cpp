/*
 * Casts the player's beam and spreads shots and beams through splitters. A laser shot does its
 * work when it is enabled: one ray, the drawn line, the damage and a note to a splitter it
 * reached. A splitter queues the shooters that lit it and turns the queue into beams in its
 * update, where it may enter itself in the queues of further splitters. Flying shots take another
 * way, through the trigger into Split, which trades one pooled shot for three copies.
 */
#include "weapons/laser.h"

#include "core/messages.h"
#include "core/object_pool.h"
#include "core/sound_pool.h"
#include "core/types.h"
#include "engine/game_object.h"
#include "engine/physics/physics_world.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "weapons/projectiles.h"

namespace lf {

namespace {
const Tag kTowerTag(tags::kTower);
const Tag kPlayerTag(tags::kPlayer);
const Tag kPlayerBulletTag(tags::kPlayerBullet);

uint32_t PassedOver() {
  return PhysicsLayers::Mask({layers::kPickup, layers::kHazard, layers::kEffect, layers::kPlayerArea,
                              layers::kPlayerShot, layers::kEnemyShot});
}

GameObject* PoolTake(const char* name) {
  return ObjectPool::current ? ObjectPool::current->Instantiate(name) : nullptr;
}
}  // namespace

uint32_t LaserRayMask() { return kDefaultQueryMask & ~PassedOver() & ~PhysicsLayers::Mask({layers::kPlayer}); }

uint32_t SplitterRayMask() { return kDefaultQueryMask & ~PassedOver(); }

BeamHit CastBeam(Vec2 origin, Vec2 direction, uint32_t mask) {
  BeamHit b;
  RaycastHit hit;
  PhysicsWorld* world = PhysicsWorld::current();
  if (world && world->Raycast(origin, direction, kBeamRange, hit, mask) && hit.object) {
    b.hit = true;
    b.point = hit.point;
    b.object = hit.object->handle();
  } else {
    // Normalized so that the length of the given direction does not matter: from the origin along
    // (0, -2) the beam ends at (0, -60).
    b.point = origin + direction.Normalized() * kBeamMissLength;
  }
  return b;
}

// ---- LaserShot --------------------------------------------------------------------------

void LaserShot::EnableBullet() {
  // Queued before anything else, so the early return for a miss still leads to DisableMe and the
  // beam does not stay lit.
  Invoke(msg::kDisableMe, Time::deltaTime());
  GameObject& self = gameObject();
  Vec2 from = self.position2();
  BeamHit b = CastBeam(from, self.down(), LaserRayMask());
  if (LineRenderer* l = line.Get()) {
    l->SetPosition(0, from);
    l->SetPosition(1, b.point);
  }
  GameObject* target = b.object.Get();
  if (!b.hit || !target) return;  // out into nothing: a beam, no harm
  if (GameObject* glow = PoolTake("LaserHit")) {
    glow->SetPosition(b.point);
    glow->SetRotation(self.rotation());
  }
  Send(target, msg::kTakeDamage, 1);
  // The player's laser lights the splitter it reaches: the first link of a beam chain.
  if (target->CompareTag(kTowerTag))
    if (SplitShots* s = target->Get<SplitShots>()) s->HitByLaser(self.handle());
}

void LaserShot::DisableMe() { gameObject().SetActive(false); }

// ---- SplitShots -------------------------------------------------------------------------

void SplitShots::OnCreate() {
  ShootersHitThisFrame.reserve(8);
  copies_.reserve(12);
}

void SplitShots::HitByLaser(ObjectHandle shooter) {
  // One shooter counts once until the queue is emptied: two beams of the same splitter may both
  // arrive here, and each entry costs three more beams.
  for (ObjectHandle h : ShootersHitThisFrame)
    if (h == shooter) return;
  ShootersHitThisFrame.push_back(shooter);
}

void SplitShots::OnTriggerEnter(Collider& other) { Split(other.bodyObject()); }

void SplitShots::Split(GameObject& shot) {
  if (!shot.CompareTag(kPlayerBulletTag) || !shot.activeInHierarchy()) return;
  if (copiesFrame_ != Time::frameCount()) {
    copiesFrame_ = Time::frameCount();
    copies_.clear();
  }
  for (ObjectHandle h : copies_)
    if (h == shot.handle()) return;
  Vec3 centre = gameObject().position();
  if (SoundPool* sounds = SoundPool::current) sounds->Instantiate("Biforcate", centre);

  Rigidbody* body = shot.Get<Rigidbody>();
  // The velocity gives the real course; without a body the facing stands in for it, as shots are
  // launched along their down axis.
  float heading = HeadingOf(body ? body->velocity() : shot.down());
  // The entering shot is off before its copies are taken: a shot that had just freed
  // itself could otherwise come back as its own first copy and be switched off again.
  shot.SetActive(false);

  const float headings[3] = {heading + 45, heading - 45, heading};
  ObjectPool* pool = ObjectPool::current;
  for (float h : headings) {
    GameObject* copy = pool ? pool->Instantiate(shot.name()) : nullptr;
    if (!copy) continue;
    copy->SetRotation(0);
    copy->SetRotation(h);
    // Shots fly along down, so subtracting up moves the copy's start from the centre onto its own
    // course. Its z stays as the pool gave it.
    copy->SetPosition(Vec3(centre.xy() - copy->up(), copy->position().z));
    copies_.push_back(copy->handle());
    Send(copy, msg::kEnableBullet, {}, Receiver::Required);
  }
  if (GameObject* fx = PoolTake("Biforcation")) fx->SetPosition(centre);
}

void SplitShots::OnUpdate() {
  if (ShootersHitThisFrame.empty()) return;
  GameObject& self = gameObject();
  Vec2 centre = self.position2();
  const uint32_t mask = SplitterRayMask();
  // Decided once and stored only after the loop, so the beams of each queued shooter hurt in the
  // same pass. At 0.05 s there are at most about 20 passes a second, whatever the frame rate.
  const bool damagePass = Time::time() > timeOfLastDamage + timeBetweenDamage;
  // The turns are taken from the direction back to the shooter: 180 goes straight on, and 135
  // either way is 45 degrees off that course.
  static constexpr float kTurns[3] = {-135, 135, 180};

  // Index loop: a beam may come back to a splitter that lights this one in the same
  // frame, but never to this splitter's own list (its rays start inside it).
  for (size_t i = 0; i < ShootersHitThisFrame.size(); i++) {
    GameObject* shooter = ShootersHitThisFrame[i].Get();
    if (!shooter) continue;
    LineRenderer* beams[3] = {};
    for (LineRenderer*& b : beams)
      if (GameObject* o = PoolTake("LaserObject")) b = o->Get<LineRenderer>();

    Vec2 d = (shooter->position2() - centre).Normalized();
    BeamHit hits[3];
    for (int k = 0; k < 3; k++) {
      hits[k] = CastBeam(centre, d.Rotated(kTurns[k]), mask);
      if (beams[k]) {
        beams[k]->SetPosition(0, centre);
        beams[k]->SetPosition(1, hits[k].point);
      }
    }
    for (const BeamHit& h : hits)
      if (h.hit)
        if (GameObject* glow = PoolTake("LaserHit")) glow->SetPosition(h.point);
    // Passed on in each frame, unlike the damage; otherwise the splitters further along would go
    // dark between damage passes.
    for (const BeamHit& h : hits) {
      GameObject* o = h.object.Get();
      if (o && o != &self && o->CompareTag(kTowerTag))
        if (SplitShots* next = o->Get<SplitShots>()) next->HitByLaser(self.handle());
    }
    if (damagePass)
      for (const BeamHit& h : hits) {
        GameObject* o = h.object.Get();
        if (o && !o->CompareTag(kTowerTag) && !o->CompareTag(kPlayerTag)) Send(o, msg::kTakeDamage, 1);
      }
  }
  // Emptied so that a splitter shines on only if a beam reports to it again.
  ShootersHitThisFrame.clear();
  if (damagePass) timeOfLastDamage = Time::time();
}

}  // namespace lf
