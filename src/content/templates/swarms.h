#pragma once
// The templates of the swarming creatures: the mouther and its swarm, the boid flock and
// its members, and Gnasty.
//
//   "Mouther"      one biting creature of a swarm (pool)
//   "Swarm"        a swarm that waits for "Go" (pool: Gnasty's vomit, wave spawners)
//   "MoutherSwarm" a swarm placed in a layer: it sends itself "Go" when the layer arrives
//   "FlockMember"  one member of a boid flock (pool)
//   "BoidFlock"    a flock of 20 (placed in a layer, or released by a spawner's "Go")
//   "Gnasty"       the vomiting brute (placed in a layer, removed for good when it dies)
#include <span>

namespace lf {
struct EnemyRecord;
}  // namespace lf

namespace lf::content {

/// Registers the kinds above from their records, with the layer items' parameters
/// ("MoutherSwarm size= speed=", "BoidFlock size=", "Gnasty health=").
void RegisterSwarmTemplates();
/// Their records.
std::span<const EnemyRecord> SwarmKindRecords();

}  // namespace lf::content
