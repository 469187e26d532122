/*
 * Steers a small chaser in two rhythms: PickDirection chooses a heading at intervals, while the
 * velocity is renewed every frame from the last choice. A hit and a bite both end in Die, which
 * settles the reward before switching the object off.
 */
#include "enemies/enemy_fodder.h"

#include <cmath>

#include "core/enemy_record.h"
#include "core/damage.h"
#include "core/kill_reward.h"
#include "core/types.h"
#include "engine/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "player/player_controller.h"

namespace lf {

Vec2 EnemyFodderController::EightWay(Vec2 toPlayer) {
  // An offset of (3, 1) has the unit vector (0.95, 0.32) and gives (1, 0); (3, 2) has (0.83, 0.55)
  // and gives the diagonal (1, 1).
  Vec2 n = toPlayer.Normalized();
  // nearbyint under the default rounding mode rounds exact halves to even: 0.5 -> 0.
  return Vec2(float(std::nearbyint(n.x)), float(std::nearbyint(n.y)));
}

void EnemyFodderController::OnStart() { rb = gameObject().Get<Rigidbody>(); }

void EnemyFodderController::PickDirection() {
  PlayerController* player = PlayerController::current;
  if (!player) return;
  Vec2 d = player->gameObject().position2() - gameObject().position2();
  targetDirection = EightWay(d);
  float a = Atan2(targetDirection.y, targetDirection.x);
  // The creature faces along its local downward axis: heading (0, -1) is -90 degrees, which
  // becomes rotation 0.
  if (rotateBehaviour) gameObject().SetRotation(a * kRadToDeg + 90.0f);
}

void EnemyFodderController::OnUpdate() {
  if (Time::time() > timeOfLastDecision + timeBetweenDecisions) {
    timeOfLastDecision = Time::time();
    PickDirection();
  }
  // Normalized again because a diagonal such as (1, 1) is 1.41 long and would otherwise run
  // faster.
  if (Rigidbody* body = rb.Get()) body->SetVelocity(targetDirection.Normalized() * speedMultiplier);
}

void EnemyFodderController::Die(bool rewarded) {
  PayKill(EnemyRecordOf(*this).Reward(), gameObject().position(), rewarded);
  gameObject().SetActive(false);
}

void EnemyFodderController::TakeDamage(int amount) { Die(amount != kRemovalAmount); }

void EnemyFodderController::OnCollisionEnter(const Collision& c) {
  GameObject* other = c.other;
  if (!other || !(other->CompareTag(tags::kPlayer) || other->CompareTag(tags::kTower))) return;
  SendDamage(other, kContactDamage, EnemyRecordOf(*this).Source(), Receiver::Required);
  Die(false);
}

}  // namespace lf
