#pragma once
// The engine: owns the scene and the platform systems and runs logic frames at a fixed
// rate. Frame() is the whole order of one logic frame, top to bottom.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/physics/physics_world.h"
#include "engine/platform.h"
#include "engine/render/animation.h"
#include "engine/render/camera.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "engine/input/input.h"
#include "engine/scene.h"

namespace lf {

struct EngineOptions {
  bool headless = true;
  float frameTime = 1.0f / 60.0f;  // seconds of logic per frame
  int maxCatchUpFrames = 4;        // after a stall, the rest of the lost time is dropped
  Renderer::Options window;
  bool audio = true;  // open an audio device (never in headless runs)
};

/// What the engine measured, for the report.
struct FrameStats {
  uint64_t frames = 0;
  double medianMs = 0, p99Ms = 0, p999Ms = 0, maxMs = 0;  // update + physics cost per logic frame
  uint64_t slowFrames = 0;                                ///< frames over kSlowFrameMs that loaded no scene
  double loadFrameMaxMs = 0;                              ///< the slowest frame that loaded a scene (a restart, say)
  uint64_t allocationsLast10s = 0;
  static constexpr double kSlowFrameMs = 4.0;
};

class Engine {
 public:
  explicit Engine(const EngineOptions& options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine* current() { return current_; }

  Scene& scene() { return scene_; }
  PhysicsWorld& physics() { return *physics_; }
  Renderer& renderer() { return renderer_; }
  Input& input() { return input_; }
  AnimationSystem& animation() { return animation_; }
  ParticleSystems& particles() { return particles_; }
  CameraSystem& camera() { return camera_; }
  AudioMixer& mixer() { return mixer_; }
  bool audioOpen() const { return audio_.IsOpen(); }
  const EngineOptions& options() const { return options_; }

  /// One logic frame of `dt` unscaled seconds, in this order (each phase: what it reads
  /// -> what it writes):
  ///    1. the before-frame hook (input scripts): the script -> injected input
  ///    2. input.BeginFrame: devices, controllers -> last frame's edges cleared, sticks
  ///    3. PumpEvents: SDL's event queue -> input state, window size, quit request
  ///    4. Time::BeginFrame: dt, time scale -> deltaTime, time, frameCount
  ///    5. start phase: components added since the last frame -> their OnStart
  ///    6. physics step (only when deltaTime > 0): placements, bodies, colliders ->
  ///       moved placements, then the buffered contact reports to both sides
  ///    7. OnUpdate of every active component, in update order: anything -> anything
  ///    8. scheduled calls (Invoke) whose time has come
  ///    9. routines whose wait is over, each resumed once
  ///   10. animators: deltaTime -> sprite frames, clip events (messages)
  ///   11. particles: deltaTime -> particle positions, bursts, finished systems
  ///   12. camera: deltaTime, its target's placement -> centre, shake offset
  ///   13. end of frame: removals asked for this frame, then a pending scene load
  ///   14. renderer.AfterLogicFrame: moved drawables' placements -> the previous
  ///       placement Draw interpolates from (only while frames are being drawn)
  ///   15. audio.Pump: without an open device, the mixer's voices moved on by dt
  /// then the frame's cost goes into the stats (RecordFrame).
  void Frame(float dt);
  /// Draws the scene, interpolating placements by `alpha` between the last two frames.
  void Draw(float alpha);
  /// Runs until quit or until `seconds` of unscaled time have passed (<= 0: no limit),
  /// then calls `finished`. Headless runs go as fast as they can at the fixed frame time;
  /// windowed runs keep real time through Tick(). In a browser the page drives Tick() once
  /// per displayed frame and Run() does not come back: `finished` is how the run ends.
  void Run(double seconds, std::function<void()> finished = {});
  /// One displayed frame in real time: the logic frames that are due (at most
  /// maxCatchUpFrames, the rest of a stall dropped), then drawing. False when the run is over.
  bool Tick();

  /// Called at the top of every logic frame, before input is read (input scripts).
  void SetBeforeFrame(std::function<void()> hook) { beforeFrame_ = std::move(hook); }
  /// Called in every logic frame right after input is read, before the start phase:
  /// where replays record what the game is about to read, or hand a recorded frame back.
  void SetAfterInput(std::function<void()> hook) { afterInput_ = std::move(hook); }
  /// While held, a logic frame reads input (and runs the after-input hook) and stops
  /// there: the game stands still on its frame, the view is drawn, and whoever holds it
  /// can still read keys (watching a replay: pause and single steps).
  void SetHeld(bool held) { held_ = held; }
  bool held() const { return held_; }
  /// Logic frames per frame of real time in windowed runs (1 normally; 2 or 4 to watch a
  /// replay faster). Headless runs go as fast as they can anyway.
  void SetSpeed(int framesPerFrame) { speed_ = framesPerFrame < 1 ? 1 : framesPerFrame; }
  int speed() const { return speed_; }
  bool quitRequested() const { return quit_ || scene_.quitRequested() || platform::EndRequested() != 0; }
  void RequestQuit() { quit_ = true; }

  FrameStats Stats() const;
  /// Counts the cost of this logic frame and of the `frames` - 1 after it (update and
  /// physics, as in the stats) into `*worst`, which keeps the most any one of them took,
  /// in ms: what a piece of work costs the frames it reaches into (an object woken now
  /// starts and joins the physics at the top of the next frame). One watch at a time: a
  /// new one ends the last, and so does a frame that loads a scene (not counted). `worst`
  /// must outlive the watch.
  void WatchFrames(int frames, double* worst);

  /// A new, empty physics world in place of the old one, so that a new game does not
  /// depend on what the last one left in the broad phase's free lists. Only between
  /// scenes: the scene must hold no body or collider.
  void ResetPhysics();

 private:
  void PumpEvents();
  void RecordFrame(double ms, bool loadedScene);
  static double NowSeconds();

  static Engine* current_;
  EngineOptions options_;
  AudioMixer mixer_;
  AudioDevice audio_{mixer_};
  Scene scene_;
  std::unique_ptr<PhysicsWorld> physics_;
  Renderer renderer_;
  Input input_;
  AnimationSystem animation_;
  ParticleSystems particles_;
  CameraSystem camera_;
  std::function<void()> beforeFrame_;
  std::function<void()> finished_;
  double runSeconds_ = 0, elapsed_ = 0, accumulator_ = 0, lastTick_ = 0;  // the real-time loop
  std::function<void()> afterInput_;
  bool held_ = false;
  int speed_ = 1;
  bool quit_ = false;
  bool sdlVideo_ = false;
  float allocBacktracesAt_ = -1;  // LAYERFALL_ALLOC_BACKTRACES

  // Frame cost histogram in 10 microsecond buckets up to 200 ms (fixed memory).
  static constexpr int kBuckets = 20000;
  std::unique_ptr<uint32_t[]> histogram_;
  double maxMs_ = 0;
  uint64_t frames_ = 0;
  uint64_t slowFrames_ = 0;
  double loadFrameMaxMs_ = 0;
  int watchedFrames_ = 0;  // WatchFrames: frames left to count
  double* watch_ = nullptr;
  // (unscaled time, allocations so far) per frame, a ring for the last-10-s figure.
  static constexpr int kRing = 16384;
  std::unique_ptr<float[]> ringTime_;
  std::unique_ptr<uint64_t[]> ringAllocs_;
  uint64_t ringCount_ = 0;
};

}  // namespace lf
