/*
 * Expands one 64-bit seed into 128 bits of state, which NextU32 steps and both Range overloads
 * scale; the two shared streams keep separate state, so a draw from one never shifts the other.
 */
#include "engine/random.h"

namespace lf {

namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::Seed(uint64_t seed) {
  s_[0] = SplitMix(seed);
  s_[1] = SplitMix(seed);
  // An all-zero state would yield nothing but zeros.
  if (s_[0] == 0 && s_[1] == 0) s_[1] = 1;
}

// xoroshiro128+ high bits: fast, and fully specified here so every platform agrees.
uint32_t Random::NextU32() {
  uint64_t s0 = s_[0], s1 = s_[1];
  uint64_t result = s0 + s1;
  s1 ^= s0;
  s_[0] = ((s0 << 24) | (s0 >> 40)) ^ s1 ^ (s1 << 16);
  s_[1] = (s1 << 37) | (s1 >> 27);
  return uint32_t(result >> 32);
}

float Random::Range(float lo, float hi) {
  // 24 bits over [0, 2^24] inclusive so both ends can be drawn.
  uint32_t v = NextU32() % 16777217u;
  float t = float(v) / 16777216.0f;
  return lo + (hi - lo) * t;
}

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
  // Multiply and shift scales the draw to the span: for 2..5 the span is 3, and a draw of
  // 0x80000000 adds 1, giving 3.
  return int(int64_t(lo) + int64_t((uint64_t(NextU32()) * span) >> 32));
}

Random& Random::Game() {
  static Random r(1);
  return r;
}

Random& Random::Cosmetic() {
  static Random r(0xC05u);
  return r;
}

void Random::SeedAll(uint64_t seed) {
  Game().Seed(seed);
  Cosmetic().Seed(seed ^ 0xC0FFEEull);
}

}  // namespace lf
