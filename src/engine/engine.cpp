/*
 * Runs the game in fixed logic steps and measures what each one costs. Run picks the pace: a
 * headless run calls Frame in a plain loop, while a windowed one goes through Tick, which turns
 * elapsed real time into whole Frame calls and draws with the remainder as the blend factor. Frame
 * moves the subsystems on in a set order over one shared scene, then passes its cost to
 * RecordFrame. That fills a histogram and a ring of fixed size, which Stats reads back as
 * percentiles and a recent allocation count.
 */
#include "engine/engine.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/alloc_count.h"
#include "engine/log.h"
#include "engine/time.h"

namespace lf {

Engine* Engine::current_ = nullptr;

Engine::Engine(const EngineOptions& options)
    : options_(options),
      histogram_(new uint32_t[kBuckets]()),
      ringTime_(new float[kRing]()),
      ringAllocs_(new uint64_t[kRing]()) {
  current_ = this;
  if (const char* at = std::getenv("LAYERFALL_ALLOC_BACKTRACES")) allocBacktracesAt_ = float(std::atof(at));
  Time::SetFixedFrameTime(options.frameTime);
  physics_ = std::make_unique<PhysicsWorld>(scene_);
  Renderer::Options window = options.window;
  window.headless = options.headless;
  if (!renderer_.Init(window)) LF_ERROR("the renderer could not start");
  AudioMixer::current = &mixer_;
  // Without a device the game runs silent; the mixer is then pumped by the frame loop.
  if (options.audio && !options.headless) audio_.Open();
}

// The scene is emptied first, while physics, the mixer and current_ are still there for whatever
// its components do on leaving.
Engine::~Engine() {
  scene_.Clear();
  audio_.Close();
  if (AudioMixer::current == &mixer_) AudioMixer::current = nullptr;
  if (current_ == this) current_ = nullptr;
}

void Engine::PumpEvents() {
  if (options_.headless) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) quit_ = true;
    renderer_.HandleEvent(e);
    input_.HandleEvent(e);
  }
}

void Engine::Frame(float dt) {
  auto begin = std::chrono::steady_clock::now();
  if (allocBacktracesAt_ >= 0 && Time::unscaledTime() >= allocBacktracesAt_) {
    SetAllocationBacktraces(true);
    allocBacktracesAt_ = -1;
  }
  if (beforeFrame_) beforeFrame_();
  // Compared after EndOfFrame, where a pending load takes place, to tell RecordFrame that this
  // frame loaded a scene.
  const uint64_t loadsBefore = scene_.loadCount();
  input_.BeginFrame();
  PumpEvents();
  if (afterInput_) afterInput_();
  // Leaving before Time::BeginFrame keeps game time still, and the held frame stays out of the
  // stats.
  if (held_) return;
  Time::BeginFrame(dt);
  scene_.RunStartPhase();
  if (Time::deltaTime() > 0) physics_->Step(Time::deltaTime());
  scene_.RunUpdatePhase();
  scene_.RunScheduledCalls();
  scene_.RunRoutinePhase();
  animation_.Advance(Time::deltaTime());
  particles_.Advance(Time::deltaTime());
  camera_.Update(Time::deltaTime());
  scene_.EndOfFrame();
  renderer_.AfterLogicFrame(scene_);
  // Takes the unscaled dt, so sound keeps its pace when the time scale slows or stops the game.
  audio_.Pump(dt);
  auto end = std::chrono::steady_clock::now();
  RecordFrame(std::chrono::duration<double, std::milli>(end - begin).count(), scene_.loadCount() != loadsBefore);
}

void Engine::ResetPhysics() {
  // The old world goes before the new one is built, so the two never share the scene.
  physics_.reset();
  physics_ = std::make_unique<PhysicsWorld>(scene_);
}

void Engine::Draw(float alpha) { renderer_.Draw(scene_, alpha); }

void Engine::WatchFrames(int frames, double* worst) {
  watchedFrames_ = worst ? frames : 0;
  watch_ = worst;
}

void Engine::RecordFrame(double ms, bool loadedScene) {
  frames_++;
  if (watchedFrames_ > 0) {
    // A scene load ends the watch: the old scene's work is gone, and the load has its own figure.
    if (!loadedScene) *watch_ = std::max(*watch_, ms);
    watchedFrames_ = loadedScene ? 0 : watchedFrames_ - 1;
    if (watchedFrames_ == 0) watch_ = nullptr;
  }
  if (loadedScene) loadFrameMaxMs_ = std::max(loadFrameMaxMs_, ms);
  else if (ms > FrameStats::kSlowFrameMs) slowFrames_++;
  // 3.217 ms goes to bucket 321; anything from 200 ms up lands in the last one.
  int bucket = std::clamp(int(ms * 100.0), 0, kBuckets - 1);
  histogram_[size_t(bucket)]++;
  maxMs_ = std::max(maxMs_, ms);
  size_t slot = size_t(ringCount_ % kRing);
  ringTime_[slot] = Time::unscaledTime();
  ringAllocs_[slot] = AllocationCount();
  ringCount_++;
}

FrameStats Engine::Stats() const {
  FrameStats s;
  s.frames = frames_;
  s.maxMs = maxMs_;
  s.slowFrames = slowFrames_;
  s.loadFrameMaxMs = loadFrameMaxMs_;
  // Finds the first bucket where the running count passes q of all frames and returns its middle:
  // with 1000 frames and q = 0.99 that is the 991st cheapest, and bucket 321 gives 3.215 ms.
  auto percentile = [&](double q) {
    uint64_t target = uint64_t(q * double(frames_));
    uint64_t seen = 0;
    for (int i = 0; i < kBuckets; i++) {
      seen += histogram_[size_t(i)];
      if (seen > target) return (i + 0.5) / 100.0;
    }
    return maxMs_;
  };
  if (frames_ > 0) {
    s.medianMs = percentile(0.5);
    s.p99Ms = percentile(0.99);
    s.p999Ms = percentile(0.999);
  }
  if (ringCount_ > 0) {
    uint64_t newest = ringCount_ - 1;
    float endTime = ringTime_[size_t(newest % kRing)];
    uint64_t oldest = ringCount_ > kRing ? ringCount_ - kRing : 0;
    uint64_t from = newest;
    while (from > oldest && ringTime_[size_t((from - 1) % kRing)] >= endTime - 10.0f) from--;
    // The ring holds running totals taken at the end of each frame, so the difference leaves out
    // what the oldest frame itself allocated.
    s.allocationsLast10s = ringAllocs_[size_t(newest % kRing)] - ringAllocs_[size_t(from % kRing)];
  }
  return s;
}

void Engine::Run(double seconds, std::function<void()> finished) {
  const float dt = options_.frameTime;
  finished_ = std::move(finished);
  if (options_.headless) {
    // Fixed frame time, as fast as the machine goes; unscaled time counts frames.
    uint64_t frames = seconds > 0 ? uint64_t(std::llround(seconds / double(dt))) : UINT64_MAX;
    for (uint64_t i = 0; i < frames && !quitRequested(); i++) Frame(dt);
    Draw(1.0f);
    if (finished_) finished_();
    return;
  }
  runSeconds_ = seconds;
  elapsed_ = 0;
  accumulator_ = 0;
  // Starts the clock here, so that time spent before the loop is not owed as logic frames.
  lastTick_ = NowSeconds();
#ifdef __EMSCRIPTEN__
  // The browser calls a tick once per displayed frame; the page's own loop must not block.
  emscripten_set_main_loop_arg(
      [](void* self) {
        Engine& engine = *static_cast<Engine*>(self);
        if (engine.Tick()) return;
        emscripten_cancel_main_loop();
        if (engine.finished_) engine.finished_();
      },
      this, 0, 1);
#else
  double nextFrame = NowSeconds();
  while (Tick()) {
    if (!options_.window.vsync) {
      SDL_Delay(1);
    } else if (!renderer_.presentWaitsForDisplay()) {
      // Nothing waits for the display's refresh (SDL's software renderer): wait here, so
      // that the game draws as often as the screen shows a picture and no more.
      double period = 1.0 / renderer_.refreshRate();
      double now = NowSeconds();
      // Deadlines advance by whole periods to avoid drift, but never lag more than one period
      // behind now, so a stall is not followed by a burst of unpaced draws.
      nextFrame = std::max(nextFrame + period, now - period);
      if (nextFrame > now) SDL_Delay(Uint32((nextFrame - now) * 1000.0));
    }
  }
  if (finished_) finished_();
#endif
}

double Engine::NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool Engine::Tick() {
  const float dt = options_.frameTime;
  double now = NowSeconds();
  // With dt at 1/60 s, 40 ms at speed 1 runs two frames and leaves 6.7 ms, drawn at alpha 0.4;
  // speed 2 makes it 80 ms and four frames.
  accumulator_ += (now - lastTick_) * speed_;
  lastTick_ = now;
  int steps = 0;
  while (accumulator_ >= dt && steps < options_.maxCatchUpFrames * speed_) {
    Frame(dt);
    elapsed_ += dt;
    accumulator_ -= dt;
    steps++;
  }
  if (steps == options_.maxCatchUpFrames * speed_ && accumulator_ >= dt) accumulator_ = 0;  // drop the rest of a stall
  Draw(float(accumulator_ / dt));
  // elapsed_ adds up logic time, so a dropped stall does not shorten the run.
  return !quitRequested() && (runSeconds_ <= 0 || elapsed_ < runSeconds_);
}

}  // namespace lf
