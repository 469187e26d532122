#pragma once
// The player's vehicle: reads the two sticks every frame, turns the body to the left
// stick and drives it, turns the turret to the right stick and tells its guns to fire,
// and toggles the pause. It keeps health and armour, takes hits (armour first), beeps
// when low, flashes red when hurt, dies at 0 health, and applies collected power-ups.
#include <string_view>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"
#include "core/types.h"

namespace lf {

class InputPlayer;
class SpriteRenderer;
class GunController;
class Rigidbody;
class Animator;
class ParticleSystem;
class GrinderController;
class PowerUpTimerControllerHub;
class Pickup;
struct Template;

class PlayerController : public Component {
  LF_COMPONENT(PlayerController)

 public:
  /// Sticks at or under this length count as released (turning and firing).
  static constexpr float kStickDeadZone = 0.1f;
  /// The left stick drives the vehicle only past this length; between the two the
  /// body turns on the spot.
  static constexpr float kDriveThreshold = 0.2f;

  static PlayerController* current;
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
  /// The kind that dealt the last hit taken ("Pit", "DoomGuyController", ...; empty before
  /// the first hit or for a hit sent without a source). After death: what ended the run.
  std::string_view lastDamageSource;

  /// Which input player drives the vehicle; only before its first frame.
  void SetPlayerID(int ID) { playerID = ID; }

  static void RegisterMessages(MessageTable<PlayerController>& m);
  /// A hit: armour takes it first, health what armour cannot. 9999 always kills; any
  /// other amount is ignored while the grinder runs.
  void TakeDamage(int amount);
  /// Points from a pickup, each capped at 100.
  void AddHealth(int amount);
  void AddArmor(int amount);
  /// Applies a collected pickup (armour, health, or a timed power-up with its bar).
  void EnablePowerUp(Pickup* pickup);
  /// Switches a timed power-up off when its bar runs out.
  void DisablePowerUp(int type);

  /// Below this many points of health and armour together, the warning beeps.
  static constexpr int kLowHealth = 50;
  static constexpr float kTimeBetweenBeeps = 1.5f;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void ReadInput();
  void HandleInput();
  void Die();
  void Vibrate(int motor, float level, float seconds);
  void PlaySound(std::string_view name);
  void RefreshHud();
  Routine LowHealthWatcher();
};

}  // namespace lf
