#pragma once
// Routines across frames, as C++20 coroutines:
//
//   lf::Routine PlayerController::FlashForDamage() {
//     ...
//     co_await lf::NextFrame();          // resumes in the next frame's routine phase
//     co_await lf::WaitSeconds(1.5f);    // resumes once game time reaches the wake time
//     co_await lf::WaitUntil([&] { return done; });
//   }
//   StartRoutine("FlashForDamage", FlashForDamage());
//
// The first step runs inside StartRoutine. Coroutine frames come from a recycling
// allocator, so starting a routine in steady play allocates nothing.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/coroutine.h"
#include "engine/recycling_allocator.h"

namespace lf {

enum class WaitKind : uint8_t { None, Frame, Seconds, Until };

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    float wakeTime = 0;      // game time, for Seconds
    uint64_t waitFrame = 0;  // frame in which a Frame wait was set
    bool (*until)(void*) = nullptr;
    void* untilContext = nullptr;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    static void* operator new(size_t size) { return detail::AllocateRecycled(size); }
    static void operator delete(void* p, size_t size) { detail::FreeRecycled(p, size); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  /// Hands the coroutine to the scheduler (which then owns it).
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

/// Current frame number and game time, as the waits need them (see time.h).
uint64_t RoutineFrameNumber();
float RoutineGameTime();

/// Wait one frame: resumes in the next frame's routine phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Frame;
    h.promise().waitFrame = RoutineFrameNumber();
  }
  void await_resume() const noexcept {}
};

/// Wait a number of seconds of game time (stands still while the time scale is 0).
struct WaitSeconds {
  float seconds;
  explicit WaitSeconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = WaitKind::Seconds;
    h.promise().wakeTime = RoutineGameTime() + seconds;
  }
  void await_resume() const noexcept {}
};

/// Wait until a condition holds; checked once per routine phase.
template <class F>
struct WaitUntilAwaiter {
  F condition;
  bool await_ready() { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    h.promise().wait = WaitKind::Until;
    h.promise().waitFrame = RoutineFrameNumber();
    h.promise().until = [](void* self) { return static_cast<WaitUntilAwaiter*>(self)->condition(); };
    h.promise().untilContext = this;
  }
  void await_resume() const noexcept {}
};
template <class F>
WaitUntilAwaiter<F> WaitUntil(F condition) {
  return WaitUntilAwaiter<F>{std::move(condition)};
}

}  // namespace lf
