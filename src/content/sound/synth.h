#pragma once
// The synthesizer vocabulary the game's sounds are built from: oscillators,
// noise, FM, envelopes, sweeps, filters and a bitcrusher. Everything is plain
// arithmetic (no library sin/exp, no standard random distributions) so that a
// clip comes out bit for bit the same on every machine.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/audio_clip.h"

namespace lf::sound {

inline constexpr float kRate = float(kMixRate);
inline constexpr float kTwoPi = 6.28318530717958647692f;

namespace detail {
// floor() for the modest magnitudes the sounds use, without a library call.
inline float Floor(float x) {
  const float i = float(int(x));
  return i > x ? i - 1.0f : i;
}
}  // namespace detail

/// sin(2π·cycles), to about 1e-5.
inline float Sine(float cycles) {
  // Reduce to [-0.5, 0.5) cycles, fold to [-0.25, 0.25], then an odd Taylor polynomial.
  float x = cycles - detail::Floor(cycles + 0.5f);
  if (x > 0.25f) x = 0.5f - x;
  if (x < -0.25f) x = -0.5f - x;
  const float r = x * kTwoPi;
  const float r2 = r * r;
  return r * (1.0f + r2 * (-1.0f / 6.0f + r2 * (1.0f / 120.0f + r2 * (-1.0f / 5040.0f + r2 * (1.0f / 362880.0f)))));
}

/// 2^x, to about 1e-6 relative.
inline float Exp2(float x) {
  if (x < -126.0f) return 0.0f;
  if (x > 127.0f) x = 127.0f;
  const float i = detail::Floor(x);
  const float f = (x - i) * 0.693147180559945f;  // 2^frac = e^(frac·ln 2), frac·ln 2 < 0.7
  const float p =
      1.0f +
      f * (1.0f +
           f * (0.5f + f * (1.0f / 6.0f +
                            f * (1.0f / 24.0f + f * (1.0f / 120.0f + f * (1.0f / 720.0f + f * (1.0f / 5040.0f)))))));
  // 2^i built straight from its exponent bits: exact, and far cheaper than ldexp.
  const uint32_t bits = uint32_t(int(i) + 127) << 23;
  float scale;
  std::memcpy(&scale, &bits, sizeof scale);
  return p * scale;
}

/// log2(to / from), computed without the library.
inline float Log2Ratio(float from, float to) {
  const float x = to / from;
  if (!(x > 0.0f)) return 0.0f;
  int e = 0;
  float m = std::frexp(x, &e);  // x = m·2^e, m in [0.5, 1)
  if (m < 0.70710678f) {
    m *= 2.0f;
    --e;
  }
  const float z = (m - 1.0f) / (m + 1.0f);
  const float z2 = z * z;
  const float ln =
      2.0f * z * (1.0f + z2 * (1.0f / 3.0f + z2 * (1.0f / 5.0f + z2 * (1.0f / 7.0f + z2 * (1.0f / 9.0f)))));
  return float(e) + ln * 1.44269504088896341f;
}

/// e^x.
inline float Exp(float x) { return Exp2(x * 1.44269504088896341f); }
/// Frequency of a MIDI note number (69 = A4 = 440 Hz).
inline float NoteHz(float note) { return 440.0f * Exp2((note - 69.0f) / 12.0f); }
/// Decibels to linear gain.
inline float DbGain(float dB) { return Exp2(dB * 0.166096404744368f); }  // 10^(dB/20)

/// A small seeded generator of the sounds' own (xorshift32).
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  /// Uniform in [-1, 1).
  float White() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return float(int32_t(state_)) * (1.0f / 2147483648.0f);
  }
  /// Uniform in [0, 1).
  float Unit() { return White() * 0.5f + 0.5f; }

 private:
  uint32_t state_;
};

/// A phase accumulator in cycles, 0..1.
struct Phase {
  float value = 0.0f;
  /// Advances by one sample at `hz` and returns the phase before the step.
  float Step(float hz) {
    const float p = value;
    value += hz / kRate;
    value -= float(int(value));
    if (value < 0.0f) value += 1.0f;
    return p;
  }
};

inline float SquareWave(float phase, float duty = 0.5f) { return phase < duty ? 1.0f : -1.0f; }
inline float SawWave(float phase) { return 2.0f * phase - 1.0f; }
inline float TriangleWave(float phase) { return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase; }

/// Two-operator FM: a sine carrier whose phase is pushed by a sine modulator.
struct FmPair {
  Phase carrier, modulator;
  /// `ratio` sets the modulator against the carrier, `index` the depth in cycles.
  float Next(float hz, float ratio, float index) {
    const float m = Sine(modulator.Step(hz * ratio));
    return Sine(carrier.Step(hz) + index * m);
  }
};

/// One-pole low-pass (and its high-pass complement), cutoff may move every sample.
struct OnePole {
  float y = 0.0f;
  float LowPass(float x, float hz) {
    float a = kTwoPi * hz / kRate;  // close to 1 - e^-a for the cutoffs used here
    a = a > 1.0f ? 1.0f : (a < 0.0f ? 0.0f : a);
    y += a * (x - y);
    return y;
  }
  float HighPass(float x, float hz) { return x - LowPass(x, hz); }
};

/// Attack, decay to sustain, hold until `release` starts, release to zero; times in seconds.
/// Attacks are linear and fast; decays and releases curve like a struck body.
struct Adsr {
  float attack = 0.002f;
  float decay = 0.1f;
  float sustain = 0.0f;
  float release = 0.05f;
  float releaseAt = 0.1f;
  float At(float t) const;
};

/// Fast attack then a curved fall to zero at `length`.
float Perc(float t, float attack, float length, float curve = 3.0f);

/// An exponential sweep from `from` to `to` Hz over `seconds` (held after).
inline float Sweep(float t, float from, float to, float seconds) {
  const float u = t >= seconds ? 1.0f : (t <= 0.0f ? 0.0f : t / seconds);
  return from * Exp2(u * Log2Ratio(from, to));
}

/// Keeps `bits` bits of resolution and holds each sample for `hold` samples.
struct Bitcrush {
  int bits = 8;
  int hold = 1;
  int count = 0;
  float held = 0.0f;
  float Next(float x);
};

/// Rational soft clip: linear near zero, never past ±1.
float SoftClip(float x);

/// Loudness of a clip: the highest RMS over 50 ms windows (dBFS).
float ShortTermLoudnessDb(const std::vector<float>& s);
float PeakDb(const std::vector<float>& s);
/// Scales to a short-term loudness, then down if the peak would pass `peakDb`.
void Normalize(std::vector<float>& s, float loudnessDb, float peakDb);
/// Fades the last `seconds` to silence so a clip ends without a click.
void FadeOut(std::vector<float>& s, float seconds);
/// Makes a loop out of `loopLength` + crossfade samples: the overrun is blended into
/// the start with equal-power curves, so the end flows straight into the beginning.
void WrapLoop(std::vector<float>& s, std::size_t loopLength);

/// Stable seed from a name.
uint32_t Seed(std::string_view name);

}  // namespace lf::sound
