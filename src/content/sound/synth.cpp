#include "content/sound/synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lf::sound {

float Adsr::At(float t) const {
  if (t < 0.0f) return 0.0f;
  float level;
  if (t < attack) {
    level = t / attack;
  } else if (t < attack + decay) {
    const float u = 1.0f - (t - attack) / decay;
    level = sustain + (1.0f - sustain) * u * u;
  } else {
    level = sustain;
  }
  if (t >= releaseAt) {
    if (t >= releaseAt + release) return 0.0f;
    const float u = 1.0f - (t - releaseAt) / release;
    // Release from wherever the envelope stood when it began.
    Adsr held = *this;
    held.releaseAt = 1e30f;
    level = held.At(releaseAt) * u * u;
  }
  return level;
}

float Perc(float t, float attack, float length, float curve) {
  if (t < 0.0f || t >= length) return 0.0f;
  if (t < attack) return t / attack;
  const float u = 1.0f - (t - attack) / (length - attack);
  // u^curve for a whole-number curve, which is all the sounds use.
  float v = 1.0f;
  for (int i = 0; i < int(curve); ++i) v *= u;
  return v;
}

float Bitcrush::Next(float x) {
  if (count++ % (hold > 0 ? hold : 1) == 0) {
    const float steps = float(1 << (bits - 1));
    held = std::floor(x * steps + 0.5f) / steps;
  }
  return held;
}

float SoftClip(float x) {
  const float a = std::fabs(x);
  const float y = a < 0.5f ? a : 0.5f + (a - 0.5f) / (1.0f + 2.0f * (a - 0.5f));
  return x < 0.0f ? -y : y;
}

float ShortTermLoudnessDb(const std::vector<float>& s) {
  const std::size_t window = std::size_t(kRate * 0.05f);
  const std::size_t hop = window / 4;
  // Windows every hop, up to the first that reaches the end. Four at a time, each summed on
  // its own from its start in order (four chains the processor runs side by side): every
  // window's sum is the one a window alone gives.
  constexpr std::size_t kSide = 4;
  double best = 0.0;
  bool last = false;
  for (std::size_t first = 0; first < s.size() && !last; first += kSide * hop) {
    std::size_t start[kSide], end[kSide], count = 0;
    for (std::size_t k = 0; k < kSide && !last; k++) {
      start[k] = first + k * hop;
      if (start[k] >= s.size()) break;
      end[k] = start[k] + window < s.size() ? start[k] + window : s.size();
      last = end[k] == s.size();
      count++;
    }
    double sum[kSide] = {0.0, 0.0, 0.0, 0.0};
    std::size_t shared = window;
    for (std::size_t k = 0; k < count; k++) shared = std::min(shared, end[k] - start[k]);
    if (count == kSide) {
      for (std::size_t j = 0; j < shared; ++j)
        for (std::size_t k = 0; k < kSide; k++) {
          const double x = double(s[start[k] + j]);
          sum[k] += x * x;
        }
    } else {
      shared = 0;
    }
    for (std::size_t k = 0; k < count; k++) {
      for (std::size_t i = start[k] + shared; i < end[k]; ++i) sum[k] += double(s[i]) * double(s[i]);
      const double ms = sum[k] / double(window);  // a short clip counts as padded with silence
      if (ms > best) best = ms;
    }
  }
  return best > 0.0 ? 3.01029995663981f * Log2Ratio(1.0f, float(best)) : -200.0f;
}

float PeakDb(const std::vector<float>& s) {
  float peak = 0.0f;
  for (float x : s) peak = std::fabs(x) > peak ? std::fabs(x) : peak;
  return peak > 0.0f ? 6.02059991327962f * Log2Ratio(1.0f, peak) : -200.0f;
}

void Normalize(std::vector<float>& s, float loudnessDb, float peakDb) {
  const float loud = ShortTermLoudnessDb(s);
  if (loud <= -199.0f) return;
  float gainDb = loudnessDb - loud;
  const float peak = PeakDb(s) + gainDb;
  if (peak > peakDb) gainDb -= peak - peakDb;
  const float g = DbGain(gainDb);
  for (float& x : s) x *= g;
}

void FadeOut(std::vector<float>& s, float seconds) {
  const std::size_t n = std::size_t(seconds * kRate);
  const std::size_t len = s.size();
  for (std::size_t k = 0; k < n && k < len; ++k) s[len - 1 - k] *= float(k) / float(n);
}

void WrapLoop(std::vector<float>& s, std::size_t loopLength) {
  if (s.size() <= loopLength) return;
  const std::size_t fade = s.size() - loopLength;
  for (std::size_t i = 0; i < fade; ++i) {
    // Sample i of the loop follows sample loopLength-1: at i = 0 it is the overrun alone
    // (continuing the end), and by the end of the fade the loop's own start.
    const float u = float(i) / float(fade);
    const float in = Sine(0.25f * u);           // sin(π/2·u)
    const float out = Sine(0.25f + 0.25f * u);  // cos(π/2·u)
    s[i] = s[i] * in + s[loopLength + i] * out;
  }
  s.resize(loopLength);
}

uint32_t Seed(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
  return h ? h : 1u;
}

}  // namespace lf::sound
