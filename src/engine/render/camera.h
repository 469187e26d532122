#pragma once
// The 2D camera. Placeholder until the presentation layer lands.
namespace lf {
class CameraSystem {
 public:
  void Update(float /*dt*/) {}
};
}  // namespace lf
