#pragma once
// The autopilot (--bot): drives the vehicle as a decent player would, for the demo mode
// and soak tests. It sees the game only as a player does, through what lies around the
// vehicle (an overlap query of the arena), and drives it only through the input: the
// left stick steers away from enemies, shots and hazards and towards pickups, the right
// stick aims at the nearest threat. On the game-over screen it presses a key.
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace lf {

class Collider;
class GameObject;
class Pickup;
class PlayerController;

class Autopilot : public Component {
  LF_COMPONENT(Autopilot)

 public:
  float senseRadius = 14;     ///< world units around the vehicle that it looks at
  float aimRange = 13;        ///< fires at threats this close
  float enemyComfort = 5;     ///< keeps at least this far from enemies when it can
  float hazardComfort = 1.6f; ///< distance from a hazard's centre it steers off at
  float restartDelay = 1.5f;  ///< seconds on the finished game-over screen before a key

  /// The steering of one frame from what lies around `me` (exposed for tests).
  struct Decision {
    Vec2 move;  ///< left stick
    Vec2 aim;   ///< right stick (zero: hold fire)
  };
  Decision Decide(Vec2 me);
  /// Whether a pickup is worth going for: health and armour only when the bar is not
  /// nearly full.
  static bool Wanted(const Pickup& p, const PlayerController& player);
  /// The push off the cells the coming layer marks (zero outside a warning).
  static Vec2 AwayFromComingCells(Vec2 me);
  /// Whether shooting at `o` can hurt it: not the snake's head, a wrecked or still
  /// sleeping segment, nor a tank already exploding (they are still kept away from).
  static bool Hurtable(const GameObject& o);

  void OnCreate() override;
  void OnUpdate() override;

 private:
  std::vector<Collider*> seen_;
  float gameOverSince_ = -1;
};

}  // namespace lf
