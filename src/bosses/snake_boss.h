#pragma once
// The snake boss. Its head (`SnakeBossController`) weaves towards the player along a sine
// course and cannot be hurt; a chain of segments (`SnakeBossPiece`) trails behind it,
// each following the one ahead, each carrying two flame throwers (its first two
// children, answering "StartFiring" and "StopFiring"). A segment is safe and silent until
// it first moves; the player must wreck every segment. When the last one is wrecked the
// head's "Die" sparkles the whole chain, bursts the segments from the tail forwards
// every 0.5 s (1000 points and a pickup chance each) and finally bursts the head itself
// (10000 points and a certain pickup).
//
// The segments are made by the head at its first run as objects of their own, outside
// the layer that holds the head. A segment whose head has left the scene (its boss layer
// was taken apart while the snake lived) removes itself at once with its burst and
// without reward, so no chain goes on flying and burning by itself.
#include <array>
#include <cstddef>

#include "engine/component.h"
#include "core/messages.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace lf {

class Rigidbody;
class SpriteRenderer;
class AudioSource;
struct Sprite;
struct Template;
class SnakeBossPiece;

/// The snake's segments in chain order; a fixed store, so a snake costs no allocation.
class SnakePieceList {
 public:
  static constexpr int kCapacity = 64;
  void Add(SnakeBossPiece* piece);
  int size() const { return count_; }
  bool empty() const { return count_ == 0; }
  /// Segment i, or null once it has left the scene.
  SnakeBossPiece* operator[](int i) const;
  void Clear() { count_ = 0; }

 private:
  std::array<Ref<SnakeBossPiece>, kCapacity> pieces_{};
  int count_ = 0;
};

class SnakeBossController : public Component {
  LF_COMPONENT(SnakeBossController)

 public:
  /// Segments to make; afterwards counts the living ones down (at most kCapacity).
  int numberOfSegments = 10;
  int numberOfSegmentsAtStart = 0;
  SnakePieceList snakePieces;              ///< from the one behind the head (0) to the tail
  const Template* snakeSegment = nullptr;  ///< carries a SnakeBossPiece
  Ref<Rigidbody> rb;
  Vec2 targetDirection;       ///< last vector from the head to the player
  float speedMultiplier = 2;  ///< units per second, head and segments
  float turnSpeed = 0.1f;     ///< fraction of the turn per frame
  float maxAngle = 10;        ///< degrees either side of the player's bearing
  float waveTime = 1;         ///< seconds: half the weave's period
  float randomOffset = 0;     ///< seconds: the weave's phase, drawn at the first run

  static constexpr int kHeadPoints = 10000;
  static constexpr float kBurstInterval = 0.5f;

  /// A segment was wrecked: counts it down and, at the last, starts "Die".
  void KillSegment();

  /// The chain is built when the head starts: its segments' memory is made ready with the head's.
  void OnWarmUp() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void BuildChain();
  Routine Die();
};

class SnakeBossPiece : public Component {
  LF_COMPONENT(SnakeBossPiece)

 public:
  static void RegisterMessages(MessageTable<SnakeBossPiece>& m) { m.On(msg::kTakeDamage, &SnakeBossPiece::TakeDamage); }

  int health = 21;
  ObjectHandle target;  ///< what it follows: the head, or the segment ahead
  Ref<Rigidbody> rb;
  Ref<SpriteRenderer> sr;
  Ref<SnakeBossController> head;
  Vec2 targetDirection;
  float speedMultiplier = 0;
  bool isDead = false;
  bool hasMoved = false;
  const Sprite* tailSprite = nullptr;
  const Sprite* destroyedSprite = nullptr;
  const Sprite* destroyedTailSprite = nullptr;
  bool isTail = false;

  static constexpr int kPoints = 1000;
  /// Farther than this from its target, a segment moves (and, the first time, wakes up).
  static constexpr float kFollowDistance = 1.0f;

  /// Links the segment into a chain: what it follows, its speed and its head.
  void SetSegment(ObjectHandle moveTarget, float speed, SnakeBossController* snakeHead);
  void SetAsTailPiece();
  void TakeDamage(int amount);
  /// Starts the sparkle of small hits around the segment ("ExplosionEffects").
  void StartExplosionEffects();
  /// The segment's burst and reward; it leaves the scene at the end of the frame.
  void Explode();

  void OnStart() override;
  void OnUpdate() override;

 private:
  Routine ExplosionEffects();
  void Burst();
  /// The head left the scene without "Die": go too, with the burst, paying nothing.
  void RemoveOrphan();
  Ref<AudioSource> audio_;
};

}  // namespace lf
