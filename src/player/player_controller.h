#pragma once
// The player's vehicle: reads the two sticks every frame, turns the body to the left
// stick and drives it, turns the turret to the right stick and tells its guns to fire,
// and toggles the pause. The same class keeps health and armour (the vehicle's damage
// and death build on these fields).
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace lf {

class InputPlayer;
class SpriteRenderer;
class GunController;
class Rigidbody;
class Animator;
class ParticleSystem;
class GrinderController;
class PowerUpTimerControllerHub;
struct Template;

class PlayerController : public Component {
  LF_COMPONENT(PlayerController)

 public:
  /// Sticks at or under this length count as released (turning and firing).
  static constexpr float kStickDeadZone = 0.1f;
  /// The left stick drives the vehicle only past this length; between the two the
  /// body turns on the spot.
  static constexpr float kDriveThreshold = 0.2f;

  static PlayerController* playerInstance;
  float speedMultiplier = 5;  ///< top speed, world units per second
  int health = 100;
  int armor = 0;
  InputPlayer* player = nullptr;
  int playerID = 0;
  Vec2 leftStick;
  float leftStickAngle = 0;
  Vec2 rightStick;
  float rightStickAngle = 0;
  ObjectHandle playerBody;
  ObjectHandle playerTurret;
  Ref<SpriteRenderer> playerBodySprite;
  Ref<SpriteRenderer> playerTurretSprite;
  Ref<GunController> gunController;
  Ref<Rigidbody> rb;
  Ref<Animator> anim;
  Ref<ParticleSystem> dustParticles;
  Ref<GrinderController> grinder;
  Ref<PowerUpTimerControllerHub> powerUpController;
  const Template* deathObject = nullptr;  ///< copied where the vehicle dies
  bool isDead = false;

  /// Which input player drives the vehicle; only before its first frame.
  void SetPlayerID(int ID) { playerID = ID; }

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void ReadInput();
  void HandleInput();
};

}  // namespace lf
