#pragma once
// The autopilot (--bot, and the menu's demo): drives the vehicle as a good player would.
// It sees the game only as a player does, through what lies in the arena (overlap queries
// and the warning tiles on the floor), and drives only through the input sticks.
//
// Three layers, from slow to fast:
//  - a plan, a few times a second: the navigation grid of the board is rebuilt from what
//    is there (walls and pits blocked, hot plates, enemies' reach and the coming layer's
//    marked cells costly), one search routes to every cell, and a goal is chosen among the
//    cells it can reach before anything deadly can: a firing position at a safe distance
//    from the chosen target, a wanted pickup, or the safest open cell;
//  - a look around, every few frames: enemies, shots and pickups near the vehicle, the
//    target to shoot (the closest danger first, then what pays; on bosses only the parts
//    that can be hurt), led by its velocity and the projectile's speed;
//  - steering, every frame: along the route, sidestepping shots and crowds, never onto a
//    pit, a wall, a deadly reach or a marked cell about to be filled.
// Skill (0..1) slows the reactions and loosens the aim; 1 is the best it can.
// Deterministic (its own seeded generator for the aim error) and allocation-free in play.
#include <array>
#include <cstdint>

#include "autopilot/nav_grid.h"
#include "core/types.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/physics/physics_world.h"
#include "engine/random.h"

namespace lf {

class GameObject;
class Pickup;
class PlayerController;

class Autopilot : public Component {
  LF_COMPONENT(Autopilot)

 public:
  float skill = 1;            ///< 0 a beginner, 1 the best (the launch option sets it)
  float senseRadius = 14;     ///< world units around the vehicle that it looks at each look
  float aimRange = 13;        ///< fires at targets this close
  float restartDelay = 1.5f;  ///< seconds on the finished game-over screen before a key
  /// Speed of each weapon's projectiles, world units per second, for leading targets
  /// (0: a beam, which needs no lead). Set by the scene from the weapon data.
  std::array<float, kGunsCount> shotSpeeds{18, 26, 11, 0, 24, 4.5f};

  /// The steering of one frame (exposed for tests).
  struct Decision {
    Vec2 move;  ///< left stick
    Vec2 aim;   ///< right stick (zero: hold fire)
  };
  /// Looks, plans and steers at once from `me`, as if everything were due this frame.
  Decision Decide(Vec2 me);
  /// Whether a pickup is worth going for: health and armour only when the bar is not
  /// nearly full.
  static bool Wanted(const Pickup& p, const PlayerController& player);
  /// Whether shooting at `o` can hurt it: not the snake's head, a wrecked or still
  /// sleeping segment, nor a tank already exploding (they are still kept away from).
  static bool Hurtable(const GameObject& o);
  /// Where to aim to meet a target at `at` moving at `velocity` with a shot of `speed` fired
  /// from `from` (the target itself when the shot is a beam or cannot catch it).
  static Vec2 Lead(Vec2 from, Vec2 at, Vec2 velocity, float speed);

  /// The plan's grid and goal (for tests and the benchmark).
  const NavGrid& grid() const { return grid_; }
  int goalCell() const { return goal_; }
  /// The planned route, the vehicle's cell first.
  int routeLength() const { return routeLength_; }
  int routeCell(int i) const { return route_[size_t(i)]; }

  void OnCreate() override;
  void OnUpdate() override;
  /// Lets go of both sticks: nothing the autopilot held outlives it (a demo game ending
  /// must not leave the next player's vehicle driving and firing).
  void OnDisable() override;
  void OnDestroy() override;

 private:
  // What a look found, kept as plain numbers until the next look.
  struct Threat {
    ObjectHandle object;
    Vec2 at, velocity;
    float reach = 0;      // how far its body (or deadly area) reaches from `at`
    float danger = 0;     // how much it matters to keep away (cost scale)
    float comfort = 0;    // distance from its edge kept when it can
    float chase = 0;      // units per second it closes in at, when it hunts the vehicle
    bool deadly = false;  // touching it ends the run
    bool hurtable = false;
    bool shield = false;  // stops shots but cannot be hurt
    float reward = 0;
  };
  struct Shot {
    Vec2 at, velocity;
  };
  struct Prize {
    Vec2 at;
    float value;
  };

  void Look(Vec2 me);
  void Plan(Vec2 me);
  void BuildGrid(Vec2 me);
  void ChooseTarget(Vec2 me);
  Vec2 Steer(Vec2 me);
  Vec2 Aim(Vec2 me);
  /// Whether the vehicle at `p` is clear of walls, pits, deadly reaches and cells about to be
  /// filled, `within` seconds from now; `open`: no blocked cell near, as the caller knows.
  bool SafeAt(Vec2 p, float within, bool open = false) const;
  /// The shots within 8 units of `me` and where each is from it now (`at`: the vehicle less
  /// the shot), for ShotRisk: the same for every heading the steering weighs.
  void GatherNearShots(Vec2 me);
  /// How badly the near shots would hit a vehicle driving at `velocity` over the next moment.
  float ShotRisk(Vec2 velocity) const;
  float WarningLeft() const;
  /// Whether any wall stands in the box of cells from the one holding `a` to the one holding `b`.
  bool WallsWithin(Vec2 a, Vec2 b) const;

  NavGrid grid_;
  ColliderList seen_;
  std::array<Threat, 96> threats_;
  std::array<Shot, 64> shots_;
  std::array<Shot, 64> nearShots_;
  int nearShotCount_ = 0;
  std::array<Prize, 16> prizes_;
  int threatCount_ = 0, shotCount_ = 0, prizeCount_ = 0;
  // Of the threats, the deadly ones and the shields, by index in order: most of the plan's
  // and the steering's tests concern only these.
  std::array<uint8_t, 96> deadly_{}, shields_{};
  int deadlyCount_ = 0, shieldCount_ = 0;
  std::array<float, NavGrid::kCells> deadline_{};
  std::array<uint8_t, NavGrid::kCells> marked_{};    // the coming layer's cells
  std::array<uint8_t, NavGrid::kCells> walls_{};     // cells whose walls stop shots
  std::array<uint64_t, NavGrid::kSize> wallRows_{};  // the same, a bit per column in each row
  std::array<uint8_t, NavGrid::kCells> plates_{};    // hot plates
  std::array<uint8_t, NavGrid::kCells> enclosed_{};  // of 8 directions, how many are shut within a few cells
  std::array<uint8_t, NavGrid::kCells> room_{};      // open cells in the 15 x 15 square round each
  std::array<uint16_t, (NavGrid::kSize + 1) * (NavGrid::kSize + 1)> openSums_{};
  uint32_t layoutOfRoom_ = 0;  // the grid's layout that enclosed_ and room_ were worked out for
  bool roomKnown_ = false;
  std::array<int16_t, 160> route_{};
  int routeLength_ = 0, routeNext_ = 0;
  int goal_ = -1;
  int target_ = -1;  // index into threats_, or -1
  float warningLeft_ = -1;
  float timeOfLook_ = 0;
  int framesToLook_ = 0, framesToPlan_ = 0;
  std::array<Vec2, 32> aimHistory_{};  // the aim of recent frames, for a reaction delay
  int aimHead_ = 0;
  float aimError_ = 0, timeOfAimError_ = -1;
  Vec2 lastMove_;
  Random rng_{0x5eed0fa11u};
  float gameOverSince_ = -1;
};

}  // namespace lf
