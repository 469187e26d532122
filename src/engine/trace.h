#pragma once
// The game's event stream: one JSON object per line with "t" (game time), "frame" and
// "event", plus the event's fields. Formatted into a fixed buffer: tracing allocates nothing.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace lf {

struct TraceField {
  enum class Kind : uint8_t { Int, Float, Bool, String };
  const char* key;
  Kind kind;
  int64_t i = 0;
  float f = 0;
  std::string_view s;

  TraceField(const char* k, int v) : key(k), kind(Kind::Int), i(v) {}
  TraceField(const char* k, int64_t v) : key(k), kind(Kind::Int), i(v) {}
  TraceField(const char* k, uint64_t v) : key(k), kind(Kind::Int), i(int64_t(v)) {}
  TraceField(const char* k, float v) : key(k), kind(Kind::Float), f(v) {}
  TraceField(const char* k, bool v) : key(k), kind(Kind::Bool), i(v) {}
  TraceField(const char* k, std::string_view v) : key(k), kind(Kind::String), s(v) {}
  TraceField(const char* k, const char* v) : key(k), kind(Kind::String), s(v) {}
};

class Trace {
 public:
  /// Starts writing events to `out` (not owned; null stops tracing).
  static void Open(FILE* out);
  static bool enabled();
  /// Writes one event line now.
  static void Event(const char* event, std::initializer_list<TraceField> fields = {});
  /// Events written so far (tests).
  static uint64_t count();
  /// Called for every event, after it is written: lets tests watch the stream without a file.
  using Listener = void (*)(void* context, const char* line, size_t length);
  static void SetListener(Listener listener, void* context);
  static void Flush();
};

/// Appends the shortest text that reads back to the same 32-bit float.
char* FormatFloat(char* out, char* end, float v);

}  // namespace lf
