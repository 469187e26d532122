#include "autopilot/autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "arena/game_board.h"
#include "bosses/snake_boss.h"
#include "bosses/tank_boss.h"
#include "core/types.h"
#include "enemies/gnasty.h"
#include "enemies/shotgunner.h"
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

constexpr float kVehicleRadius = 0.42f;
constexpr float kVehicleSpeed = 5;
// The arena's whole board, for the plan's look at walls and floor hazards.
constexpr float kBoard = float(NavGrid::kSize);
// At or under this much health and armour together, hot plates are kept off altogether.
constexpr int kFragile = 25;

// How far a collider reaches from its centre (a box by its half diagonal: it may turn).
float Reach(const Collider& c) {
  const float scale = std::fabs(c.gameObject().lossyScale().x);
  // By the shape's tag rather than dynamic_cast: this runs for every collider of every plan.
  if (c.shape() == Collider::Shape::Circle) return static_cast<const CircleCollider&>(c).radius * scale;
  if (c.shape() == Collider::Shape::Box) return 0.5f * static_cast<const BoxCollider&>(c).size.Length() * scale;
  return 0.5f;
}

// The components a look asks about, each the first of its exact type on the object, found
// in one walk over the object's components rather than one walk per type.
struct Kinds {
  const Rigidbody* body = nullptr;
  const GnastyController* gnasty = nullptr;
  const TankBossController* tank = nullptr;
  const SnakeBossController* snakeHead = nullptr;
  const SnakeBossPiece* piece = nullptr;
  const DoomGuyController* doomGuy = nullptr;
  const Pickup* pickup = nullptr;
};

Kinds KindsOf(const GameObject& o) {
  Kinds k;
  const ComponentType* body = &Rigidbody::StaticType();
  const ComponentType* gnasty = &GnastyController::StaticType();
  const ComponentType* tank = &TankBossController::StaticType();
  const ComponentType* snakeHead = &SnakeBossController::StaticType();
  const ComponentType* piece = &SnakeBossPiece::StaticType();
  const ComponentType* doomGuy = &DoomGuyController::StaticType();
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
    } else if (type == doomGuy) {
      if (!k.doomGuy) k.doomGuy = static_cast<const DoomGuyController*>(c);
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

// The sixteen headings the steering weighs, a 22.5-degree turn apart, worked out once by the
// same rotation as ever.
Vec2 Rotated(Vec2 v, float degrees);
const std::array<Vec2, 16>& Headings() {
  static const std::array<Vec2, 16> headings = [] {
    std::array<Vec2, 16> h{};
    for (int k = 0; k < 16; k++) h[size_t(k)] = Rotated(Vec2(1, 0), 22.5f * float(k));
    return h;
  }();
  return headings;
}

// What the plan weighs for each cell whatever is on the board: how far its centre lies
// beyond the middle's 9 units, and how many cells it lies from the board's edge.
struct CellFacts {
  std::array<float, NavGrid::kCells> beyondMiddle;
  std::array<uint8_t, NavGrid::kCells> edge;
  // The rim's cost, cell by cell in order: (3 - edge) * 1.5 for the cells within 3 of the edge.
  std::array<int16_t, NavGrid::kCells> rimCells;
  std::array<float, NavGrid::kCells> rimCost;
  int rimCount = 0;
};

const CellFacts& Facts() {
  static const CellFacts facts = [] {
    CellFacts f{};
    for (int cell = 0; cell < NavGrid::kCells; cell++) {
      const Vec2 c = NavGrid::Centre(cell);
      f.beyondMiddle[size_t(cell)] = std::fmax(c.Length() - 9, 0.0f);
      const int x = NavGrid::X(cell), y = NavGrid::Y(cell);
      const int edge = std::min(std::min(x + NavGrid::kHalf, NavGrid::kHalf - 1 - x),
                                std::min(y + NavGrid::kHalf, NavGrid::kHalf - 1 - y));
      f.edge[size_t(cell)] = uint8_t(edge);
      if (edge < 3) {
        f.rimCells[size_t(f.rimCount)] = int16_t(cell);
        f.rimCost[size_t(f.rimCount)] = float(3 - edge) * 1.5f;
        f.rimCount++;
      }
    }
    return f;
  }();
  return facts;
}

Vec2 Rotated(Vec2 v, float degrees) {
  const float r = degrees * kDegToRad, c = Cos(r), s = Sin(r);
  return Vec2(v.x * c - v.y * s, v.x * s + v.y * c);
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
  PlayerController* player = PlayerController::playerInstance;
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
      t->danger = 8;
      t->comfort = 2.5f;
      t->reward = 100;
      if (const GnastyController* g = kinds.gnasty) {
        t->deadly = !g->isDead;
        t->chase = g->isDead ? 0 : g->moveSpeed;
        t->danger = 60;
        t->comfort = 5;
        t->reward = 8000;
      } else if (kinds.tank) {
        t->deadly = true;
        t->chase = 1.2f;
        t->danger = 60;
        t->comfort = 3;
        t->reward = 5000;
      } else if (kinds.snakeHead) {
        t->shield = !c->isTrigger;
        t->danger = 30;
        t->comfort = 3.5f;
      } else if (const SnakeBossPiece* p = kinds.piece) {
        // Each segment carries two flame throwers: their fire reaches a few units.
        t->shield = p->isDead || !p->hasMoved;
        t->danger = p->isDead ? 4 : 20;
        t->comfort = p->isDead ? 0.5f : 2.5f;
        t->reward = 1000;
      } else if (kinds.doomGuy) {
        // A cone of five heavy bullets every 5 s: kept at a distance and shot first.
        t->danger = 14;
        t->comfort = 5;
        t->reward = 1000;
      } else if (o.CompareTag(tags::kTurret)) {
        t->danger = 12;
        t->comfort = 3;
        t->reward = 300;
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

// ---- Planning -----------------------------------------------------------------------

bool Autopilot::WallsWithin(Vec2 a, Vec2 b) const {
  const int x0 = std::max(NavGrid::FloorInt(std::min(a.x, b.x)), -NavGrid::kHalf);
  const int x1 = std::min(NavGrid::FloorInt(std::max(a.x, b.x)), NavGrid::kHalf - 1);
  const int y0 = std::max(NavGrid::FloorInt(std::min(a.y, b.y)), -NavGrid::kHalf);
  const int y1 = std::min(NavGrid::FloorInt(std::max(a.y, b.y)), NavGrid::kHalf - 1);
  if (x0 > x1 || y0 > y1) return false;
  const uint64_t columns = ((uint64_t(2) << (x1 - x0)) - 1) << (x0 + NavGrid::kHalf);
  for (int row = y0 + NavGrid::kHalf; row <= y1 + NavGrid::kHalf; row++)
    if (wallRows_[size_t(row)] & columns) return true;
  return false;
}

float Autopilot::WarningLeft() const {
  const GameBoard* board = GameBoard::instance;
  if (!board) return -1;
  const float left = board->timeOfAlertStart + board->timeToWaitBetweenNewLayers - Time::time();
  return left;
}

void Autopilot::BuildGrid(Vec2 me) {
  grid_.Reset();
  walls_.fill(0);
  wallRows_.fill(0);
  plates_.fill(0);
  const PlayerController* player = PlayerController::playerInstance;
  const bool fragile = player && player->health + player->armor <= kFragile;
  // With something deadly on the vehicle's heels, a burn or two is the lesser evil.
  const bool hunted = deadlyCount_ > 0;
  marked_.fill(0);
  PhysicsWorld* world = PhysicsWorld::current();
  if (world) {
    const uint32_t mask = PhysicsLayers::Mask({layers::kWall, layers::kHazard, layers::kSplitter});
    world->OverlapBox(Vec2(0, 0), Vec2(kBoard + 2, kBoard + 2), 0, seen_, mask);
    const ComponentType* plateType = &HotPlateController::StaticType();
    const ComponentType* pitType = &PitController::StaticType();
    for (Collider* c : seen_) {
      GameObject& o = c->bodyObject();
      if (!o.activeInHierarchy()) continue;
      const Vec2 at = c->gameObject().TransformPoint(c->offset);
      // A hot plate, a pit, or else something that blocks.
      bool plate = false, pit = false;
      for (Component* k : o.components()) {
        const ComponentType* type = &k->Type();
        plate = plate || type == plateType;
        pit = pit || type == pitType;
      }
      if (plate) {
        // A burn of 1 every 0.3 s: worth crossing to get away, not worth standing on,
        // and not worth it at all on the last few points.
        const int cell = NavGrid::CellAt(at);
        grid_.AddCost(cell, fragile ? 40.0f : hunted ? 1.0f : 4.0f);
        if (cell >= 0) plates_[size_t(cell)] = 1;
      } else if (pit) {
        // A pit swallows the run: its cell is closed and its rim is costly.
        const int cell = NavGrid::CellAt(at);
        grid_.Block(cell);
        grid_.AddCostDisc(at, 1.6f, 3);
      } else {
        Vec2 half;
        if (c->shape() == Collider::Shape::Box)
          half = static_cast<const BoxCollider*>(c)->size * (0.5f * std::fabs(o.lossyScale().x));
        else half = Vec2(Reach(*c), Reach(*c));
        grid_.BlockBox(at - half, at + half);
        if (o.CompareTag(tags::kWall)) {
          const int x0 = NavGrid::FloorInt(at.x - half.x + 0.02f), x1 = NavGrid::FloorInt(at.x + half.x - 0.02f);
          const int y0 = NavGrid::FloorInt(at.y - half.y + 0.02f), y1 = NavGrid::FloorInt(at.y + half.y - 0.02f);
          for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
              if (const int cell = NavGrid::CellXY(x, y); cell >= 0) {
                walls_[size_t(cell)] = 1;
                const int row = y + NavGrid::kHalf;
                wallRows_[size_t(row)] |= uint64_t(1) << (x + NavGrid::kHalf);
              }
        }
      }
    }
  }
  // What follows from the walls and pits alone is worked out again only when they change.
  if (const uint32_t layout = grid_.Layout(); !roomKnown_ || layout != layoutOfRoom_) {
    layoutOfRoom_ = layout;
    roomKnown_ = true;
    // How shut in each cell is: pockets behind hooked walls and rows of pits are where a
    // hunter corners the vehicle.
    grid_.Enclosure(enclosed_.data());
    // Room round each cell: a hunter that crosses pits (Gnasty) corners a vehicle in a
    // narrow strip behind a row of them, however open the strip's own cells look.
    constexpr int kSide = NavGrid::kSize + 1;
    for (int y = 0; y <= NavGrid::kSize; y++)
      for (int x = 0; x <= NavGrid::kSize; x++) {
        if (x == 0 || y == 0) {
          openSums_[y * kSide + x] = 0;
          continue;
        }
        const int open = grid_.BlockedXY(x - 1 - NavGrid::kHalf, y - 1 - NavGrid::kHalf) ? 0 : 1;
        openSums_[y * kSide + x] = uint16_t(open + openSums_[(y - 1) * kSide + x] + openSums_[y * kSide + x - 1] -
                                            openSums_[(y - 1) * kSide + x - 1]);
      }
    for (int cell = 0; cell < NavGrid::kCells; cell++) {
      const int x = NavGrid::X(cell) + NavGrid::kHalf, y = NavGrid::Y(cell) + NavGrid::kHalf;
      const int x0 = std::max(x - 7, 0), x1 = std::min(x + 8, NavGrid::kSize);
      const int y0 = std::max(y - 7, 0), y1 = std::min(y + 8, NavGrid::kSize);
      const int open = openSums_[y1 * kSide + x1] - openSums_[y0 * kSide + x1] - openSums_[y1 * kSide + x0] +
                       openSums_[y0 * kSide + x0];
      room_[size_t(cell)] = uint8_t(open);  // at most 225; squares cut by the rim count the rim as shut
    }
  }
  // The coming layer's cells: whatever stands on one when the layer arrives is removed.
  warningLeft_ = -1;
  if (GameBoard* board = GameBoard::instance) {
    const int markedLayer = SortingLayers::IndexOf(sorting::kNextTilesLayer);
    bool any = false;
    for (const Ref<SpriteRenderer>& r : board->warningTiles) {
      const SpriteRenderer* tile = r.Get();
      if (!tile || tile->sortingLayer != markedLayer || !tile->gameObject().activeInHierarchy()) continue;
      const int cell = NavGrid::CellAt(tile->gameObject().position2() + Vec2(0.5f, 0.5f));
      if (cell < 0) continue;
      marked_[size_t(cell)] = 1;
      grid_.AddCost(cell, 40);
      any = true;
    }
    if (any) warningLeft_ = WarningLeft();
  }
  // Keep away from enemies: costly round each, by how much it matters.
  for (int i = 0; i < threatCount_; i++) {
    const Threat& t = threats_[size_t(i)];
    grid_.AddCostDisc(t.at, t.reach + kVehicleRadius + t.comfort, t.danger);
  }
  // The board's rim and corners trap a vehicle under pressure.
  const CellFacts& facts = Facts();
  for (int i = 0; i < facts.rimCount; i++) grid_.AddCost(facts.rimCells[size_t(i)], facts.rimCost[size_t(i)]);
  // When could something deadly that hunts the vehicle be at each cell first?
  if (deadlyCount_ == 0) {
    constexpr float kNever = 1e30f - 0.4f;
    deadline_.fill(kNever);
  } else {
    for (int cell = 0; cell < NavGrid::kCells; cell++) {
      float first = 1e30f;
      const Vec2 centre = NavGrid::Centre(cell);
      for (int j = 0; j < deadlyCount_; j++) {
        const Threat& t = threats_[size_t(deadly_[size_t(j)])];
        const float gap = (centre - t.at).Length() - t.reach - kVehicleRadius - 0.3f;
        const float when = t.chase > 0 ? gap / t.chase : (gap > 0 ? 1e30f : -1);
        if (when < first) first = when;
      }
      deadline_[size_t(cell)] = first - 0.4f;
    }
  }
  (void)me;
}

void Autopilot::Plan(Vec2 me) {
  BuildGrid(me);
  const int start = NavGrid::CellAt(me);
  // With nothing deadly about, every deadline is 1e30 s, which no route's time comes near:
  // the search need not read them.
  grid_.Search(start, deadlyCount_ > 0 ? deadline_.data() : nullptr, kVehicleSpeed * 0.85f);
  const Threat* target = target_ >= 0 ? &threats_[size_t(target_)] : nullptr;
  const PlayerController* player = PlayerController::playerInstance;
  const bool hurt = player && player->health + player->armor < 60;
  const bool deadly = deadlyCount_ > 0;
  const CellFacts& facts = Facts();
  float bestScore = -1e30f;
  int best = -1;
  std::array<int, std::tuple_size_v<decltype(prizes_)>> prizeCells{};
  for (int i = 0; i < prizeCount_; i++) prizeCells[size_t(i)] = NavGrid::CellAt(prizes_[size_t(i)].at);
  // A cell's score, from the price of getting there: first what is quick to weigh...
  auto firstTerms = [&](int cell, float price) {
    float score = -price * 0.12f - grid_.Cost(cell) * 0.6f;
    if (marked_[size_t(cell)]) score -= 30;
    // Keep to the middle of the board, where there is room to go round whatever comes:
    // the rim and the corners trap a vehicle under pressure.
    score -= facts.beyondMiddle[size_t(cell)] * (deadly ? 2.0f : 1.2f);
    score -= float(enclosed_[size_t(cell)]) * (deadly ? 3.0f : 0.4f);
    if (deadly) score += float(room_[size_t(cell)]) * (20.0f / 225.0f);
    if (plates_[size_t(cell)]) score -= 20;  // a place to cross, never to stay
    return score;
  };
  // ...then the rest, on from there.
  auto lastTerms = [&](int cell, float score) {
    const Vec2 c = NavGrid::Centre(cell);
    if (deadly) {
      const int edge = facts.edge[size_t(cell)];
      if (edge < 4) score -= float(4 - edge) * 4;
      // Room to spare before anything deadly could arrive, and distance from it.
      const float slack = deadline_[size_t(cell)] - grid_.Length(cell) / kVehicleSpeed;
      for (int j = 0; j < deadlyCount_; j++) {
        const Threat& t = threats_[size_t(deadly_[size_t(j)])];
        score += std::fmin(slack, 4.0f) * 3;
        score += std::fmin((c - t.at).Length() - t.reach, 12.0f) * 0.8f;
      }
    }
    if (target) {
      // A firing position: far enough to be safe, near enough to hit, in the clear.
      const float d = (c - target->at).Length() - target->reach;
      const float lo = target->deadly ? 6.5f : target->comfort + 2.5f, hi = lo + 4;
      if (d >= lo && d <= hi) {
        score += 6;
        // From here a shot must reach it: not through the snake's head or a wreck.
        const Vec2 line = target->at - c;
        const float length = line.Length();
        for (int j = 0; j < shieldCount_ && length > 1e-3f; j++) {
          const Threat& s = threats_[size_t(shields_[size_t(j)])];
          const float along = Vec2::Dot(s.at - c, line) / length;
          if (along < 0 || along > length) continue;
          if (((s.at - c) - line * (along / length)).Length() < s.reach + 0.3f) {
            score -= 8;
            break;
          }
        }
      } else {
        score -= (d < lo ? (lo - d) * 2.5f : (d - hi) * 0.6f);
      }
    }
    for (int i = 0; i < prizeCount_; i++)
      if (prizeCells[size_t(i)] == cell) score += prizes_[size_t(i)].value * (hurt ? 1.6f : 1.0f);
    if (cell == goal_) score += 1.5f;  // keep to a goal rather than dither between equals
    return score;
  };
  // The last terms only lower the score, but for at most this much: the hunters' terms, a
  // firing position, the prizes and the goal's bonus.
  float lift = 1.5f + (target ? 6.0f : 0.0f);
  if (deadly) lift += float(deadlyCount_) * (4 * 3 + 12 * 0.8f);
  for (int i = 0; i < prizeCount_; i++) lift += std::max(prizes_[size_t(i)].value * (hurt ? 1.6f : 1.0f), 0.0f);
  // The cell kept to is a fair guess at the best, so a cell that cannot come near its score
  // cannot be the best either: the choice (the first cell of the highest score) is the same
  // without weighing the rest of such a cell. The margin dwarfs the rounding of a dozen sums.
  float guess = -1e30f;
  if (goal_ >= 0 && grid_.Price(goal_) < NavGrid::kUnreached)
    guess = lastTerms(goal_, firstTerms(goal_, grid_.Price(goal_)));
  for (int cell = 0; cell < NavGrid::kCells; cell++) {
    const float price = grid_.Price(cell);
    if (price >= NavGrid::kUnreached) continue;
    const float first = firstTerms(cell, price);
    if (first + lift + (1 + std::fabs(first) * 1e-3f) < guess) continue;
    const float score = lastTerms(cell, first);
    if (score > bestScore) {
      bestScore = score;
      best = cell;
    }
  }
  goal_ = best;
  routeLength_ = grid_.Route(goal_, route_.data(), int(route_.size()));
  routeNext_ = routeLength_ > 1 ? 1 : 0;
}

// ---- Steering -----------------------------------------------------------------------

bool Autopilot::SafeAt(Vec2 p, float within, bool open) const {
  if (!open && !grid_.ClearDisc(p, kVehicleRadius + 0.04f)) return false;
  const PlayerController* player = PlayerController::playerInstance;
  if (player && player->health + player->armor <= kFragile) {
    const int cell = NavGrid::CellAt(p);
    if (cell >= 0 && plates_[size_t(cell)]) return false;
  }
  // In the warning's last moments the marked cells are as good as filled.
  if (warningLeft_ >= 0 && warningLeft_ - within < 1.2f) {
    const float r = kVehicleRadius + 0.1f;
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++) {
        const int x = NavGrid::FloorInt(p.x) + dx, y = NavGrid::FloorInt(p.y) + dy;
        const int cell = NavGrid::CellXY(x, y);
        if (cell < 0 || !marked_[size_t(cell)]) continue;
        const float nx = std::fmax(float(x), std::fmin(p.x, float(x + 1)));
        const float ny = std::fmax(float(y), std::fmin(p.y, float(y + 1)));
        if ((p.x - nx) * (p.x - nx) + (p.y - ny) * (p.y - ny) < r * r) return false;
      }
  }
  for (int j = 0; j < deadlyCount_; j++) {
    const Threat& t = threats_[size_t(deadly_[size_t(j)])];
    const Vec2 there = t.at + t.velocity * within;
    if ((p - there).Length() < t.reach + kVehicleRadius + 0.35f) return false;
  }
  return true;
}

Vec2 Autopilot::Steer(Vec2 me) {
  Vec2 desired;
  if (routeLength_ > 0) {
    // Skip ahead along the route as far as a straight drive is clear.
    const int last = std::min(routeLength_ - 1, routeNext_ + 5);
    int carrot = routeNext_;
    for (int k = last; k > routeNext_; k--)
      if (grid_.ClearLine(me, NavGrid::Centre(route_[size_t(k)]), kVehicleRadius + 0.05f)) {
        carrot = k;
        break;
      }
    // Reached cells are passed.
    for (int k = routeNext_; k <= last; k++)
      if ((NavGrid::Centre(route_[size_t(k)]) - me).Length() < 0.3f) routeNext_ = std::min(k + 1, routeLength_ - 1);
    const Vec2 to = NavGrid::Centre(route_[size_t(carrot)]) - me;
    if (to.Length() > 0.12f) desired = to.Normalized();
  }
  Vec2 dodge;
  // A crowd close by: back off what bites.
  for (int i = 0; i < threatCount_; i++) {
    const Threat& t = threats_[size_t(i)];
    const Vec2 away = me - t.at;
    const float gap = away.Length() - t.reach - kVehicleRadius;
    const float close = t.deadly ? 2.5f : 1.2f;
    if (gap < close && away.Length() > 1e-3f) dodge += away.Normalized() * ((close - gap) * (t.deadly ? 2.0f : 1.0f));
  }
  Vec2 want = desired + dodge;
  const bool hold = want.Length() < 0.05f;
  if (!hold) want = want.Normalized();
  // Of the headings that keep off pits, walls, deadly reaches and cells about to be
  // filled, the one closest to what is wanted that also gets out of the shots' way.
  // The headings' points lie within 1.6 units of the vehicle, and their discs within 2.06:
  // with no blocked cell in a box round it wider than that, every disc is clear.
  const bool open = grid_.ClearBox(me, kVehicleSpeed * 0.32f + kVehicleRadius + 0.04f + 0.2f);
  auto safe = [&](Vec2 dir) {
    for (float t : {0.08f, 0.18f, 0.32f})
      if (!SafeAt(me + dir * (kVehicleSpeed * t), t, open)) return false;
    return true;
  };
  GatherNearShots(me);
  // A beginner notices shots late and badly.
  const float alert = 0.15f + 0.85f * skill * skill;
  Vec2 best;
  float bestScore = -1e30f;
  bool found = false;
  const std::array<Vec2, 16>& headings = Headings();
  for (int k = -1; k < 16; k++) {
    const Vec2 dir = k < 0 ? want : headings[size_t(k)];
    if (k < 0 && hold) continue;
    if (!safe(dir)) continue;
    const float score = (hold ? -0.3f : Vec2::Dot(dir, want)) - ShotRisk(dir * kVehicleSpeed) * 6 * alert;
    if (score > bestScore) {
      bestScore = score;
      best = dir;
      found = true;
    }
  }
  if (SafeAt(me, 0.2f, open)) {
    // Standing still: good when there is nothing to do, or when every way out is worse.
    const float score = (hold ? 0.0f : -0.2f) - ShotRisk(Vec2()) * 6 * alert;
    if (!found || score > bestScore) return Vec2();
  }
  if (found) return best;
  return desired.Length() > 0.1f ? desired : want;
}

void Autopilot::GatherNearShots(Vec2 me) {
  nearShotCount_ = 0;
  const float age = Time::time() - timeOfLook_;  // shots fly on between looks
  for (int i = 0; i < shotCount_; i++) {
    const Shot& s = shots_[size_t(i)];
    const Vec2 r = me - (s.at + s.velocity * age);
    if (r.Length() > 8) continue;
    nearShots_[size_t(nearShotCount_++)] = {r, s.velocity};
  }
}

// How badly the shots in flight would hit a vehicle driving at `velocity` over the next
// moment: for each shot, how far inside the hit distance the two come closest.
float Autopilot::ShotRisk(Vec2 velocity) const {
  constexpr float kHorizon = 0.7f;
  constexpr float kHit = kVehicleRadius + 0.35f;
  float risk = 0;
  for (int i = 0; i < nearShotCount_; i++) {
    const Vec2 r = nearShots_[size_t(i)].at;
    const Vec2 w = velocity - nearShots_[size_t(i)].velocity;
    const float w2 = Vec2::Dot(w, w);
    float t = w2 > 1e-6f ? -Vec2::Dot(r, w) / w2 : 0;
    t = std::fmin(std::fmax(t, 0.0f), kHorizon);
    const float closest = (r + w * t).Length();
    if (closest < kHit) risk += (kHit - closest) * (1.2f - t);
  }
  return risk;
}

Vec2 Autopilot::Aim(Vec2 me) {
  Vec2 aim;
  if (target_ >= 0) {
    Threat& t = threats_[size_t(target_)];
    if (const GameObject* o = t.object.Get()) t.at = o->position2();
    float speed = 0;
    const PlayerController* player = PlayerController::playerInstance;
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

void Autopilot::OnUpdate() {
  Input* in = Input::current();
  if (!in) return;
  PlayerController* player = PlayerController::playerInstance;
  if (!player || player->isDead) {
    in->InjectStick(0, Vec2());
    in->InjectStick(1, Vec2());
    framesToLook_ = framesToPlan_ = 0;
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
