#pragma once
// The shotgunner: walks at the player on the eight-way heading at 2 units a second and,
// every 5 s, stands, cocks and fires a cone of five enemy bullets. Its animator paces
// the shot: "cock" plays the cocking clip, which calls Cock() when the gun is cocked;
// that sets "shoot", whose clip calls Shoot() at the bang. Six hits kill it (each one
// flashes it red) for two pickup chances, a multiplier step and 1000 points; the removal
// amount 9999 takes it without reward. It comes from the pool and goes back there.
#include <cstdint>

#include "engine/component.h"
#include "core/messages.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace lf {

class Animator;
class Rigidbody;
class SpriteRenderer;

class DoomGuyController : public Component {
  LF_COMPONENT(DoomGuyController)

 public:
  static void RegisterMessages(MessageTable<DoomGuyController>& m) {
    m.On(msg::kGo, &DoomGuyController::Go);
    m.On(msg::kCock, &DoomGuyController::Cock);
    m.On(msg::kShoot, &DoomGuyController::Shoot);
    m.On(msg::kTakeDamage, &DoomGuyController::TakeDamage);
  }

  Ref<Animator> anim;
  Ref<Rigidbody> rb;
  ObjectHandle firePoint;    ///< the child "FirePoint"
  Ref<SpriteRenderer> sr;    ///< the sprite that flashes
  ObjectHandle muzzleFlash;  ///< the child "MuzzleFlash"
  float timeBetweenShots = 5;
  float timeOfLastShot = 0;  ///< start of the current shot cycle (in the future after "Go")
  float timeOfLastDecision = 0;
  float timeBetweenDecisions = 0.1f;
  float speedMultiplier = 2;
  Vec2 targetDirection;  ///< each component -1, 0 or 1
  int32_t health = 0;
  int32_t startHealth = 6;
  int32_t shotsToFire = 5;
  float shotSpread = 20;  ///< degrees either side of its facing
  bool shooting = false;  ///< from the start of a cycle until the shot: it stands

  static constexpr int kContactDamage = 10;

  /// A new life from a spawner: the first cycle 5 to 10 s from now, full health, white.
  void Go();
  /// The cocking clip's call: the gun is cocked, play the shot.
  void Cock();
  /// The firing clip's call: five bullets from the fire point, spread about its facing.
  void Shoot();
  void TakeDamage(int amount);

  void OnStart() override;
  void OnUpdate() override;
  void OnCollisionEnter(const Collision& c) override;

 private:
  void PickDirection();
};

}  // namespace lf
