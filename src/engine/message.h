#pragma once
// Named messages: a sender names a method, every component of the target object whose
// type registered a handler of that name receives the call. Names are hashed at compile
// time where they are literals, so dispatch never compares strings.
#include <cstdint>
#include <string_view>
#include <variant>

#include "engine/handle.h"

namespace lf {

/// Whether a message needs somebody to answer it.
enum class Receiver : uint8_t { NotRequired, Required };

/// A message or routine name, identified by its 64-bit FNV-1a hash.
/// The view is kept only for error messages during the call that uses it. A message's
/// description may add what every send of it needs: an answer (`receiver`) and the
/// argument's kind (`arg`, an index of MessageArg's alternatives; -1 for any).
struct MessageId {
  uint64_t hash = 0;
  std::string_view name;
  Receiver receiver = Receiver::NotRequired;
  int8_t arg = -1;

  constexpr MessageId() = default;
  constexpr MessageId(std::string_view n) : hash(Hash(n)), name(n) {}
  constexpr MessageId(std::string_view n, Receiver r, int8_t a) : hash(Hash(n)), name(n), receiver(r), arg(a) {}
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

}  // namespace lf
