/*
 * Carries out a kill's consequences as three steps, reward, trace and remains, which PayKill runs
 * in the sequence the reward's order selects. Only the reward step depends on `rewarded`. The
 * dropper, pool and score controller are found through their `current` pointers, and whatever is
 * null just drops its share.
 */
#include "core/kill_reward.h"

#include "core/object_pool.h"
#include "core/run_facts.h"
#include "engine/game_object.h"
#include "engine/trace.h"
#include "pickups/pickup_dropper.h"
#include "score/score_controller.h"

namespace lf {

namespace {

void Pay(const KillReward& r, Vec3 at) {
  if (PickupDropper* dropper = PickupDropper::current)
    for (int i = 0; i < r.pickupChances; i++) dropper->SpawnPickupWithChance(at);
  // A multiplier step with 0 points still goes through; with neither, the score is left alone.
  if (r.stepsMultiplier || r.points != 0) PayPoints(r.points, r.stepsMultiplier);
}

void Leave(const KillReward& r, Vec3 at) {
  if (!r.leaves) return;
  if (ObjectPool* pool = ObjectPool::current)
    if (GameObject* left = pool->Instantiate(r.leaves)) left->SetPosition(at.xy());
}

void TraceKill(const KillReward& r, Vec3 at, bool rewarded) {
  RunFacts::Tell({RunFact::Kind::Kill, 0, rewarded, {}});
  // The game-over overlay counts the kills the score table counts: every rewarded one.
  if (rewarded)
    if (ScoreController* score = ScoreController::current) score->kills++;
  // The points traced are the reward's own figure, whether or not a score controller was there to
  // receive them.
  Trace::Event("kill",
               {{"kind", r.kind}, {"points", rewarded ? r.points : 0}, {"x", at.x}, {"y", at.y}, {"reward", rewarded}});
}

}  // namespace

void PayPoints(int32_t points, bool stepsMultiplier) {
  ScoreController* score = ScoreController::current;
  if (!score) return;
  if (stepsMultiplier) score->IncreaseMultiplier();
  score->AddScore(points);
}

void PayKill(const KillReward& r, Vec3 at, bool rewarded) {
  switch (r.order) {
    case KillOrder::PayTraceLeave:
      if (rewarded) Pay(r, at);
      TraceKill(r, at, rewarded);
      Leave(r, at);
      break;
    case KillOrder::LeavePayTrace:
      Leave(r, at);
      if (rewarded) Pay(r, at);
      TraceKill(r, at, rewarded);
      break;
    case KillOrder::TraceLeavePay:
      TraceKill(r, at, rewarded);
      Leave(r, at);
      if (rewarded) Pay(r, at);
      break;
  }
}

}  // namespace lf
