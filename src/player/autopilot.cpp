#include "player/autopilot.h"

#include <array>
#include <cmath>

#include "bosses/snake_boss.h"
#include "bosses/tank_boss.h"
#include "arena/game_board.h"
#include "core/types.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "pickups/pickup.h"
#include "player/player_controller.h"
#include "score/game_over_controller.h"

namespace lf {

void Autopilot::OnCreate() { seen_.reserve(512); }

// During a warning the coming layer's cells are marked, and the layer removes whatever
// stands on its items when it becomes active: step off them, as a player would.
Vec2 Autopilot::AwayFromComingCells(Vec2 me) {
  GameBoard* board = GameBoard::instance;
  if (!board) return {};
  const int marked = SortingLayers::IndexOf(sorting::kNextTilesLayer);
  constexpr float kClear = 1.8f;  // from a cell's centre: half a cell and the vehicle, with room
  Vec2 push;
  for (const Ref<SpriteRenderer>& r : board->warningTiles) {
    const SpriteRenderer* tile = r.Get();
    if (!tile || tile->sortingLayer != marked) continue;
    Vec2 away = me - (tile->gameObject().position2() + Vec2(0.5f, 0.5f));
    float dist = away.Length();
    if (dist >= kClear) continue;
    if (dist < 0.05f) {
      away = Vec2(1, 0);
      dist = 1;
    }
    push += away / dist * (3.0f * (kClear - dist));
  }
  return push;
}

namespace {

// How far a collider reaches from its centre.
float Reach(const Collider& c) {
  const float scale = std::fabs(c.gameObject().lossyScale().x);
  if (auto* circle = dynamic_cast<const CircleCollider*>(&c)) return circle->radius * scale;
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) return 0.5f * std::fmax(box->size.x, box->size.y) * scale;
  return 0;
}

}  // namespace

bool Autopilot::Hurtable(const GameObject& o) {
  // What a player sees: the snake's head shrugs off shots, a wreck or a segment still
  // piled on the head too, and a tank already bursting is done for.
  if (o.Get<SnakeBossController>()) return false;
  if (const SnakeBossPiece* p = o.Get<SnakeBossPiece>()) return p->hasMoved && !p->isDead;
  if (const TankBossController* t = o.Get<TankBossController>()) return !t->isDead;
  return true;
}

bool Autopilot::Wanted(const Pickup& p, const PlayerController& player) {
  // What the HUD shows: a nearly full bar is not worth a detour.
  switch (p.type) {
    case PickupType::HealthSmall:
    case PickupType::HealthMedium:
    case PickupType::HealthLarge: return player.health < 90;
    case PickupType::ArmorSmall:
    case PickupType::ArmorMedium:
    case PickupType::ArmorLarge: return player.armor < 90;
    default: return true;
  }
}

Autopilot::Decision Autopilot::Decide(Vec2 me) {
  Decision d;
  PhysicsWorld* world = PhysicsWorld::current();
  PlayerController* player = PlayerController::playerInstance;
  if (!world) return d;
  world->OverlapCircle(me, senseRadius, seen_);

  const int enemyShotLayer = PhysicsLayers::IndexOf(layers::kEnemyShot);
  const int hazardLayer = PhysicsLayers::IndexOf(layers::kHazard);
  Vec2 push;
  float nearestThreat = 1e9f, nearestPickup = 1e9f;
  Vec2 threatDir, pickupDir;
  // Targets worth a shot, and what cannot be hurt but stops shots (the snake's head and
  // wrecks): a target behind one of those is not shot at while another is clear.
  struct Spot {
    Vec2 at, dir;
    float dist, reach;
  };
  std::array<Spot, 48> targets;
  std::array<Spot, 24> shields;
  size_t targetCount = 0, shieldCount = 0;
  for (Collider* c : seen_) {
    GameObject& o = c->bodyObject();
    if (player && &o == &player->gameObject()) continue;
    if (!o.activeInHierarchy()) continue;
    Vec2 at = c->gameObject().TransformPoint(c->offset);
    Vec2 delta = at - me;
    float dist = delta.Length();
    if (dist < 0.05f) dist = 0.05f;
    Vec2 dir = delta / dist;
    if (o.CompareTag(tags::kEnemy) || o.CompareTag(tags::kTurret)) {
      // A big one (the tank) is kept off by its edge; for the rest the centre will do.
      const float reach = Reach(*c);
      if (Hurtable(o)) {
        if (targetCount < targets.size()) targets[targetCount++] = {at, dir, dist, reach};
      } else if (!c->isTrigger && shieldCount < shields.size()) {
        shields[shieldCount++] = {at, dir, dist, reach};
      }
      const float gap = reach > 1.0f ? std::fmax(dist - reach, 0.05f) : dist;
      if (gap < enemyComfort) push -= dir * (3.0f * (enemyComfort - gap) / enemyComfort + 0.5f);
    } else if (o.layer() == enemyShotLayer) {
      if (dist < 3.5f) {
        // Step sideways out of the shot's path rather than only backing off.
        Vec2 side(-dir.y, dir.x);
        if (Vec2::Dot(side, push) < 0) side = -side;
        push -= dir * (1.5f / dist);
        push += side * (1.0f / dist);
      }
    } else if (o.layer() == hazardLayer) {
      if (dist < hazardComfort + 1.0f) push -= dir * (6.0f / (dist * dist));
    } else if (o.CompareTag(tags::kWall)) {
      if (dist < 1.4f) push -= dir * (1.2f / (dist * dist));
    } else if (Pickup* pickup = o.Get<Pickup>()) {
      if (player && !Wanted(*pickup, *player)) continue;
      if (dist < nearestPickup) {
        nearestPickup = dist;
        pickupDir = dir;
      }
    }
  }
  push += AwayFromComingCells(me);
  // The nearest clear target, else the nearest one, circling round what shields it.
  const Spot* best = nullptr;
  const Spot* bestClear = nullptr;
  for (size_t i = 0; i < targetCount; i++) {
    const Spot& t = targets[i];
    if (!best || t.dist < best->dist) best = &t;
    bool clear = true;
    for (size_t k = 0; k < shieldCount && clear; k++) {
      const Spot& sh = shields[k];
      if (sh.dist >= t.dist) continue;
      const float along = Vec2::Dot(sh.at - me, t.dir);
      const Vec2 off = (sh.at - me) - t.dir * along;
      clear = along < 0 || off.Length() > sh.reach + 0.15f;
    }
    if (clear && (!bestClear || t.dist < bestClear->dist)) bestClear = &t;
  }
  float aimDist = 1e9f;
  if (best) {
    nearestThreat = aimDist = best->dist;
    threatDir = best->dir;
  }
  if (bestClear) {
    threatDir = bestClear->dir;
    aimDist = bestClear->dist;
  } else if (best && best->dist < aimRange) {
    push += Vec2(-best->dir.y, best->dir.x) * 1.2f;
  }
  if (nearestPickup < senseRadius) push += pickupDir * (nearestThreat < 3.0f ? 0.6f : 2.0f);
  // Keep off the arena's edges and corners, where a crowd traps the vehicle.
  push -= me * 0.04f;
  if (push.Length() < 0.3f) {
    // Nothing urgent: circle the arena so the vehicle meets what is coming.
    float t = Time::time() * 0.25f;
    push += Vec2(std::cos(t), std::sin(t)) * 0.5f;
  }
  d.move = push.Normalized();
  if (aimDist < aimRange) d.aim = threatDir;
  return d;
}

void Autopilot::OnUpdate() {
  Input* in = Input::current();
  if (!in) return;
  PlayerController* player = PlayerController::playerInstance;
  if (!player || player->isDead) {
    in->InjectStick(0, Vec2());
    in->InjectStick(1, Vec2());
    GameOverController* over = GameOverController::instance;
    if (over && over->gameOver) {
      if (gameOverSince_ < 0) gameOverSince_ = Time::unscaledTime();
      if (Time::unscaledTime() - gameOverSince_ > restartDelay) {
        in->InjectAny();
        gameOverSince_ = -1;
      }
    }
    return;
  }
  Decision d = Decide(player->gameObject().position2());
  in->InjectStick(0, d.move);
  in->InjectStick(1, d.aim);
}

}  // namespace lf
