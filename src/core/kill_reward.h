#pragma once
// What a kill pays, in one place. Every enemy and boss describes its kill as a
// KillReward and hands it to PayKill, which gives the pickup chances, the multiplier step
// and the points, writes the one "kill" trace and leaves the splat (or blast) behind.
// A boss's killing hit pays nothing itself (its reward has no points); its bursts pay
// through PayPoints as it goes up.
#include <cstdint>

#include "engine/math.h"

namespace lf {

/// When what a kill leaves appears, measured against the reward and the trace. Each kind
/// keeps the order it has always had: the pool hands out the same copies and the random
/// numbers fall to the same draws.
enum class KillOrder : uint8_t {
  PayTraceLeave,  ///< pickups, multiplier, points; the trace; what it leaves (most enemies)
  LeavePayTrace,  ///< what it leaves first, then the reward and the trace (turrets)
  TraceLeavePay,  ///< the trace, what it leaves, then the reward (a flock member)
};

struct KillReward {
  const char* kind;              ///< the trace's "kind": the dying component's type name
  int32_t points = 0;            ///< what a rewarded kill adds (0: nothing, as a boss's hit)
  bool stepsMultiplier = false;  ///< whether a rewarded kill raises the multiplier first
  int pickupChances = 0;         ///< chances at a pickup from the dropper, each rolled alone
  const char* leaves = nullptr;  ///< the pool template placed where it died (null: nothing)
  KillOrder order = KillOrder::PayTraceLeave;
};

/// Pays a kill at `at`. An unrewarded kill (the removal amount, a bite that costs the
/// biter its life) still writes the trace (with 0 points) and leaves its splat.
void PayKill(const KillReward& reward, Vec3 at, bool rewarded);

/// Points outside a kill's own moment: a boss's bursts and explosions as it dies, with a
/// multiplier step first when `stepsMultiplier`.
void PayPoints(int32_t points, bool stepsMultiplier = true);

}  // namespace lf
