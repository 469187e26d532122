#pragma once
// Game time: a 32-bit float of seconds since the application started, advancing by the
// scaled frame time (so it stands still while the time scale is 0), not reset by a scene
// load. A change of time scale takes effect from the next frame.
// The clocks are summed in double and read as 32-bit floats: a float sum of 1/60 s steps
// falls 3 % behind in a day and stops advancing after about six, while the double keeps
// frames x frame time exact for years, and the game logic still sees the 32-bit value.
#include <cstdint>

namespace lf {

class Time {
 public:
  static float time() { return s().time; }
  /// The scaled duration of the current frame (0 while paused).
  static float deltaTime() { return s().deltaTime; }
  static float unscaledTime() { return s().unscaledTime; }
  static float unscaledDeltaTime() { return s().unscaledDeltaTime; }
  static float timeScale() { return s().pendingScale; }
  /// Takes effect from the next frame.
  static void SetTimeScale(float scale) { s().pendingScale = scale < 0 ? 0 : scale; }
  /// Frames begun since start (the first frame is 1).
  static uint64_t frameCount() { return s().frame; }
  /// The fixed duration of one logic frame (1/60 by default).
  static float fixedFrameTime() { return s().fixedDelta; }

  // Driven by the engine's frame loop.
  static void BeginFrame(float unscaledDt) {
    State& t = s();
    t.frame++;
    t.scale = t.pendingScale;
    t.unscaledDeltaTime = unscaledDt;
    t.unscaledSum += double(unscaledDt);
    t.unscaledTime = float(t.unscaledSum);
    t.deltaTime = unscaledDt * t.scale;
    t.timeSum += double(t.deltaTime);
    t.time = float(t.timeSum);
  }
  static void SetFixedFrameTime(float dt) { s().fixedDelta = dt; }
  /// Back to the state at application start (tests).
  static void Reset() { s() = State{}; }

  /// The whole clock, as a value: a replay starts its game at the very clock the
  /// recorded game started at, because timers compare 32-bit floats and the same sum
  /// rounds differently at another time.
  struct State {
    float time = 0, deltaTime = 0, unscaledTime = 0, unscaledDeltaTime = 0;
    double timeSum = 0, unscaledSum = 0;
    float scale = 1, pendingScale = 1;
    float fixedDelta = 1.0f / 60.0f;
    uint64_t frame = 0;
  };
  static State Save() { return s(); }
  static void Restore(const State& state) { s() = state; }

 private:
  static State& s() {
    static State state;
    return state;
  }
};

}  // namespace lf
