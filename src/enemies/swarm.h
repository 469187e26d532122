#pragma once
// A swarm: a group centre that heads straight for the player carrying its mouthers as
// children. It waits for "Go" (a spawner's, or Gnasty's when it throws one up), then
// takes `swarmSize` mouthers from the object pool and counts them down as they die; the
// last death brings three pickup chances at that mouther's place and switches the swarm
// off, back to the pool.
//
// The centre carries its mouthers: it moves its own placement at `moveSpeed` and every
// mouther's body goes with it, wobbling and pulled back on top of that. A swarm given a
// physics body moves that instead; its members then fly on their own bodies and are not
// carried (their speed must keep up with the centre's).
//
// `swarmSize` is what the scene sets and, after "Go", the number still alive. The size
// the scene gave is kept apart, so a swarm the pool hands out again releases its full
// size once more instead of the nothing its count ended on.
#include "engine/component.h"
#include "core/messages.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace lf {

class Rigidbody;
class Mouther;

class MoutherSwarm : public Component {
  LF_COMPONENT(MoutherSwarm)

 public:
  static void RegisterMessages(MessageTable<MoutherSwarm>& m) {
    m.On(msg::kGo, &MoutherSwarm::Go);
    m.On(msg::kThisDied, &MoutherSwarm::ThisDied);
  }

  Ref<Rigidbody> rb;     ///< fetched on "Go"; none on the game's swarm (see above)
  int swarmSize = 10;    ///< released on "Go"; afterwards the number still alive
  Vec2 targetDirection;  ///< from the swarm to the player, refreshed every frame
  float moveSpeed = 5;   ///< units per second

  static constexpr int kPickupChances = 3;

  /// Releases the swarm's full size of mouthers at its centre.
  void Go();
  /// A member died: counts it and switches it off; the last one ends the swarm.
  void ThisDied(Mouther* child);

  /// The size every "Go" releases (the scene's `swarmSize`, read at the first "Go").
  int fullSize() const { return fullSize_; }

  void OnWarmUp() override;
  void OnUpdate() override;

 private:
  int fullSize_ = -1;      // not read yet
  bool released_ = false;  // members are out: `swarmSize` counts the living
};

/// For a group placed straight into a layer (a swarm or a flock) rather than released by
/// a spawner: sends its own object "Go" at its first run, unless a "Go" came already.
class GoWhenPlaced : public Component {
  LF_COMPONENT(GoWhenPlaced)

 public:
  static void RegisterMessages(MessageTable<GoWhenPlaced>& m) { m.On(msg::kGo, &GoWhenPlaced::Go); }
  void Go() { went_ = true; }
  void OnStart() override;

 private:
  bool went_ = false;
};

}  // namespace lf
