#pragma once
// Gnasty: a tough creature that crawls straight at the player, follows the player with
// its eyes and every `timeBetweenSpawns` seconds throws up a swarm of gnats from its mouth
// (a pooled "Swarm", started with "Go"). Whatever enters its contact area receives the
// removal amount 9999; the removal amount itself cannot remove Gnasty. It has `health`
// hit points, flashes its head red on each hit, and dies in a burst of blood: 20 bursts
// 0.1 s apart, each a multiplier step, 400 points and two splats, then ten more splats,
// one certain pickup, and it leaves the scene for good.
//
// The vomiting is paced by animation: "Trigger" on the head's and the eyes' animators
// plays it, and the head's clip calls SpawnGnats() when the gnats come out and
// DoneVomiting() at its end. The animators' events reach the object they sit on, so the
// head's animator sits on Gnasty's own object and drives the head below it.
#include "engine/component.h"
#include "core/messages.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace lf {

class Rigidbody;
class Animator;
class SpriteRenderer;
class Collider;

class GnastyController : public Component {
  LF_COMPONENT(GnastyController)

 public:
  static void RegisterMessages(MessageTable<GnastyController>& m) {
    m.On(msg::kTakeDamage, &GnastyController::TakeDamage);
    m.On(msg::kSpawnGnats, &GnastyController::SpawnGnats);
    m.On(msg::kDoneVomiting, &GnastyController::DoneVomiting);
  }

  float timeBetweenSpawns = 10;
  ObjectHandle spawnPoint;  ///< where swarms appear (its mouth)
  Ref<Rigidbody> rb;
  Ref<Animator> headAnimator;
  Ref<Animator> eyesAnimator;
  Ref<SpriteRenderer> headSR;  ///< flashes on hits
  float moveSpeed = 3;
  int health = 100;
  Vec2 directionToPlayer;  ///< unit vector towards the player, refreshed every frame
  ObjectHandle lastSpawn;  ///< the swarm released last
  float timeOfLastSpawn = 0;
  bool isDead = false;

  static constexpr int kBursts = 20;
  static constexpr float kTimeBetweenBursts = 0.1f;
  static constexpr int kBurstPoints = 400;
  static constexpr int kFinalSplats = 10;

  /// Called by the vomiting clip: the gnats come out of the mouth.
  void SpawnGnats();
  /// Called by the vomiting clip at its end.
  void DoneVomiting();
  /// Ignores the removal amount and every hit after the killing one.
  void TakeDamage(int amount);

  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  void LookAtPlayer();
  void StartVomiting();
  void Splat(Vec2 offset);
  Routine ExplosionEffects();
};

/// Turns Gnasty's head (and the eyes and mouth it carries) towards the player, as far
/// as its neck allows: at most `maxAngle` degrees either side of straight ahead, at
/// `turnRate` degrees per second. A player right behind it leaves the head where it is.
class TurnHeadTowardsPlayer : public Component {
  LF_COMPONENT(TurnHeadTowardsPlayer)

 public:
  float maxAngle = 30;   ///< degrees either side of the body's front
  float turnRate = 120;  ///< degrees per second

  /// Where the head turns to, in degrees from straight ahead, for a player `bearing`
  /// degrees from straight ahead (-180..180) and a head now at `current`.
  static float Target(float bearing, float current, float maxAngle);

  void OnUpdate() override;
};

}  // namespace lf
