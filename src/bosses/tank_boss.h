#pragma once
// The tank boss. It drives slowly but without pause at the player, turning gradually,
// and crushes whatever enters its contact area with the removal amount 9999 (the player
// dies on contact, walls and enemies in its way are wiped out). Its arm starts a volley
// of three every 2 s. Only ordinary damage hurts it; once its health is gone it drives
// on while a hundred small explosions, 400 points each, burst on a circle around it,
// then it leaves in a final blast and drops a certain pickup.
//
// The tank's root carries a body, a solid hull, the crushing trigger and the hull's
// sprite; below it "Pivot" holds "Body", "Head", "Arm" and "DragonPivot", and
// "DragonPivot" holds "Dargon", each with a sprite that flashes with the hull. The arm
// carries `BossArmController` and an animator whose shooting clip, started by
// "IsShooting", calls `FireBullet()` at the shot and `DoneShooting()` at its end.
#include "engine/component.h"
#include "core/messages.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace lf {

class Rigidbody;
class SpriteRenderer;
class Animator;
class Collider;
struct Template;

class TankBossController : public Component {
  LF_COMPONENT(TankBossController)

 public:
  static void RegisterMessages(MessageTable<TankBossController>& m) {
    m.On(msg::kTakeDamage, &TankBossController::TakeDamage);
  }

  Vec2 targetDirection;  ///< last vector from the tank to the player
  int health = 100;
  float speed = 1;  ///< units per second
  Ref<Rigidbody> rb;
  Ref<SpriteRenderer> sr;        ///< the hull, on the root
  Ref<SpriteRenderer> bodysr;    ///< "Pivot"/"Body"
  Ref<SpriteRenderer> headsr;    ///< "Pivot"/"Head"
  Ref<SpriteRenderer> armsr;     ///< "Pivot"/"Arm"
  Ref<SpriteRenderer> dragonsr;  ///< "Pivot"/"DragonPivot"/"Dargon"
  bool isDead = false;

  static constexpr int kExplosions = 100;
  static constexpr int kExplosionPoints = 400;
  static constexpr float kExplosionInterval = 0.05f;  ///< seconds, strictly more between two
  static constexpr float kExplosionRadius = 3;        ///< world units around the tank
  static constexpr int kFinaleBlasts = 50;

  void TakeDamage(int amount);

  void OnStart() override;
  void OnUpdate() override;
  /// Crushing: a solid body entering the tank's area gets 9999. (A trigger reported here
  /// is an area the hull drove into, a pit's or a pickup's, not something entering.)
  void OnTriggerEnter(Collider& other) override;

 private:
  Routine ExplosionEffects();
};

class BossArmController : public Component {
  LF_COMPONENT(BossArmController)

 public:
  static void RegisterMessages(MessageTable<BossArmController>& m) {
    m.On(msg::kFireBullet, &BossArmController::FireBullet);
    m.On(msg::kDoneShooting, &BossArmController::DoneShooting);
  }

  ObjectHandle firePoint1, firePoint2, firePoint3;  ///< the arm's children "FirePoint1".."3"
  /// The projectile; taken from the object pool by this template's name, so the scene's
  /// pool must hold it (it answers "EnableBullet").
  const Template* bullet = nullptr;
  Ref<Animator> anim;

  static constexpr float kTimeBetweenVolleys = 2;

  /// Fires one projectile from each fire point (called by the shooting clip).
  void FireBullet();
  /// Ends the shooting animation (called by the shooting clip at its end).
  void DoneShooting();

  void OnStart() override;

 private:
  Routine Shoot();
};

}  // namespace lf
