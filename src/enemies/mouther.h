#pragma once
// A mouther: a small biting creature of a swarm. It wobbles around its swarm's centre on
// two sine curves of its own (amplitudes and phases drawn once, when the object is first
// made, and kept through every life the pool gives it) while a constant 2 units per
// second pull it back towards the centre. Any hit kills it (10 points and a multiplier
// step; the removal amount 9999 pays nothing); biting the vehicle or a splitter costs
// that 10 and ends the mouther without reward. Either way it tells its swarm "ThisDied",
// and the swarm switches it off.
#include "engine/component.h"
#include "core/messages.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace lf {

class Rigidbody;

class Mouther : public Component {
  LF_COMPONENT(Mouther)

 public:
  static void RegisterMessages(MessageTable<Mouther>& m) { m.On(msg::kTakeDamage, &Mouther::TakeDamage); }

  float moveSpeedX = 0;        ///< amplitude of the sideways wobble, drawn from 2..4
  float moveSpeedY = 0;        ///< amplitude of the up-down wobble, drawn from 2..4
  float randomInfluenceX = 0;  ///< phase of the x wobble in seconds, drawn from 0..5
  float randomInfluenceY = 0;  ///< phase of the y wobble in seconds, drawn from 0..5
  Vec2 targetDirection;        ///< the velocity set last frame
  Vec2 directionToParent;      ///< from the mouther to its swarm's centre
  Ref<Rigidbody> rb;

  static constexpr int kContactDamage = 10;
  static constexpr float kPull = 2;  ///< units per second towards the centre

  /// The wobble velocity at game time `t` for a mouther `toParent` away from its centre.
  Vec2 WobbleVelocity(float t, Vec2 toParent) const;

  /// Declared with a float: the integer amounts every sender sends arrive as that value.
  void TakeDamage(float amount);

  void OnCreate() override;
  void OnUpdate() override;
  void OnCollisionEnter(const Collision& c) override;

 private:
  void Die(bool rewarded);
};

}  // namespace lf
