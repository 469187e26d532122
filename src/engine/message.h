#pragma once
// Named messages: a sender names a method, every component of the target object whose
// type registered a handler of that name receives the call. Names are hashed at compile
// time where they are literals, so dispatch never compares strings.
#include <cstdint>
#include <string_view>
#include <variant>

#include "engine/handle.h"

namespace lf {

/// A message or routine name, identified by its 64-bit FNV-1a hash.
/// The view is kept only for error messages during the call that uses it.
struct MessageId {
  uint64_t hash = 0;
  std::string_view name;

  constexpr MessageId() = default;
  constexpr MessageId(std::string_view n) : hash(Hash(n)), name(n) {}
  constexpr MessageId(const char* n) : MessageId(std::string_view(n)) {}
  constexpr bool operator==(const MessageId& o) const { return hash == o.hash; }

  static constexpr uint64_t Hash(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (char c : s) {
      h ^= uint8_t(c);
      h *= 1099511628211ull;
    }
    return h;
  }
};

/// The one argument a message may carry.
using MessageArg = std::variant<std::monostate, int32_t, float, bool, ObjectHandle, ComponentHandle>;

/// Whether a message needs somebody to answer it.
enum class Receiver { NotRequired, Required };

}  // namespace lf
