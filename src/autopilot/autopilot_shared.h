#pragma once
// What the autopilot's looking and its route share: the vehicle's size and speed, the board,
// how far a collider reaches, and the turn of a heading. Private to src/autopilot.
#include <cmath>

#include "arena/game_board.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/physics/collider.h"

namespace lf::pilot {

constexpr float kVehicleRadius = 0.42f;
constexpr float kVehicleSpeed = 5;
// The arena's whole board, for the plan's look at walls and floor hazards.
constexpr float kBoard = float(NavGrid::kSize);
// At or under this much health and armour together, hot plates are kept off altogether.
constexpr int kFragile = 25;

// How far a collider reaches from its centre (a box by its half diagonal: it may turn).
inline float Reach(const Collider& c) {
  const float scale = std::fabs(c.gameObject().lossyScale().x);
  // By the shape's tag rather than dynamic_cast: this runs for every collider of every plan.
  if (c.shape() == Collider::Shape::Circle) return static_cast<const CircleCollider&>(c).radius * scale;
  if (c.shape() == Collider::Shape::Box) return 0.5f * static_cast<const BoxCollider&>(c).size.Length() * scale;
  return 0.5f;
}

inline Vec2 Rotated(Vec2 v, float degrees) {
  const float r = degrees * kDegToRad, c = Cos(r), s = Sin(r);
  return Vec2(v.x * c - v.y * s, v.x * s + v.y * c);
}

}  // namespace lf::pilot
