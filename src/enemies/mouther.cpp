#include "enemies/mouther.h"

#include <cmath>

#include "core/enemy_record.h"
#include "core/damage.h"
#include "core/kill_reward.h"
#include "core/messages.h"
#include "core/sound_pool.h"
#include "core/types.h"
#include "engine/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"

namespace lf {

void Mouther::OnCreate() {
  // Drawn once per object: a pooled mouther wobbles the same way in every swarm it joins.
  Random& r = Random::Game();
  moveSpeedX = r.Range(2.0f, 4.0f);
  moveSpeedY = r.Range(2.0f, 4.0f);
  randomInfluenceX = r.Range(0.0f, 5.0f);
  randomInfluenceY = r.Range(0.0f, 5.0f);
  rb = gameObject().Get<Rigidbody>();
}

Vec2 Mouther::WobbleVelocity(float t, Vec2 toParent) const {
  Vec2 n = toParent.Normalized();
  return Vec2(Sin((t + randomInfluenceX) * 2) * moveSpeedX + n.x * kPull,
              Sin((t + randomInfluenceY) * 2) * moveSpeedY + n.y * kPull);
}

void Mouther::OnUpdate() {
  GameObject* parent = gameObject().parent();
  if (!parent) return;
  directionToParent = parent->position2() - gameObject().position2();
  targetDirection = WobbleVelocity(Time::time(), directionToParent);
  if (Rigidbody* body = rb.Get()) body->SetVelocity(targetDirection);
}

void Mouther::Die(bool rewarded) {
  PayKill(EnemyRecordOf(*this).Reward(), gameObject().position(), rewarded);
  // The swarm counts its members and switches this one off. A mouther that somehow has
  // no swarm above it leaves by itself rather than linger as a ghost.
  if (GameObject* swarm = gameObject().parent()) Send(swarm, msg::kThisDied, handle(), Receiver::Required);
  else gameObject().SetActive(false);
}

void Mouther::TakeDamage(float amount) { Die(amount != float(kRemovalAmount)); }

void Mouther::OnCollisionEnter(const Collision& c) {
  GameObject* other = c.other;
  if (!other || !(other->CompareTag(tags::kPlayer) || other->CompareTag(tags::kTower))) return;
  SendDamage(other, kContactDamage, EnemyRecordOf(*this).Source(), Receiver::Required);
  if (SoundPool::current) SoundPool::current->Instantiate("MoutherBite", gameObject().position());
  Die(false);
}

}  // namespace lf
