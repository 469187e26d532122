/*
 * Builds a chain of separate objects behind a head and moves them all by velocity: the head steers
 * each frame, and each segment aims at the object its handle names. Damage travels the other way:
 * a wrecked segment calls KillSegment on the head, and the last one starts the Die routine, which
 * walks snakePieces from back to front. SetSegment must have linked a segment before its first
 * OnUpdate, since a segment without a head removes itself. numberOfSegments counts down during the
 * fight, while numberOfSegmentsAtStart keeps the length for that final walk.
 */
#include "bosses/snake_boss.h"

#include <algorithm>
#include <cmath>

#include "bosses/turn.h"
#include "core/enemy_record.h"
#include "core/camera_shake.h"
#include "core/damage.h"
#include "core/kill_reward.h"
#include "core/messages.h"
#include "core/object_pool.h"
#include "core/sound_pool.h"
#include "effects/flash_for_damage.h"
#include "engine/audio/audio_source.h"
#include "engine/game_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/random.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "pickups/pickup_dropper.h"
#include "player/player_controller.h"

namespace lf {

namespace {

const MessageId kDie{"Die"};
const MessageId kExplosionEffects{"ExplosionEffects"};

void PlaySound(const char* name, Vec3 at) {
  if (SoundPool* sounds = SoundPool::current) sounds->Instantiate(name, at);
}

// Effects land around a spot by the cosmetic stream: where a spark shows never changes
// what happens in the game.
GameObject* PoolEffectAt(const char* name, Vec3 at, float spread) {
  ObjectPool* pool = ObjectPool::current;
  if (!pool) return nullptr;
  GameObject* fx = pool->Instantiate(name);
  if (fx) {
    Random& r = Random::Cosmetic();
    // Two declarators fix the order of the draws, x before y; as arguments of one call their order
    // would be unspecified.
    const float rx = r.Range(-spread, spread), ry = r.Range(-spread, spread);
    fx->SetPosition(at + Vec3(rx, ry, 0));
  }
  return fx;
}

// Both flame throwers of a segment, first child then second; they must answer.
void SendToFlames(GameObject& segment, MessageId message) {
  for (size_t i = 0; i < 2; i++) Send(segment.child(i), message, {}, Receiver::Required);
}

}  // namespace

// ---- SnakePieceList -----------------------------------------------------------------------

void SnakePieceList::Add(SnakeBossPiece* piece) {
  // A piece beyond the capacity is dropped silently, so BuildChain limits the count first.
  if (count_ < kCapacity) pieces_[size_t(count_++)] = Ref<SnakeBossPiece>(piece);
}

SnakeBossPiece* SnakePieceList::operator[](int i) const {
  return i >= 0 && i < count_ ? pieces_[size_t(i)].Get() : nullptr;
}

// ---- SnakeBossController ------------------------------------------------------------------

void SnakeBossController::OnStart() {
  // Drawn from the game stream, not the cosmetic one, because the phase steers the head and so
  // changes play.
  randomOffset = Random::Game().Range(-10.0f, 10.0f);
  rb = gameObject().Get<Rigidbody>();
  BuildChain();
}

void SnakeBossController::OnWarmUp() {
  if (snakeSegment && numberOfSegments > 0)
    gameObject().scene().WarmUp(snakeSegment, std::min(numberOfSegments, int(SnakePieceList::kCapacity)));
}

void SnakeBossController::BuildChain() {
  // The living count and the stored list must agree: with 80 asked for, 16 segments would have to
  // be wrecked but lie outside the list that Die walks.
  if (numberOfSegments > SnakePieceList::kCapacity) numberOfSegments = SnakePieceList::kCapacity;
  numberOfSegmentsAtStart = numberOfSegments;
  if (numberOfSegments <= 0 || !snakeSegment) return;
  const Vec3 at = gameObject().position();
  const float turn = gameObject().rotation();
  ObjectHandle ahead = gameObject().handle();
  for (int i = 0; i < numberOfSegments; i++) {
    // Not a child of anything: the chain must not turn with the head.
    GameObject* copy = gameObject().scene().Instantiate(*snakeSegment);
    if (!copy) break;
    // The whole chain starts piled on the head. A segment sets off only once its target is more
    // than kFollowDistance away, so the pile unrolls one by one from the front.
    copy->SetPosition(at);
    copy->SetRotation(turn);
    SnakeBossPiece* piece = copy->Get<SnakeBossPiece>();
    if (!piece) continue;
    snakePieces.Add(piece);
    piece->SetSegment(ahead, speedMultiplier, this);
    // A chain of one has no tail: its only segment fires like any other.
    if (i > 0 && i == numberOfSegments - 1) piece->SetAsTailPiece();
    ahead = copy->handle();
  }
}

void SnakeBossController::OnUpdate() {
  PlayerController* player = PlayerController::current;
  if (player) {
    const Vec2 d = player->gameObject().position2() - gameObject().position2();
    targetDirection = d;
    const float a = Atan2(d.y, d.x) * kRadToDeg;
    const float w = Sin(((Time::time() + randomOffset) / waveTime) * 3.1415927f);
    // The head travels along its own down direction, hence the 90 degrees: a player straight to
    // the right gives a = 0 and a middle course of 90. With maxAngle 10 the wanted rotation then
    // swings between 80 and 100.
    const float wanted = a + maxAngle * w + 90.0f;
    // A fixed fraction per frame, as the weave was tuned at the logic rate.
    gameObject().SetRotation(SlerpAngle(gameObject().rotation(), wanted, turnSpeed));
  }
  // Set even without a player, so the head flies on along its last rotation.
  if (Rigidbody* body = rb.Get()) body->SetVelocity(gameObject().down() * speedMultiplier);
}

// Each segment calls this at most once, as its isDead flag turns later hits away.
void SnakeBossController::KillSegment() {
  numberOfSegments -= 1;
  if (numberOfSegments <= 0) StartRoutine(kDie, Die());
}

// Each burst waits for its own interval, and an empty slot takes its turn too. Ten segments burst
// from about 0.5 s to 5 s after the start, and the head follows at about 5.5 s.
Routine SnakeBossController::Die() {
  for (int i = 0; i < snakePieces.size(); i++)
    if (SnakeBossPiece* p = snakePieces[i]) p->StartExplosionEffects();
  float t = Time::time();
  // The starting length is needed here, since numberOfSegments has already reached zero.
  for (int i = numberOfSegmentsAtStart - 1; i >= 0; i--) {
    while (Time::time() < t + kBurstInterval) co_await NextFrame();
    t = Time::time();
    if (SnakeBossPiece* p = snakePieces[i]) p->Explode();
  }
  while (Time::time() < t + kBurstInterval) co_await NextFrame();

  PayPoints(kHeadPoints);
  const Vec3 at = gameObject().position();
  for (int i = 0; i < 10; i++) PoolEffectAt("ShotHit", at, 1.0f);
  if (ObjectPool* pool = ObjectPool::current)
    if (GameObject* boom = pool->Instantiate("RocketBoom")) boom->SetPosition(at);
  PlaySound("BossDeath1", at);
  ShakeCamera(shake::kStandard);
  if (PickupDropper* dropper = PickupDropper::current) dropper->SpawnPickup(at);
  Trace::Event("boss_defeated", {{"kind", "SnakeBossController"}, {"x", at.x}, {"y", at.y}});
  gameObject().Destroy();
}

// ---- SnakeBossPiece -----------------------------------------------------------------------

void SnakeBossPiece::SetSegment(ObjectHandle moveTarget, float speed, SnakeBossController* snakeHead) {
  speedMultiplier = speed;
  target = moveTarget;
  head = snakeHead;
}

void SnakeBossPiece::SetAsTailPiece() {
  // Looked up here so that the tail sprite does not depend on OnStart having filled sr.
  sr = gameObject().Get<SpriteRenderer>();
  if (SpriteRenderer* s = sr.Get()) s->sprite = tailSprite;
  isTail = true;
}

void SnakeBossPiece::OnStart() {
  rb = gameObject().Get<Rigidbody>();
  sr = gameObject().Get<SpriteRenderer>();
  audio_ = gameObject().Get<AudioSource>();
}

void SnakeBossPiece::OnUpdate() {
  SnakeBossController* snakeHead = head.Get();
  // The reference may still resolve while the head is marked for removal, so both are tested.
  if (!snakeHead || snakeHead->gameObject().markedForRemoval()) {
    RemoveOrphan();
    return;
  }
  GameObject* followed = target.Get();
  if (!followed) return;
  const Vec2 d = followed->position2() - gameObject().position2();
  targetDirection = d;
  if (d.Length() > kFollowDistance) {
    // The first move also opens the segment to damage, the tail included, though the tail gets
    // neither sound nor flames.
    if (!hasMoved) {
      hasMoved = true;
      if (!isTail) {
        if (AudioSource* a = audio_.Get()) a->Play();
        SendToFlames(gameObject(), msg::kStartFiring);
      }
    }
    if (Rigidbody* body = rb.Get()) body->SetVelocity(d.Normalized() * speedMultiplier);
  }
  // Within reach of its target a segment coasts on its last velocity.
  gameObject().SetRotation(Atan2(d.y, d.x) * kRadToDeg - (isTail ? 180.0f : 0.0f));
}

// With the default health of 21, a hit of 20 leaves 1 and only flashes; the next hit of 1 or more
// wrecks the segment.
void SnakeBossPiece::TakeDamage(int amount) {
  // Pits and layer activation cannot take the snake apart, and a segment still piled on
  // the head has not joined the fight.
  if (amount == kRemovalAmount || isDead || !hasMoved) return;
  health -= amount;
  RestartFlashForDamage(*this, FlashSprites{sr.Get()});
  if (health > 0) return;

  // The wreck stays in the scene and goes on following, since OnUpdate does not test this flag, so
  // the segments behind it keep their target until Die bursts them.
  isDead = true;
  const Vec3 at = gameObject().position();
  // The wreck pays later, when it bursts.
  PayKill(EnemyRecordOf(*this).Reward(), at, true);
  if (SnakeBossController* snakeHead = head.Get()) snakeHead->KillSegment();
  if (AudioSource* a = audio_.Get()) a->Stop();
  SendToFlames(gameObject(), msg::kStopFiring);
  // The flash ends before the colour is set back to white, so that it does not tint the wreck
  // afterwards.
  StopFlashForDamage(*this);
  if (SpriteRenderer* s = sr.Get()) {
    s->color = Color::White();
    s->sprite = isTail ? destroyedTailSprite : destroyedSprite;
  }
}

void SnakeBossPiece::StartExplosionEffects() { StartRoutine(kExplosionEffects, ExplosionEffects()); }

// Has no end of its own: it runs until Explode stops it or the object goes. The timer restarts
// from the current time, so a long frame gives one spark and no catching up.
Routine SnakeBossPiece::ExplosionEffects() {
  float t = Time::time();
  for (;;) {
    if (Time::time() > t + 0.1f) {
      PoolEffectAt("ShotHit", gameObject().position(), 1.0f);
      t = Time::time();
    }
    co_await NextFrame();
  }
}

void SnakeBossPiece::Burst() {
  const Vec3 at = gameObject().position();
  for (int i = 0; i < 5; i++) PoolEffectAt("Splatter", at, 0.5f);
}

// Does not look at health or isDead; Die calls it once every segment has been counted as wrecked.
void SnakeBossPiece::Explode() {
  const Vec3 at = gameObject().position();
  Burst();
  PayPoints(kPoints);
  PlaySound("Explosion", at);
  ShakeCamera(shake::kStandard);
  StopRoutine(kExplosionEffects);
  if (PickupDropper* dropper = PickupDropper::current) dropper->SpawnPickupWithChance(at);
  gameObject().Destroy();
}

void SnakeBossPiece::RemoveOrphan() {
  const Vec3 at = gameObject().position();
  // A wreck was counted at its killing hit; a living segment leaves unpaid.
  if (!isDead) PayKill(EnemyRecordOf(*this).Reward(), at, false);
  if (AudioSource* a = audio_.Get()) a->Stop();
  // Only the splatter is shared with Explode; its points, sound, shake and pickup chance are left
  // out.
  Burst();
  gameObject().Destroy();
}

}  // namespace lf
