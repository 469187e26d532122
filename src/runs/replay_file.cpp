/*
 * Turns a ReplayFile into bytes and back, refusing bytes that do not describe a playable game.
 * EncodeHead and Decode walk the same fields in the same order with no tags between them, so a
 * change to one needs its match in the other, and a format test where older files differ. Decode
 * checks in stages: magic and format, the CRC, the fields and their ranges, the sizes, and last
 * the unpacked input stream, whose frames are counted.
 */
#include "runs/replay_file.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/bit_cast.h"
#include "engine/input/action_record.h"
#include "runs/daily.h"
#include "runs/packing.h"

namespace lf {

namespace {

constexpr char kMagic[6] = {'L', 'F', 'R', 'U', 'N', 0x1a};
// A text's length is stored in one byte, so 255 is the most it can state.
constexpr size_t kMaxText = 255;

// Appends values lowest byte first, whatever the machine's own order: U32(0x01020304) gives 04 03
// 02 01. Floats go in as their exact bits. Ranges are not checked here but when the file is read.
class Writer {
 public:
  std::string out;
  void U8(uint8_t v) { out.push_back(char(v)); }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; i++) U8(uint8_t(v >> (8 * i)));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; i++) U8(uint8_t(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void F32(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    U32(u);
  }
  void Text(std::string_view s) {
    // A longer text is cut to its first 255 bytes, so the length byte and what follows it agree.
    size_t n = std::min(s.size(), kMaxText);
    U8(uint8_t(n));
    out.append(s.data(), n);
  }
  void Bytes(const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
};

// Reads what Writer wrote. A failure sticks: once `ok` is false every later read fails without
// moving on, so a long run of fields can be read and `ok` tested once after it. The bytes are
// borrowed and must outlive the Reader.
class Reader {
 public:
  Reader(std::string_view b) : p_(reinterpret_cast<const uint8_t*>(b.data())), end_(p_ + b.size()) {}
  bool ok = true;
  bool U8(uint8_t& v) {
    if (!Need(1)) return false;
    v = *p_++;
    return true;
  }
  bool U32(uint32_t& v) {
    if (!Need(4)) return false;
    v = 0;
    for (int i = 0; i < 4; i++) v |= uint32_t(*p_++) << (8 * i);
    return true;
  }
  bool U64(uint64_t& v) {
    if (!Need(8)) return false;
    v = 0;
    for (int i = 0; i < 8; i++) v |= uint64_t(*p_++) << (8 * i);
    return true;
  }
  bool I32(int& v) {
    uint32_t u;
    if (!U32(u)) return false;
    v = int32_t(u);
    return true;
  }
  bool F32(float& f) {
    uint32_t u;
    if (!U32(u)) return false;
    std::memcpy(&f, &u, sizeof f);
    // Refuses infinities and NaN in every float read this way, also in a setting's value, which
    // FieldProblem does not look at.
    if (!std::isfinite(f)) return ok = false;
    return true;
  }
  bool Bool(bool& b) {
    uint8_t v;
    if (!U8(v)) return false;
    if (v > 1) return ok = false;
    b = v != 0;
    return true;
  }
  bool Text(std::string& s) {
    uint8_t n;
    if (!U8(n) || !Need(n)) return false;
    s.assign(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    // The cast matters where char is signed: a byte of 0x80 or more would be negative and pass for
    // a control character.
    for (char c : s)
      if (uint8_t(c) < 0x20) return ok = false;
    return true;
  }
  // Hands out a pointer into the input instead of a copy; it is good only as long as the input is.
  bool Span(size_t n, const uint8_t*& at) {
    if (!Need(n)) return false;
    at = p_;
    p_ += n;
    return true;
  }
  size_t left() const { return size_t(end_ - p_); }

 private:
  bool Need(size_t n) {
    // Compares with what is left rather than advancing the pointer first, so a huge `n` cannot
    // carry it past the end.
    if (!ok || size_t(end_ - p_) < n) return ok = false;
    return true;
  }
  const uint8_t* p_;
  const uint8_t* end_;
};

uint32_t Crc(const void* data, size_t n) { return Crc32(data, n); }

// The most the game's clocks may read: years of play, far short of where a float stops
// counting frames. The time scale the game uses is 0 (paused) or 1; a little slow motion
// or speed-up either way is allowed.
constexpr double kMaxClock = 1e9;
constexpr float kMaxScale = 8;
constexpr float kMaxFrameTime = 0.25f;

bool Printable(std::string_view s) {
  for (char c : s)
    if (uint8_t(c) < 0x20 || c == 0x7f) return false;
  return true;
}

std::string Number(double v) {
  char text[32];
  // Nine significant digits tell any two different 32-bit floats apart.
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

// The first field of a decoded head that no game of this version writes, in words ("the
// clock's time scale is 1e+30, not 0 to 8"); "" when every field is in range.
std::string FieldProblem(const ReplayFile& r) {
  auto range = [](const char* what, double v, double lo, double hi) -> std::string {
    // Asks whether the value is inside, not outside, so that NaN fails both comparisons and is
    // refused. The clock's two sums need this: they are read as raw 64-bit patterns, past the
    // check in Reader::F32.
    if (v >= lo && v <= hi) return "";
    return std::string(what) + " is " + Number(v) + ", not " + Number(lo) + " to " + Number(hi);
  };
  const Time::State& c = r.clock;
  const uint32_t frames = r.summary.frames;
  std::string why;
  // Keeps the first problem only; the later checks still run, but their messages are dropped.
  auto first = [&why](std::string problem) {
    if (why.empty()) why = std::move(problem);
  };
  first(range("the frame time", r.frameTime, 1e-4, kMaxFrameTime));
  first(range("the clock's frame time", c.fixedDelta, 1e-4, kMaxFrameTime));
  first(range("the clock's time scale", c.scale, 0, kMaxScale));
  first(range("the clock's next time scale", c.pendingScale, 0, kMaxScale));
  first(range("the clock's time", c.timeSum, 0, kMaxClock));
  first(range("the clock's unscaled time", c.unscaledSum, 0, kMaxClock));
  // The longest clock at the shortest frame time: 1e9 / 1e-4 = 1e13 frames.
  first(range("the clock's frame", double(c.frame), 0, kMaxClock / 1e-4));
  first(range("the clock's last frame time", c.unscaledDeltaTime, 0, 1));
  // The unscaled frame time may reach 1 and the scale 8, so their product may reach 8.
  first(range("the clock's last scaled frame time", c.deltaTime, 0, kMaxScale));
  first(range("the clock's reading", c.time, 0, kMaxClock));
  first(range("the clock's unscaled reading", c.unscaledTime, 0, kMaxClock));
  // -1, the field's default, is let through as a value of its own.
  if (r.levelsBetweenBosses != -1) first(range("the layers between bosses", r.levelsBetweenBosses, 1, 1000));
  first(range("the autopilot's skill", r.botSkill, 0, 1));
  if (!r.daily.empty() && !IsDate(r.daily)) first("the daily challenge's date \"" + r.daily + "\" is no date");
  if (!Printable(r.version) || !Printable(r.give) || !Printable(r.playedAt) || !Printable(r.summary.weapon) ||
      !Printable(r.summary.cause))
    first("a name holds characters that are not text");
  first(range("the best score", r.best, 0, 2147483647.0));
  for (const ReplayFile::Setting& st : r.settings)
    if (st.key.empty() || !Printable(st.key)) first("a setting's name holds characters that are not text");
  first(range("the score", r.summary.score, 0, 2147483647.0));
  first(range("the frames", frames, 0, ReplayFile::kMaxFrames));
  first(range("the time survived", r.summary.seconds, 0, kMaxClock));
  // One more than the frames, so a game left before its first frame may still count a layer.
  first(range("the layers", r.summary.layers, 0, double(frames) + 1));
  first(range("the kills", r.summary.kills, 0, 2147483647.0));
  uint32_t last = 0;
  for (uint32_t f : r.layerFrames) {
    // Equal frames are allowed: 0, 300, 300 passes, while 0, 300, 299 is refused.
    if (f < last) {
      first("a layer's frame (" + std::to_string(f) + ") comes before the one it follows");
      break;
    }
    last = f;
  }
  return why;
}

}  // namespace

std::string ReplayFile::Encode() const {
  // Packed before the head is written, because the head states the packed size.
  std::string packed = Pack(actions);
  Writer w;
  w.out = EncodeHead(uint32_t(actions.size()), uint32_t(packed.size()));
  w.Bytes(packed.data(), packed.size());
  // Last, since it covers every byte before it, the magic included.
  w.U32(Crc(w.out.data(), w.out.size()));
  return std::move(w.out);
}

std::string ReplayFile::EncodeHead(uint32_t rawSize, uint32_t packedSize) const {
  std::string out;
  EncodeHead(rawSize, packedSize, out);
  return out;
}

void ReplayFile::EncodeHead(uint32_t rawSize, uint32_t packedSize, std::string& out) const {
  Writer w;
  std::swap(w.out, out);  // written in the caller's string, which keeps its room
  w.out.clear();
  w.Bytes(kMagic, sizeof kMagic);
  // The format stands at bytes 6 and 7, low byte first, where Decode reads it before it knows the
  // layout of the rest.
  w.U8(uint8_t(kFormat)), w.U8(uint8_t(kFormat >> 8));
  w.Text(version);
  w.U64(seed);
  w.F32(frameTime);
  w.F32(clock.time), w.F32(clock.deltaTime), w.F32(clock.unscaledTime), w.F32(clock.unscaledDeltaTime);
  w.F32(clock.scale), w.F32(clock.pendingScale), w.F32(clock.fixedDelta);
  w.U64(clock.frame);
  // The clock's exact sums: the 32-bit readings alone would start the replay's clock on
  // another rounding path than the recorded game's.
  w.U64(BitCast<uint64_t>(clock.timeSum)), w.U64(BitCast<uint64_t>(clock.unscaledSum));
  w.I32(levelsBetweenBosses);
  w.Text(give);
  w.U8(autopilot);
  w.F32(botSkill);
  w.Text(daily);
  w.Text(playedAt);
  w.U8(hadBest);
  w.I32(best);
  // The count and the loop below share the limit of 32; settings beyond it are left out, and
  // Decode refuses a larger count.
  w.U8(uint8_t(std::min<size_t>(settings.size(), 32)));
  for (size_t i = 0; i < settings.size() && i < 32; i++) {
    w.Text(settings[i].key);
    w.U8(settings[i].kind);
    // Only kinds 1 and 2 carry a value; a setting of kind 0 ends after its kind byte.
    if (settings[i].kind == 1) w.I32(settings[i].i);
    if (settings[i].kind == 2) w.F32(settings[i].f);
  }
  w.I32(summary.score);
  w.U32(summary.frames);
  w.F32(summary.seconds);
  w.I32(summary.layers);
  w.I32(summary.kills);
  w.Text(summary.weapon);
  w.Text(summary.cause);
  w.U8(summary.died);
  w.U32(uint32_t(layerFrames.size()));
  for (uint32_t f : layerFrames) w.U32(f);
  w.U32(rawSize);
  w.U32(packedSize);
  std::swap(w.out, out);
}

// Over a hundred lines on purpose: the file's fields read and checked in the order they are
// stored, each refusal naming its field.
std::optional<ReplayFile> ReplayFile::Decode(std::string_view bytes, std::string& error) {
  if (bytes.size() < sizeof kMagic + 2 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = "not a Layerfall replay";
    return std::nullopt;
  }
  uint16_t format = uint16_t(uint8_t(bytes[6]) | uint8_t(bytes[7]) << 8);
  if (format < kOldestFormat || format > kFormat) {
    error = "a replay of another file format (" + std::to_string(format) + "; this game reads " +
            std::to_string(kFormat) + ")";
    return std::nullopt;
  }
  const std::string damaged = "the replay is damaged or cut short (" + std::to_string(bytes.size()) + " bytes)";
  // Six bytes of magic, two of format and four of CRC. Anything shorter would make the size - 12
  // below wrap around.
  if (bytes.size() < 12) {
    error = damaged;
    return std::nullopt;
  }
  uint32_t stored = 0;
  for (int i = 0; i < 4; i++) stored |= uint32_t(uint8_t(bytes[bytes.size() - 4 + size_t(i)])) << (8 * i);
  // Comes before any field is read, so ordinary damage is reported as such and not as some odd
  // field value.
  if (Crc(bytes.data(), bytes.size() - 4) != stored) {
    error = damaged;
    return std::nullopt;
  }

  ReplayFile r;
  // Leaves out the 8 bytes already read and the CRC: of a 100-byte file, the 88 bytes from 8 to
  // 95.
  Reader in(bytes.substr(8, bytes.size() - 12));
  uint32_t layerCount = 0, rawSize = 0, packedSize = 0;
  in.Text(r.version);
  in.U64(r.seed);
  in.F32(r.frameTime);
  in.F32(r.clock.time), in.F32(r.clock.deltaTime), in.F32(r.clock.unscaledTime), in.F32(r.clock.unscaledDeltaTime);
  in.F32(r.clock.scale), in.F32(r.clock.pendingScale), in.F32(r.clock.fixedDelta);
  in.U64(r.clock.frame);
  uint64_t timeSum = 0, unscaledSum = 0;
  in.U64(timeSum), in.U64(unscaledSum);
  r.clock.timeSum = BitCast<double>(timeSum);
  r.clock.unscaledSum = BitCast<double>(unscaledSum);
  in.I32(r.levelsBetweenBosses);
  in.Text(r.give);
  r.format = format;
  // Format 2 has no bytes for these two fields; reading them anyway would shift every field after
  // them. The defaults, false and 0, stay.
  if (format >= 3) {
    in.Bool(r.autopilot);
    in.F32(r.botSkill);
  }
  in.Text(r.daily);
  in.Text(r.playedAt);
  in.Bool(r.hadBest);
  in.I32(r.best);
  uint8_t settingCount = 0;
  in.U8(settingCount);
  // Failing the reader skips the loop and makes every later read fail, which `sane` then picks up.
  if (settingCount > 32) in.ok = false;
  for (uint8_t i = 0; i < settingCount && in.ok; i++) {
    ReplayFile::Setting st;
    in.Text(st.key);
    in.U8(st.kind);
    if (st.kind == 1) in.I32(st.i);
    else if (st.kind == 2) in.F32(st.f);
    else if (st.kind != 0) in.ok = false;
    r.settings.push_back(std::move(st));
  }
  in.I32(r.summary.score);
  in.U32(r.summary.frames);
  in.F32(r.summary.seconds);
  in.I32(r.summary.layers);
  in.I32(r.summary.kills);
  in.Text(r.summary.weapon);
  in.Text(r.summary.cause);
  in.Bool(r.summary.died);
  in.U32(layerCount);
  // The order counts: the frames are bounded first, so that frames + 1 cannot wrap to 0, and the
  // layer count is held against the bytes left before resize allocates for it.
  bool sane = in.ok && r.summary.frames <= kMaxFrames && layerCount <= r.summary.frames + 1 &&
              in.left() >= size_t(layerCount) * 4;
  if (sane) {
    r.layerFrames.resize(layerCount);
    for (uint32_t& f : r.layerFrames) in.U32(f);
    // Runs after the layer frames are read, as it checks their order too. If the reader has
    // failed, the fields are incomplete, and the general message below is given instead.
    if (std::string problem = FieldProblem(r); in.ok && !problem.empty()) {
      error = "the replay cannot be played: " + problem;
      return std::nullopt;
    }
    in.U32(rawSize);
    in.U32(packedSize);
    // The coder packs a byte into no less than 1/64 bit or so: a larger claim is a damaged size.
    sane = in.ok && rawSize <= kMaxStream && packedSize == in.left() && rawSize <= uint64_t(packedSize) * 1024 + 64;
  }
  const uint8_t* packed = nullptr;
  if (sane) sane = in.Span(packedSize, packed);
  if (sane) sane = Unpack(std::string_view(reinterpret_cast<const char*>(packed), packedSize), rawSize, r.actions);
  if (!sane) {
    error = "the replay's contents do not make sense (damaged by its writer?)";
    return std::nullopt;
  }
  // The input stream must hold exactly the frames the summary counts.
  ActionDecoder decoder(r.actions.data(), r.actions.size());
  ActionFrame f;
  // Counting stops one frame past the summary's number: if it says 600, a 601st is enough to prove
  // the mismatch.
  uint32_t frames = 0;
  while (frames <= r.summary.frames && decoder.Next(f)) frames++;
  // atEnd also refuses a stream with the right number of frames but bytes left over.
  if (!decoder.error().empty() || frames != r.summary.frames || !decoder.atEnd()) {
    error = decoder.error().empty() ? "the replay's input stream holds " + std::to_string(frames) +
                                          " frames, not the " + std::to_string(r.summary.frames) + " it counts"
                                    : "the replay's input stream is damaged: " + decoder.error();
    return std::nullopt;
  }
  return r;
}

}  // namespace lf
