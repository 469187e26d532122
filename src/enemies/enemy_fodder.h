#pragma once
// The fodder enemy: a small creature that runs at the player on one of eight compass
// headings (a new decision every 0.1 s), dies from any hit and hurts the player by
// touching it. Any amount but the removal amount 9999 pays a pickup chance, a multiplier
// step and 100 points; 9999 removes it without reward.
#include "engine/component.h"
#include "core/messages.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace lf {

class Rigidbody;

class EnemyFodderController : public Component {
  LF_COMPONENT(EnemyFodderController)

 public:
  static void RegisterMessages(MessageTable<EnemyFodderController>& m) {
    m.On(msg::kTakeDamage, &EnemyFodderController::TakeDamage);
  }

  float timeOfLastDecision = 0;
  float timeBetweenDecisions = 0.1f;
  float speedMultiplier = 3;
  Vec2 targetDirection;  ///< each component -1, 0 or 1
  bool rotateBehaviour = true;
  Ref<Rigidbody> rb;

  static constexpr int kContactDamage = 10;

  /// The eight-way rule: the direction to `toPlayer`, each component of the unit vector
  /// rounded to the nearest whole number with halves to even.
  static Vec2 EightWay(Vec2 toPlayer);

  void TakeDamage(int amount);

  void OnStart() override;
  void OnUpdate() override;
  void OnCollisionEnter(const Collision& c) override;

 private:
  void PickDirection();
  void Die(bool rewarded);
};

}  // namespace lf
