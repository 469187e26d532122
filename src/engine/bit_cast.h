#pragma once
// std::bit_cast where the standard library has it; the web toolchain's (libc++ 14) does not.
#include <cstring>
#include <type_traits>

namespace lf {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>) To
    BitCast(const From& from) {
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

}  // namespace lf
