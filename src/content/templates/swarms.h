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
#include <array>
#include <vector>

namespace lf {
struct Template;
}  // namespace lf

namespace lf::content {

/// Registers the templates above and the layer items' parameter hooks ("MoutherSwarm
/// size= speed=", "BoidFlock size=", "Gnasty health=").
void RegisterSwarmTemplates();

/// The object pool's entries of these kinds that the pool's name list does not bring
/// already ("Mouther" and "Swarm" are in it): "FlockMember" and "BoidFlock" (null where one is not registered).
std::array<const Template*, 2> SwarmPoolTemplates();

}  // namespace lf::content
