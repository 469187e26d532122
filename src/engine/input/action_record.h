#pragma once
// What the game read from the input in one logic frame, as a value: recorded for replays
// and handed back to the input on playback, so that a replay plays the same game whatever
// the bindings, devices or window size of the machine that plays it.
//
// The frame is taken once per logic frame, right after the input is read (the engine's
// after-input hook), and the game then reads that frame, so what is recorded is exactly
// what the game read. Frames are stored delta-encoded: a header byte of what changed since
// the frame before, then only the changed values. A value on the input's axis grid
// (Input::kAxisSteps per unit) is stored as a change of a small whole number of steps, any
// other as a whole float, so the encoding never loses anything.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/math.h"

namespace lf {

struct ActionFrame {
  enum Flags : uint8_t {
    kAnyDown = 1,
    kFocusLost = 2,
    kPointerHeld = 4,
    kPointerPressed = 8,
    kPointerReleased = 16,
    kPointerMoved = 32,
    kTouchActive = 64,
  };
  std::array<float, kMaxActions> axes{};  ///< GetAxis of every action
  uint32_t held = 0;                      ///< GetButton, one bit per action
  uint32_t down = 0;                      ///< GetButtonDown, one bit per action
  uint8_t flags = 0;
  uint8_t controllers = 0;  ///< controllerCount()
  Vec2 pointer;             ///< pointerCanvasPosition()

  bool operator==(const ActionFrame& o) const;
  /// What `input` answers now (call it with no playback frame set).
  static ActionFrame Capture(const Input& input);
};

/// Appends frames to a byte stream.
class ActionEncoder {
 public:
  void Append(const ActionFrame& f);
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  uint32_t frames() const { return frames_; }
  /// Back to an empty stream; keeps the memory (a new game records without allocating
  /// until it outgrows the last one).
  void Clear();
  /// The bytes so far have been taken (a recording written out as it goes): they are
  /// dropped, and the stream goes on from the last frame appended.
  void DropBytes() { bytes_.clear(); }
  void Reserve(size_t bytes) { bytes_.reserve(bytes); }

 private:
  std::vector<uint8_t> bytes_;
  ActionFrame last_;
  uint32_t frames_ = 0;
};

/// Reads frames back from a byte stream; every read is bounds-checked.
class ActionDecoder {
 public:
  ActionDecoder(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  /// The next frame into `out`; false at the end of the stream or on a damaged one
  /// (then error() says why).
  bool Next(ActionFrame& out);
  const std::string& error() const { return error_; }
  bool atEnd() const { return p_ == end_; }

 private:
  bool Fail(const char* why);
  bool Byte(uint8_t& v);
  bool Varint(uint32_t& v);
  bool Float(float& v);
  const uint8_t* p_;
  const uint8_t* end_;
  ActionFrame last_;
  std::string error_;
};

}  // namespace lf
