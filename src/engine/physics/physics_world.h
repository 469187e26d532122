#pragma once
// 2D physics on Box2D (zero gravity). Placeholder until the physics layer lands.
namespace lf {
class Scene;
class PhysicsWorld {
 public:
  explicit PhysicsWorld(Scene&) {}
  /// One step of `dt` seconds of game time, followed by its contact reports.
  void Step(float /*dt*/) {}
};
}  // namespace lf
