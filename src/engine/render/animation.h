#pragma once
// Animators. Placeholder until the presentation layer lands.
namespace lf {
class AnimationSystem {
 public:
  /// Advances every animator by dt seconds of game time and fires their events.
  void Advance(float /*dt*/) {}
};
}  // namespace lf
