#pragma once
// Drawing on SDL2. Windowed, the renderer draws into an SDL window with a hardware
// accelerated SDL_Renderer where one exists (software otherwise); headless, the same
// drawing code draws into an offscreen surface through SDL's software renderer, which
// needs no video device at all, so that a frame can be saved as a PNG.
//
// Each Draw collects the commands of every registered Drawable into one DrawList, sorts
// it once (world commands by sorting layer, order, then submission; screen-space
// commands after every world one, by order, then submission) and draws it in a batch.
//
// Coordinates: world commands are in world units through the camera. Screen-space (UI)
// commands are in canvas pixels: output pixels / uiScale(), origin top-left, y down.
// World text (Kind::Text, not screen space) is centred on `position` and `scale.x` is
// the size of one font pixel in world units; screen-space text has its top-left corner
// at `position` and `textScale` canvas pixels per font pixel.
//
// SDL's types stay out of this header so that game code never sees them.
#include <memory>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/math.h"
#include "engine/render/draw_list.h"

union SDL_Event;

namespace lf {

class Scene;
class CameraSystem;

class Renderer {
 public:
  struct Options {
    bool headless = true;
    int width = 1280, height = 720;  ///< window size (points) or offscreen size (pixels)
    bool fullscreen = false;
    bool vsync = true;
    /// Sprites as textured triangles in batches, from atlas pages: -1 on every renderer but
    /// SDL's software one (which blits), 1 always (tests of the batching path headless).
    int batching = -1;
  };

  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;  // owns the window and its textures
  Renderer& operator=(const Renderer&) = delete;

  /// Opens the window (initialising SDL video if needed) or the offscreen surface.
  /// Returns false when neither could be made; drawing then does nothing.
  bool Init(const Options& options);
  /// Closes the window and frees every texture (also done by the destructor).
  void Shutdown();
  bool ready() const;
  bool headless() const { return options_.headless; }
  /// "software (offscreen)", "opengl", ... : the SDL render driver in use.
  const std::string& backendName() const { return backend_; }

  /// Window events: resizes, F11 and Alt+Enter toggle fullscreen.
  void HandleEvent(const SDL_Event& e);
  /// Draws the scene; `alpha` interpolates placements between the last two logic frames.
  void Draw(Scene& scene, float alpha);
  /// Called after every logic frame: while frames are being drawn (always in a window; in
  /// a headless run only around the frames it draws), drawables that moved remember their
  /// placement.
  void AfterLogicFrame(Scene& scene);
  /// Writes the last drawn frame as an 8-bit RGBA PNG. False if it cannot.
  bool SaveScreenshot(const std::string& path, std::string* error = nullptr);
  /// The last drawn frame's pixels (empty when nothing can be read back).
  Image ReadFrame();

  /// Components register while enabled. Not to be called from inside Collect().
  void AddDrawable(Drawable* d);
  void RemoveDrawable(Drawable* d);
  size_t drawableCount() const { return drawables_.size() - holes_; }

  /// Borderless desktop fullscreen on or off (windowed only). Leaving it gives the window
  /// back the size it had, also where no window manager would.
  void SetFullscreen(bool on);
  /// Whether the window really is fullscreen now (however it got there or left it).
  bool fullscreen() const;
  /// The mouse pointer's shape over the window (a crosshair for aiming in the arena).
  enum class PointerShape : uint8_t { Arrow, Crosshair };
  void SetPointerShape(PointerShape shape);
  PointerShape pointerShape() const { return pointerShape_; }
  /// Wait for the display's refresh when presenting (windowed only).
  void SetVsync(bool on);
  bool vsync() const { return options_.vsync; }
  /// Whether presenting a frame waits for the display (vsync that the renderer really does).
  bool presentWaitsForDisplay() const;
  /// The display's refresh rate in frames per second (60 where it cannot be told).
  double refreshRate() const;

  /// The drawing area in output pixels (real pixels on a high-density display).
  Vec2 outputSize() const { return output_; }
  /// The UI canvas in canvas pixels: outputSize() / uiScale().
  Vec2 canvasSize() const;
  /// Output pixels per canvas pixel: a whole number so that the pixel font stays crisp.
  /// Automatic: the reference canvas is about 480 pixels tall (720p gives 1, 1080p gives 2).
  /// A chosen scale is kept as far as the canvas stays at least 640 x 360 (the smallest
  /// the screens are laid out for).
  int uiScale() const;
  /// The largest scale a choice can have here (the canvas stays at least 640 x 360).
  int largestUiScale() const;
  /// The player's UI scale: 0 automatic, else 1 to 3.
  void SetUiScaleChoice(int scale) { uiScaleChoice_ = scale < 0 ? 0 : scale > 3 ? 3 : scale; }
  int uiScaleChoice() const { return uiScaleChoice_; }

  /// The colour every frame starts from (the arena's backdrop).
  void SetClearColor(Color c) { clearColor_ = c; }
  Color clearColor() const { return clearColor_; }
  /// The camera drawn through; by default the running engine's.
  void SetCamera(CameraSystem* camera) { camera_ = camera; }
  CameraSystem& camera();

  /// What the last Draw did (tests, benchmarks, the debug overlay).
  struct FrameInfo {
    int commands = 0;  ///< collected
    int drawn = 0;     ///< sent to SDL
    int culled = 0;    ///< world commands outside the view
    int batches = 0;   ///< geometry calls (batching renderers; 0 on the software one)
    /// The height of the smallest capital letter drawn, in window pixels (0: no text).
    float smallestTextPx = 0;
  };
  const FrameInfo& lastFrame() const { return info_; }
  /// The commands of the last drawn frame, as collected (before sorting).
  DrawList& drawList() { return list_; }

 private:
  struct Backend;
  void UpdateOutputSize();
  void Compact();
  void Render();
  void RenderCommand(const DrawCommand& c);

  Options options_;
  std::unique_ptr<Backend> sdl_;
  std::string backend_;
  std::vector<Drawable*> drawables_;
  size_t holes_ = 0;
  DrawList list_;
  std::vector<uint64_t> keys_;  // sort keys, reused every frame
  Vec2 output_{1280, 720};
  int uiScaleChoice_ = 0;
  PointerShape pointerShape_ = PointerShape::Arrow;
  int windowedW_ = 0, windowedH_ = 0;  // the window's size before it went fullscreen
  Vec2 window_{1280, 720};
  Color clearColor_{0.071f, 0.086f, 0.114f, 1.0f};
  CameraSystem* camera_ = nullptr;
  FrameInfo info_;
  bool drawnOnce_ = false;
  SnapshotClock clock_;
  uint64_t lastDrawnFrame_ = 0;  // clock_.frame when Draw last ran
  bool recording_ = false;
};

}  // namespace lf
