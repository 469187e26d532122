#pragma once
// The 64-bit FNV-1a hash the whole-game tests pin a trace by.
#include <cstdint>
#include <string_view>

namespace lf::testing {

inline uint64_t TraceHash(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace lf::testing
