#pragma once
// The player's flying projectiles. Each flies along its own local downward axis, starts
// its flight when it first runs and on every "EnableBullet" (the gun has placed and
// turned it), and ends by disabling its own object, which returns it to the pool.
// The player's vehicle ("Player") and the splitters ("Tower") never take their damage.
#include <vector>

#include "engine/component.h"
#include "core/messages.h"
#include "engine/handle.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/recycling_allocator.h"

namespace lf {

/// A plain bullet: hits the first thing it touches for 1 damage and vanishes; with
/// `useLifeTime` it also burns out by itself.
class BulletController : public Component {
  LF_COMPONENT(BulletController)

 public:
  static void RegisterMessages(MessageTable<BulletController>& m) {
    m.On(msg::kEnableBullet, &BulletController::EnableBullet);
  }

  float moveSpeed = 18;
  bool useLifeTime = false;
  float lifeTime = 1;
  float currentLifeTime = 0;
  Ref<Rigidbody> rb;  ///< solid: it reports contacts

  void EnableBullet();

  void OnStart() override;
  void OnUpdate() override;
  void OnCollisionEnter(const Collision& c) override;
};

/// A piercing shot: passes through what it meets, damaging each object once per flight,
/// and stops at a wall or a splitter.
class PenetratorBullet : public Component {
  LF_COMPONENT(PenetratorBullet)

 public:
  static void RegisterMessages(MessageTable<PenetratorBullet>& m) {
    m.On(msg::kEnableBullet, &PenetratorBullet::EnableBullet);
  }

  int damage = 1;
  float moveSpeed = 26;
  Ref<Rigidbody> rb;  ///< its collider is a trigger area
  RecycledVector<ObjectHandle> objectsDamaged;

  void EnableBullet();

  void OnWarmUp() override { OnCreate(); }
  void OnCreate() override;
  void OnStart() override;
  void OnTriggerEnter(Collider& other) override;
};

/// Explodes on contact with anything but a splitter and damages every collider within
/// `explosionRadius`.
class Rocket : public Component {
  LF_COMPONENT(Rocket)

 public:
  static void RegisterMessages(MessageTable<Rocket>& m) { m.On(msg::kEnableBullet, &Rocket::EnableBullet); }

  int damage = 3;
  float moveSpeed = 11;
  Ref<Rigidbody> rb;  ///< solid
  float explosionRadius = 5;

  void EnableBullet();

  void OnStart() override;
  void OnCollisionEnter(const Collision& c) override;
};

/// Sets `rb`'s velocity to `object`'s downward axis times `speed`.
void LaunchAlongFacing(GameObject& object, Rigidbody* rb, float speed);
/// Whether the player's projectiles spare this object ("Player" and "Tower").
bool SparedByPlayerShots(const GameObject& o);

}  // namespace lf
