#pragma once
// Input mapping. Placeholder until the presentation layer lands.
union SDL_Event;
namespace lf {
class Input {
 public:
  /// Called before the frame's events are read.
  void BeginFrame() {}
  void HandleEvent(const SDL_Event&) {}
};
}  // namespace lf
