// The autopilot's route: the plan over the board's cells (walls, hazards, warnings, what
// is coming) and the steering along it, away from the shots in flight.
#include <algorithm>
#include <array>
#include <cmath>

#include "autopilot/autopilot.h"
#include "arena/game_board.h"
#include "autopilot/autopilot_shared.h"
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

using pilot::kBoard;
using pilot::kFragile;
using pilot::kVehicleRadius;
using pilot::kVehicleSpeed;
using pilot::Reach;
using pilot::Rotated;

// The sixteen headings the steering weighs, a 22.5-degree turn apart, worked out once by the
// same rotation as ever.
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

}  // namespace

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
  const GameBoard* board = GameBoard::current;
  if (!board) return -1;
  const float left = board->timeOfAlertStart + board->timeToWaitBetweenNewLayers - Time::time();
  return left;
}

// Over a hundred lines on purpose: one pass over the board's cells that weighs walls, floor
// hazards, warnings and threats together, so each cell is visited once per plan.
void Autopilot::BuildGrid(Vec2 me) {
  grid_.Reset();
  walls_.fill(0);
  wallRows_.fill(0);
  plates_.fill(0);
  const PlayerController* player = PlayerController::current;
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
  if (GameBoard* board = GameBoard::current) {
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
  const PlayerController* player = PlayerController::current;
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
  const PlayerController* player = PlayerController::current;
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

}  // namespace lf
