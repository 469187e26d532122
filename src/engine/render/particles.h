#pragma once
// Particle emitters. Placeholder until the presentation layer lands.
namespace lf {
class ParticleSystems {
 public:
  /// Advances every emitter by dt seconds and reports particle collisions.
  void Advance(float /*dt*/) {}
};
}  // namespace lf
