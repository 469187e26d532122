#pragma once
// Drawing on SDL2. Placeholder until the presentation layer lands.
#include <string>
union SDL_Event;
namespace lf {
class Scene;
class Renderer {
 public:
  struct Options {
    bool headless = true;
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool vsync = true;
  };
  bool Init(const Options&) { return true; }
  void HandleEvent(const SDL_Event&) {}
  /// Draws the scene; `alpha` interpolates placements between the last two logic frames.
  void Draw(Scene&, float /*alpha*/) {}
  /// Called after every logic frame: remembers placements for interpolation.
  void AfterLogicFrame(Scene&) {}
  bool SaveScreenshot(const std::string&) { return false; }
};
}  // namespace lf
