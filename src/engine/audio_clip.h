#pragma once
// A sound in memory: mono 32-bit float samples at the mixer's rate.
#include <string>
#include <vector>

namespace lf {

inline constexpr int kMixRate = 48000;

struct AudioClip {
  std::string name;
  int sampleRate = kMixRate;
  std::vector<float> samples;  // mono, -1..1
  /// Length in seconds at normal speed.
  float Length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.0f; }
};

}  // namespace lf
