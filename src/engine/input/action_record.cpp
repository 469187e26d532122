/*
 * Turns per-frame input states into a compact byte stream and back. Capture samples the live
 * Input; Append writes a header byte saying which fields differ from the previous frame, then only
 * those fields. Next reads them in the same order onto a copy of its last frame, so frames have to
 * be decoded from the start without gaps. Damaged data ends decoding: Fail keeps the first message
 * and moves the read position to the end.
 */
#include "engine/input/action_record.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/bit_cast.h"

namespace lf {

namespace {

static_assert(kMaxActions <= 32, "held and down keep one bit per action in 32 bits");
// Shifting a 32-bit value by 32 is undefined, so a full set of actions needs its own case.
constexpr uint32_t kAllActions = kMaxActions == 32 ? ~0u : (1u << kMaxActions) - 1;

// The fields follow the header in the order of these bits. kRawAxes only qualifies kAxesChanged,
// and a header with kUnused set is refused.
enum Header : uint8_t {
  kAxesChanged = 1,
  kRawAxes = 2,
  kHeldChanged = 4,
  kDownChanged = 8,
  kFlagsChanged = 16,
  kControllersChanged = 32,
  kPointerChanged = 64,
  kUnused = 128,
};

constexpr float kSteps = float(Input::kAxisSteps);

// NaN and infinity fail the range comparison, so they count as off the grid.
bool OnGrid(float v) {
  float q = v * kSteps;  // exact: the steps are a power of two
  return std::fabs(q) <= kSteps && q == std::floor(q);
}
// An off-grid value counts as 0. Encoder and decoder both apply this to the previous value, so
// after a raw float they measure the next step from the same base.
int32_t GridOf(float v) { return OnGrid(v) ? int32_t(v * kSteps) : 0; }

// Compares bits, so a NaN equals an identical NaN and does not look like a change in every frame.
bool Same(float a, float b) { return BitCast<uint32_t>(a) == BitCast<uint32_t>(b); }

// Seven bits per byte, lowest first, with the top bit meaning that more follow: 300 becomes 0xAC
// 0x02.
void PutVarint(std::vector<uint8_t>& out, uint32_t v) {
  while (v >= 0x80) {
    out.push_back(uint8_t(v | 0x80));
    v >>= 7;
  }
  out.push_back(uint8_t(v));
}

void PutFloat(std::vector<uint8_t>& out, float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  // Lowest byte first whatever the machine's own order, so a recording reads the same everywhere.
  for (int i = 0; i < 4; i++) out.push_back(uint8_t(u >> (8 * i)));
}

// Folds the sign into the lowest bit so that small steps either way stay short: 0, -1, 1, -2
// become 0, 1, 2, 3. Steps from -64 to 63 fit in one byte.
uint32_t ZigZag(int32_t v) { return (uint32_t(v) << 1) ^ uint32_t(v >> 31); }
int32_t UnZigZag(uint32_t v) { return int32_t(v >> 1) ^ -int32_t(v & 1); }

}  // namespace

bool ActionFrame::operator==(const ActionFrame& o) const {
  for (int i = 0; i < kMaxActions; i++)
    if (!Same(axes[size_t(i)], o.axes[size_t(i)])) return false;
  return held == o.held && down == o.down && flags == o.flags && controllers == o.controllers &&
         Same(pointer.x, o.pointer.x) && Same(pointer.y, o.pointer.y);
}

ActionFrame ActionFrame::Capture(const Input& in) {
  ActionFrame f;
  in.MapAllLive(f);
  if (in.AnyKeyOrButtonDown()) f.flags |= kAnyDown;
  if (in.focusLostThisFrame()) f.flags |= kFocusLost;
  if (in.pointerHeld()) f.flags |= kPointerHeld;
  if (in.pointerPressed()) f.flags |= kPointerPressed;
  if (in.pointerReleased()) f.flags |= kPointerReleased;
  if (in.pointerMoved()) f.flags |= kPointerMoved;
  if (in.touchActive()) f.flags |= kTouchActive;
  // Clamped before narrowing; otherwise 300 controllers would wrap to 44.
  f.controllers = uint8_t(std::min(in.controllerCount(), 255));
  f.pointer = in.pointerCanvasPosition();
  return f;
}

void ActionEncoder::Clear() {
  bytes_.clear();
  last_ = ActionFrame{};
  frames_ = 0;
}

void ActionEncoder::Append(const ActionFrame& f) {
  uint32_t changed = 0, raw = 0;
  for (int i = 0; i < kMaxActions; i++)
    if (!Same(f.axes[size_t(i)], last_.axes[size_t(i)])) {
      changed |= 1u << i;
      if (!OnGrid(f.axes[size_t(i)])) raw |= 1u << i;
    }
  uint8_t header = 0;
  if (changed) header |= kAxesChanged;
  if (raw) header |= kRawAxes;
  if (f.held != last_.held) header |= kHeldChanged;
  if (f.down != last_.down) header |= kDownChanged;
  if (f.flags != last_.flags) header |= kFlagsChanged;
  if (f.controllers != last_.controllers) header |= kControllersChanged;
  if (!Same(f.pointer.x, last_.pointer.x) || !Same(f.pointer.y, last_.pointer.y)) header |= kPointerChanged;

  // A frame identical to the last costs just this one zero byte.
  bytes_.push_back(header);
  if (changed) {
    PutVarint(bytes_, changed);
    if (raw) PutVarint(bytes_, raw);
    // Values go out in rising action order without an index; the decoder pairs them up by walking
    // the same mask.
    for (int i = 0; i < kMaxActions; i++) {
      if (!(changed & (1u << i))) continue;
      float v = f.axes[size_t(i)];
      if (raw & (1u << i)) PutFloat(bytes_, v);
      else PutVarint(bytes_, ZigZag(GridOf(v) - GridOf(last_.axes[size_t(i)])));
    }
  }
  if (header & kHeldChanged) PutVarint(bytes_, f.held);
  if (header & kDownChanged) PutVarint(bytes_, f.down);
  if (header & kFlagsChanged) bytes_.push_back(f.flags);
  if (header & kControllersChanged) bytes_.push_back(f.controllers);
  if (header & kPointerChanged) PutFloat(bytes_, f.pointer.x), PutFloat(bytes_, f.pointer.y);
  last_ = f;
  frames_++;
}

bool ActionDecoder::Fail(const char* why) {
  if (error_.empty()) error_ = why;
  p_ = end_;
  return false;
}

bool ActionDecoder::Byte(uint8_t& v) {
  if (p_ >= end_) return Fail("the input stream ends inside a frame");
  v = *p_++;
  return true;
}

bool ActionDecoder::Varint(uint32_t& v) {
  v = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    uint8_t b;
    if (!Byte(b)) return false;
    // The fifth byte has room for bits 28 to 31 only. Anything above 0x0f would overflow 32 bits
    // or announce a sixth byte.
    if (shift == 28 && b > 0x0f) break;
    v |= uint32_t(b & 0x7f) << shift;
    if (!(b & 0x80)) return true;
  }
  return Fail("a number in the input stream is too long");
}

bool ActionDecoder::Float(float& v) {
  uint32_t u = 0;
  for (int i = 0; i < 4; i++) {
    uint8_t b;
    if (!Byte(b)) return false;
    u |= uint32_t(b) << (8 * i);
  }
  std::memcpy(&v, &u, sizeof v);
  // These wide limits also serve the pointer position; axes get their tighter range check in Next.
  if (!std::isfinite(v) || v < -1e6f || v > 1e6f) return Fail("a value in the input stream is not a number");
  return true;
}

bool ActionDecoder::Next(ActionFrame& out) {
  // Running out between frames is the normal end and returns false without a message. Running out
  // inside one goes through Fail.
  if (p_ >= end_) return false;
  uint8_t header;
  if (!Byte(header)) return false;
  if (header & kUnused) return Fail("a frame of the input stream has an unknown header");
  if ((header & kRawAxes) && !(header & kAxesChanged)) return Fail("a frame of the input stream is damaged");
  ActionFrame f = last_;
  if (header & kAxesChanged) {
    uint32_t changed = 0, raw = 0;
    if (!Varint(changed)) return false;
    if (header & kRawAxes && !Varint(raw)) return false;
    // Append does not write an empty mask, or a raw bit for an unchanged action, so either one
    // means damage.
    if (changed == 0 || (changed & ~kAllActions) || (raw & ~changed) || ((header & kRawAxes) && raw == 0))
      return Fail("a frame of the input stream names an unknown action");
    for (int i = 0; i < kMaxActions; i++) {
      if (!(changed & (1u << i))) continue;
      float& v = f.axes[size_t(i)];
      if (raw & (1u << i)) {
        if (!Float(v)) return false;
        if (v < -1 || v > 1) return Fail("a value in the input stream is out of range");
      } else {
        uint32_t z;
        if (!Varint(z)) return false;
        // Summed in 64 bits so that a damaged step near the 32-bit limit cannot overflow before
        // the range check. From grid position 10, a stored 5 unfolds to -3 and gives 7.
        int64_t q = int64_t(GridOf(last_.axes[size_t(i)])) + UnZigZag(z);
        if (q < -Input::kAxisSteps || q > Input::kAxisSteps) return Fail("a value in the input stream is out of range");
        v = float(q) / kSteps;
      }
    }
  }
  if (header & kHeldChanged && !Varint(f.held)) return false;
  if (header & kDownChanged && !Varint(f.down)) return false;
  if ((f.held | f.down) & ~kAllActions) return Fail("a frame of the input stream names an unknown action");
  if (header & kFlagsChanged && !Byte(f.flags)) return false;
  if (f.flags >= 128) return Fail("a frame of the input stream is damaged");
  if (header & kControllersChanged && !Byte(f.controllers)) return false;
  if (header & kPointerChanged && (!Float(f.pointer.x) || !Float(f.pointer.y))) return false;
  // Reached only once the whole frame has been read and checked, so a failed frame leaves both
  // last_ and the caller's frame untouched.
  last_ = f;
  out = f;
  return true;
}

}  // namespace lf
