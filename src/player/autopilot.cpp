#include "player/autopilot.h"

#include <cmath>

#include "arena/game_board.h"
#include "core/types.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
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
      if (dist < nearestThreat) {
        nearestThreat = dist;
        threatDir = dir;
      }
      if (dist < enemyComfort) push -= dir * (3.0f * (enemyComfort - dist) / enemyComfort + 0.5f);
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
  if (nearestPickup < senseRadius) push += pickupDir * (nearestThreat < 3.0f ? 0.6f : 2.0f);
  // Keep off the arena's edges and corners, where a crowd traps the vehicle.
  push -= me * 0.04f;
  if (push.Length() < 0.3f) {
    // Nothing urgent: circle the arena so the vehicle meets what is coming.
    float t = Time::time() * 0.25f;
    push += Vec2(std::cos(t), std::sin(t)) * 0.5f;
  }
  d.move = push.Normalized();
  if (nearestThreat < aimRange) d.aim = threatDir;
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
