#include "enemies/boid_flock.h"

#include <algorithm>

#include "core/enemy_record.h"
#include "core/damage.h"
#include "core/kill_reward.h"
#include "core/object_pool.h"
#include "core/types.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "player/player_controller.h"

namespace lf {

namespace {
constexpr MessageId kBoidSteering{"BoidSteering"};
}  // namespace

// ---- The controller -----------------------------------------------------------------

void BoidController::OnWarmUp() {
  const size_t n = size_t(std::max(flockSize, 0));
  boids.reserve(n);
  gameObject().scene().ReserveChildren(gameObject(), n);
}

void BoidController::Go() {
  coll = gameObject().Get<BoxCollider>();
  if (fullSize_ < 0) fullSize_ = flockSize;
  if (!released_) flockSize = 0;
  released_ = true;
  // Kept from the first release on, so a reused flock fills its list without allocating.
  if (fullSize_ > 0) boids.reserve(boids.size() + size_t(fullSize_));
  ObjectPool* pool = ObjectPool::current;
  BoxCollider* box = coll.Get();
  const Vec2 scale = gameObject().lossyScale();
  const Vec2 size = box ? Vec2(box->size.x * std::abs(scale.x), box->size.y * std::abs(scale.y)) : Vec2();
  const Vec2 extents = size * 0.5f;
  Random& r = Random::Game();
  for (int i = 0; pool && i < fullSize_; i++) {
    const float r1 = r.Value();
    const float r2 = r.Value();
    const Vec2 p(r1 * size.x - extents.x, r2 * size.y - extents.y);
    GameObject* o = pool->Instantiate(kMemberPoolName);
    BoidFlocking* member = o ? o->Get<BoidFlocking>() : nullptr;
    if (!member) break;
    o->SetParent(&gameObject(), true);
    o->SetLocalPosition(Vec3(p.x, p.y, 0));
    member->SetController(this);
    boids.push_back(member);
    flockSize++;
  }
  if (boids.empty()) {  // nothing came out of the pool: nothing would ever end this flock
    released_ = false;
    gameObject().SetActive(false);
  }
}

void BoidController::OnUpdate() {
  Vec2 c, v;
  int n = 0;
  for (const Ref<BoidFlocking>& ref : boids) {
    BoidFlocking* b = ref.Get();
    if (!b) continue;
    c += b->gameObject().localPosition().xy();
    if (Rigidbody* body = b->rb.Get()) v += body->velocity();
    n++;
  }
  // Before "Go" the list is empty: both averages are zero (and never a division by 0).
  const float count = flockSize > 0 ? float(flockSize) : 1.0f;
  flockCenter = n > 0 ? c / count : Vec2();
  flockVelocity = n > 0 ? v / count : Vec2();
}

void BoidController::RemoveBoid(BoidFlocking* target) {
  if (!target) return;
  auto it = std::find(boids.begin(), boids.end(), Ref<BoidFlocking>(target));
  if (it == boids.end()) return;  // not (or no longer) one of ours
  flockSize--;
  boids.erase(it);
  target->gameObject().SetActive(false);
  if (boids.empty()) {
    released_ = false;
    gameObject().SetActive(false);
  }
}

// ---- A member -----------------------------------------------------------------------

Vec2 BoidFlocking::ClampSpeed(Vec2 v, float lo, float hi) {
  const float s = v.Length();
  if (s > hi) return v.Normalized() * hi;
  if (s < lo) return v.Normalized() * lo;  // a zero velocity has no direction: stays zero
  return v;
}

void BoidFlocking::SetController(BoidController* theController) {
  controller = theController;
  if (!theController) return;
  minVelocity = theController->minVelocity;
  maxVelocity = theController->maxVelocity;
  randomness = theController->randomness;
  chasee = PlayerController::current ? PlayerController::current->gameObject().handle() : ObjectHandle{};
  inited = true;
}

void BoidFlocking::OnStart() {
  rb = gameObject().Get<Rigidbody>();
  StartRoutine(kBoidSteering, BoidSteering());
}

void BoidFlocking::OnEnable() {
  // Switching the object off stopped the routine; a member handed out again starts it
  // here (the first life starts it at its first run, once its body is known).
  if (started() && !IsRoutineRunning(kBoidSteering)) StartRoutine(kBoidSteering, BoidSteering());
}

void BoidFlocking::OnDisable() {
  // Back in the pool it belongs to no flock: the next one to take it sets it up again.
  inited = false;
  controller = nullptr;
}

Vec2 BoidFlocking::Calc() const {
  Random& r = Random::Game();
  const float r1 = r.Value();
  const float r2 = r.Value();
  const Vec2 rnd = Vec2(2 * r1 - 1, 2 * r2 - 1).Normalized();
  const BoidController* c = controller.Get();
  const Vec2 local = gameObject().localPosition().xy();
  const Vec2 velocity = rb ? rb->velocity() : Vec2();
  const Vec2 cohesion = (c ? c->flockCenter : local) - local;
  const Vec2 alignment = (c ? c->flockVelocity : velocity) - velocity;
  const GameObject* target = chasee.Get();
  const Vec2 pursuit = target ? target->position2() - gameObject().position2() : Vec2();
  return (cohesion + alignment) + pursuit * 2 + rnd * randomness;
}

Routine BoidFlocking::BoidSteering() {
  for (;;) {
    Rigidbody* body = rb.Get();
    if (inited && body) {
      const float r = Random::Game().Range(1.0f, 5.0f);
      Vec2 w = body->velocity() / r;
      w += Calc() * Time::deltaTime();
      body->SetVelocity(ClampSpeed(w, minVelocity, maxVelocity));
    }
    co_await WaitSeconds(Random::Game().Range(0.1f, 0.2f));
  }
}

void BoidFlocking::Leave(bool rewarded) {
  PayKill(EnemyRecordOf(*this).Reward(), gameObject().position(), rewarded);
  if (BoidController* c = controller.Get()) c->RemoveBoid(this);
  else gameObject().SetActive(false);  // a member without a flock leaves by itself
}

void BoidFlocking::TakeDamage(float) { Leave(true); }

void BoidFlocking::OnCollisionEnter(const Collision& c) {
  GameObject* other = c.other;
  if (!other || !(other->CompareTag(tags::kPlayer) || other->CompareTag(tags::kTower))) return;
  SendDamage(other, kContactDamage, EnemyRecordOf(*this).Source(), Receiver::Required);
  Leave(false);
}

void FaceVelocity::OnStart() { rb = gameObject().Get<Rigidbody>(); }

void FaceVelocity::OnUpdate() {
  Rigidbody* body = rb.Get();
  if (!body) return;
  const Vec2 v = body->velocity();
  if (v.SqrLength() > 1e-6f) gameObject().SetRotation(HeadingOf(v));
}

}  // namespace lf
