#include "autopilot/autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "arena/game_board.h"
#include "autopilot/autopilot_shared.h"
#include "bosses/snake_boss.h"
#include "bosses/tank_boss.h"
#include "core/enemy_record.h"
#include "core/types.h"
#include "enemies/gnasty.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite_renderer.h"
#include "engine/time.h"
#include "hazards/hazards.h"
#include "pickups/pickup.h"
#include "player/player_controller.h"
#include "score/game_over_controller.h"
#include "weapons/gun_controller.h"

namespace lf {

namespace {

using pilot::kBoard;
using pilot::kFragile;
using pilot::kVehicleRadius;
using pilot::kVehicleSpeed;
using pilot::Reach;
using pilot::Rotated;

// The components a look asks about, each the first of its exact type on the object, found
// in one walk over the object's components rather than one walk per type.
struct Kinds {
  const Rigidbody* body = nullptr;
  const GnastyController* gnasty = nullptr;
  const TankBossController* tank = nullptr;
  const SnakeBossController* snakeHead = nullptr;
  const SnakeBossPiece* piece = nullptr;
  const Pickup* pickup = nullptr;
};

Kinds KindsOf(const GameObject& o) {
  Kinds k;
  const ComponentType* body = &Rigidbody::StaticType();
  const ComponentType* gnasty = &GnastyController::StaticType();
  const ComponentType* tank = &TankBossController::StaticType();
  const ComponentType* snakeHead = &SnakeBossController::StaticType();
  const ComponentType* piece = &SnakeBossPiece::StaticType();
  const ComponentType* pickup = &Pickup::StaticType();
  // Most components are none of these: one comparison each until one matches.
  for (Component* c : o.components()) {
    const ComponentType* type = &c->Type();
    if (type == body) {
      if (!k.body) k.body = static_cast<const Rigidbody*>(c);
    } else if (type == gnasty) {
      if (!k.gnasty) k.gnasty = static_cast<const GnastyController*>(c);
    } else if (type == tank) {
      if (!k.tank) k.tank = static_cast<const TankBossController*>(c);
    } else if (type == snakeHead) {
      if (!k.snakeHead) k.snakeHead = static_cast<const SnakeBossController*>(c);
    } else if (type == piece) {
      if (!k.piece) k.piece = static_cast<const SnakeBossPiece*>(c);
    } else if (type == pickup) {
      if (!k.pickup) k.pickup = static_cast<const Pickup*>(c);
    }
  }
  return k;
}

// Kinds with only the body looked for: the walk ends at the first Rigidbody.
Kinds BodyOf(const GameObject& o) {
  Kinds k;
  const ComponentType* body = &Rigidbody::StaticType();
  for (Component* c : o.components())
    if (&c->Type() == body) {
      k.body = static_cast<const Rigidbody*>(c);
      break;
    }
  return k;
}

// Whether shooting can hurt the object with these components: see Autopilot::Hurtable.
bool HurtableKinds(const Kinds& k) {
  if (k.snakeHead) return false;
  if (k.piece) return k.piece->hasMoved && !k.piece->isDead;
  if (k.tank) return !k.tank->isDead;
  if (k.gnasty) return !k.gnasty->isDead;
  return true;
}

// How the autopilot weighs a creature: its kind's record's values (the first component
// on it that a record names), a plain threat's where none does.
PilotValues PilotValuesOf(const GameObject& o) {
  for (Component* c : o.components())
    if (const EnemyRecord* r = EnemyRecordOfType(c->Type())) return r->pilot;
  return {};
}

// What a target's reward is worth to the choice of target, log10(reward + 10) * 0.3: there
// are only a handful of rewards, each worked out once.
float PayOf(float reward) {
  static std::array<std::pair<float, float>, 8> known{};
  static int count = 0;
  for (int i = 0; i < count; i++)
    if (known[size_t(i)].first == reward) return known[size_t(i)].second;
  const float pay = std::log10(reward + 10) * 0.3f;
  if (count < int(known.size())) known[size_t(count++)] = {reward, pay};
  return pay;
}

}  // namespace

void Autopilot::OnCreate() { seen_.reserve(4096); }

bool Autopilot::Hurtable(const GameObject& o) {
  // What a player sees: the snake's head shrugs off shots, a wreck or a segment still
  // piled on the head too, and a tank or Gnasty already bursting is done for.
  return HurtableKinds(KindsOf(o));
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

Vec2 Autopilot::Lead(Vec2 from, Vec2 at, Vec2 velocity, float speed) {
  if (!(speed > 0)) return at;
  // The time t at which a shot meets the target: |d + v t| = s t.
  const Vec2 d = at - from;
  const float a = Vec2::Dot(velocity, velocity) - speed * speed;
  const float b = 2 * Vec2::Dot(d, velocity);
  const float c = Vec2::Dot(d, d);
  float t = -1;
  if (std::fabs(a) < 1e-6f) {
    if (b < 0) t = -c / b;
  } else {
    const float disc = b * b - 4 * a * c;
    if (disc >= 0) {
      const float root = std::sqrt(disc);
      const float t1 = (-b - root) / (2 * a), t2 = (-b + root) / (2 * a);
      t = t1 > 0 && t2 > 0 ? std::fmin(t1, t2) : std::fmax(t1, t2);
    }
  }
  if (!(t > 0) || t > 3) return at;  // out of reach: aim where it is
  return at + velocity * t;
}

// ---- Looking ------------------------------------------------------------------------

// Everything that moves or can be collected; walls and floor hazards are the plan's.
void Autopilot::Look(Vec2 me) {
  threatCount_ = shotCount_ = prizeCount_ = 0;
  deadlyCount_ = shieldCount_ = 0;
  timeOfLook_ = Time::time();
  PhysicsWorld* world = PhysicsWorld::current();
  if (!world) return;
  PlayerController* player = PlayerController::current;
  const int enemyShotLayer = PhysicsLayers::IndexOf(layers::kEnemyShot);
  // Only what can hurt or be collected: effects, particles and the player's own shots
  // would cost a lot to list and mean nothing here.
  const uint32_t mask = PhysicsLayers::Mask({layers::kEnemy, layers::kEnemyShot, layers::kPickup, layers::kSplitter});
  world->OverlapBox(Vec2(0, 0), Vec2(kBoard + 2, kBoard + 2), 0, seen_, mask);
  for (Collider* c : seen_) {
    GameObject& o = c->bodyObject();
    if (player && &o == &player->gameObject()) continue;
    if (!o.activeInHierarchy()) continue;
    const Vec2 at = c->gameObject().TransformPoint(c->offset);
    const bool creature = o.CompareTag(tags::kEnemy) || o.CompareTag(tags::kTurret);
    // Of a shot only its body is asked about.
    const Kinds kinds = !creature && o.layer() == enemyShotLayer ? BodyOf(o) : KindsOf(o);
    const Rigidbody* body = kinds.body;
    const Vec2 velocity = body ? body->velocity() : Vec2();
    if (creature) {
      // One entry per creature, however many colliders it has (Gnasty's body and reach).
      Threat* t = nullptr;
      for (int i = 0; i < threatCount_ && !t; i++)
        if (threats_[size_t(i)].object == o.handle()) t = &threats_[size_t(i)];
      const float reach = Reach(*c);
      if (t) {
        if (reach > t->reach) t->reach = reach;
        continue;
      }
      if (threatCount_ >= int(threats_.size())) continue;
      t = &threats_[size_t(threatCount_++)];
      *t = Threat{};
      t->object = o.handle();
      t->at = o.position2();
      t->velocity = velocity;
      t->reach = reach;
      t->hurtable = HurtableKinds(kinds);
      const PilotValues pilot = PilotValuesOf(o);
      t->danger = pilot.danger;
      t->comfort = pilot.comfort;
      t->reward = pilot.reward;
      // What the records cannot say: how the bosses and the brute stand this moment.
      if (const GnastyController* g = kinds.gnasty) {
        t->deadly = !g->isDead;
        t->chase = g->isDead ? 0 : g->moveSpeed;
      } else if (kinds.tank) {
        t->deadly = true;
        t->chase = 1.2f;
      } else if (kinds.snakeHead) {
        t->shield = !c->isTrigger;
      } else if (const SnakeBossPiece* p = kinds.piece) {
        // A wreck is only in the way.
        t->shield = p->isDead || !p->hasMoved;
        if (p->isDead) {
          t->danger = 4;
          t->comfort = 0.5f;
        }
      }
    } else if (o.layer() == enemyShotLayer) {
      if (shotCount_ < int(shots_.size())) shots_[size_t(shotCount_++)] = {at, velocity};
    } else if (const Pickup* pickup = kinds.pickup) {
      if (!player || !Wanted(*pickup, *player) || prizeCount_ >= int(prizes_.size())) continue;
      float value = 10;
      const int type = int(pickup->type);
      if (type <= int(PickupType::ArmorLarge)) value = 4 + float(100 - player->armor) / 8;
      else if (type <= int(PickupType::HealthLarge)) value = 6 + float(100 - player->health) / 5;
      prizes_[size_t(prizeCount_++)] = {at, value};
    }
  }
  deadlyCount_ = shieldCount_ = 0;
  static_assert(std::tuple_size_v<decltype(threats_)> <= 256);
  for (int i = 0; i < threatCount_; i++) {
    if (threats_[size_t(i)].deadly) deadly_[size_t(deadlyCount_++)] = uint8_t(i);
    if (threats_[size_t(i)].shield) shields_[size_t(shieldCount_++)] = uint8_t(i);
  }
  ChooseTarget(me);
}

void Autopilot::ChooseTarget(Vec2 me) {
  // The closest danger first, then what pays; only what a shot can reach and hurt: a
  // target behind the snake's head, a wreck or a wall is left for a clearer one.
  target_ = -1;
  float best = -1;
  for (int i = 0; i < threatCount_; i++) {
    const Threat& t = threats_[size_t(i)];
    if (!t.hurtable) continue;
    const Vec2 delta = t.at - me;
    const float dist = delta.Length();
    // Farther than the aim's range a target is still worth driving to a firing position for
    // (a turret shoots from across the board); it is fired at once in range.
    if (dist > 1.6f * aimRange || dist < 0.05f) continue;
    const Vec2 dir = delta / dist;
    bool clear = true;
    for (int j = 0; j < shieldCount_ && clear; j++) {
      const int k = shields_[size_t(j)];
      const Threat& s = threats_[size_t(k)];
      if (k == i) continue;
      const float along = Vec2::Dot(s.at - me, dir);
      if (along < 0 || along > dist) continue;
      const Vec2 off = (s.at - me) - dir * along;
      clear = off.Length() > s.reach + 0.15f;
    }
    // Walls stop shots; the floor's pits and plates do not. The points looked at along the
    // way run straight from the first to the last, so where the box of cells between those
    // two holds no wall, none of them meets one.
    if (const float far = dist - t.reach; clear && 1 < far) {
      float last = 1;
      while (last + 0.5f < far) last += 0.5f;
      if (WallsWithin(me + dir * 1.0f, me + dir * last))
        for (float s = 1; s < dist - t.reach && clear; s += 0.5f) {
          const int cell = NavGrid::CellAt(me + dir * s);
          clear = cell < 0 || !walls_[size_t(cell)];
        }
    }
    const float danger = (t.deadly ? 4.0f : t.danger > 10 ? 1.5f : 1.0f) * 8 / std::fmax(dist - t.reach, 1.0f);
    const float pay = PayOf(t.reward);
    float score = danger + pay;
    if (!clear) score *= 0.05f;  // only when nothing else offers itself
    if (score > best) {
      best = score;
      target_ = i;
    }
  }
}

Vec2 Autopilot::Aim(Vec2 me) {
  Vec2 aim;
  if (target_ >= 0) {
    Threat& t = threats_[size_t(target_)];
    if (const GameObject* o = t.object.Get()) t.at = o->position2();
    float speed = 0;
    const PlayerController* player = PlayerController::current;
    if (const GunController* guns = player ? player->gunController.Get() : nullptr)
      speed = shotSpeeds[size_t(guns->currentGun())];
    const Vec2 to = Lead(me, t.at, t.velocity, speed) - me;
    if (to.Length() > 1e-3f && (t.at - me).Length() <= aimRange) aim = to.Normalized();
  }
  // A beginner's hand: the aim wanders off by a few degrees.
  if (aim.Length() > 0 && skill < 1) {
    if (timeOfAimError_ < 0 || Time::time() > timeOfAimError_ + 0.4f) {
      timeOfAimError_ = Time::time();
      aimError_ = rng_.Range(-1.0f, 1.0f) * (1 - skill) * 16;
    }
    aim = Rotated(aim, aimError_);
  }
  return aim;
}

Autopilot::Decision Autopilot::Decide(Vec2 me) {
  Look(me);
  Plan(me);
  Decision d;
  d.move = Steer(me);
  d.aim = Aim(me);
  return d;
}

namespace {
void ReleaseSticks() {
  if (Input* in = Input::current()) {
    in->InjectStick(0, Vec2());
    in->InjectStick(1, Vec2());
  }
}
}  // namespace

void Autopilot::OnDisable() { ReleaseSticks(); }

void Autopilot::OnDestroy() { ReleaseSticks(); }

void Autopilot::OnUpdate() {
  Input* in = Input::current();
  if (!in) return;
  PlayerController* player = PlayerController::current;
  if (!player || player->isDead) {
    in->InjectStick(0, Vec2());
    in->InjectStick(1, Vec2());
    framesToLook_ = framesToPlan_ = 0;
    GameOverController* over = GameOverController::current;
    if (over && over->gameOver) {
      if (gameOverSince_ < 0) gameOverSince_ = Time::unscaledTime();
      if (Time::unscaledTime() - gameOverSince_ > restartDelay) {
        in->InjectAny();
        gameOverSince_ = -1;
      }
    }
    return;
  }
  const Vec2 me = player->gameObject().position2();
  // A slower hand looks and thinks less often.
  if (--framesToLook_ <= 0) {
    Look(me);
    framesToLook_ = 2 + int(std::lround((1 - skill) * 8));
  }
  if (--framesToPlan_ <= 0) {
    Plan(me);
    framesToPlan_ = 12 + int(std::lround((1 - skill) * 24));
  }
  Vec2 move = Steer(me);
  lastMove_ = move;
  // The aim reaches the stick after the reaction delay.
  aimHistory_[size_t(aimHead_)] = Aim(me);
  const int delay = int(std::lround((1 - skill) * 18));
  const int n = int(aimHistory_.size());
  const Vec2 aim = aimHistory_[size_t((aimHead_ - delay + n) % n)];
  aimHead_ = (aimHead_ + 1) % n;
  // In whole steps of a coarse stick, as an 8-bit controller would give them: a replay of
  // ten minutes of autopilot stays small.
  constexpr float kCoarse = 1.0f / 256.0f;
  auto coarse = [](Vec2 v) { return Vec2(std::round(v.x / kCoarse) * kCoarse, std::round(v.y / kCoarse) * kCoarse); };
  in->InjectStick(0, coarse(move));
  in->InjectStick(1, coarse(aim));
}

}  // namespace lf