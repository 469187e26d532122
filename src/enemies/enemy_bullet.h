#pragma once
// The enemies' pooled projectiles. Both fly along their own local downward axis from the
// moment they first run and from every "EnableBullet" (the shooter has placed and turned
// them), and end their flight on their first contact by disabling their own object,
// which returns them to the pool. Which bodies they can touch at all is the physics
// layers' business: enemy shots pass enemies and each other, so a turret never shoots
// itself or its neighbours.
#include <cstdint>

#include "engine/component.h"
#include "core/messages.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace lf {

class Rigidbody;
class SpriteRenderer;

/// The turrets' and the shotgunner's bullet: no lifetime, hurts whatever it touches.
class EnemyBullet : public Component {
  LF_COMPONENT(EnemyBullet)

 public:
  static void RegisterMessages(MessageTable<EnemyBullet>& m) { m.On(msg::kEnableBullet, &EnemyBullet::EnableBullet); }

  float moveSpeed = 9;  ///< world units per second
  int32_t damage = 15;  ///< sent with "TakeDamage" to what it touches
  Ref<Rigidbody> rb;

  /// Starts a flight along the current facing.
  void EnableBullet();

  void OnStart() override;
  void OnCollisionEnter(const Collision& c) override;
};

/// A short-lived fireball: keeps its speed and course every frame, stays white until its
/// last second of life and fades to a dim grey through it (a smoothstep), then goes out.
/// It burns everything but the player's vehicle and the splitters for 1.
class FireballBullet : public Component {
  LF_COMPONENT(FireballBullet)

 public:
  static void RegisterMessages(MessageTable<FireballBullet>& m) {
    m.On(msg::kEnableBullet, &FireballBullet::EnableBullet);
  }

  float moveSpeed = 7;        ///< world units per second
  float lifeTime = 2;         ///< seconds of one flight
  float currentLifeTime = 0;  ///< seconds left in this flight
  float startTime = 0;        ///< game time of the last launch
  Ref<Rigidbody> rb;
  Ref<SpriteRenderer> sr;

  static constexpr Color kDimColor{0.3f, 0.3f, 0.3f, 0.3f};
  /// The sprite's colour with `lifeLeft` seconds to go: white above one second, then
  /// the blend towards kDimColor at 1 - smoothstep(lifeLeft).
  static Color FadeColor(float lifeLeft);

  /// Starts a flight: white again, full life, along the current facing.
  void EnableBullet();

  void OnStart() override;
  void OnUpdate() override;
  void OnCollisionEnter(const Collision& c) override;

 private:
  void Launch();
  void Fly();
};

}  // namespace lf
