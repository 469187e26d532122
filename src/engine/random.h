#pragma once
// The project's own seeded generator: the same seed gives the same numbers on every
// platform and standard library (no std:: distributions anywhere).
#include <cstdint>

namespace lf {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  /// Uniform float in [lo, hi], both ends included.
  float Range(float lo, float hi);
  /// Uniform integer in [lo, hi): lower end included, upper end excluded. Returns lo when hi <= lo.
  int Range(int lo, int hi);
  /// Uniform float in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }

  /// The stream for everything the game rules draw.
  static Random& Game();
  /// The stream for purely cosmetic draws (particle jitter): never changes what happens.
  static Random& Cosmetic();
  /// Seeds both streams (cosmetic from a derived seed).
  static void SeedAll(uint64_t seed);

 private:
  uint64_t s_[2];
};

}  // namespace lf
