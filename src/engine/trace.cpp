/*
 * Builds each event as one JSON line in a single static buffer, then hands the finished line to
 * the output file and after it to the listener. The append helpers take the write position and the
 * end and return the new position, so the pieces chain. The buffer and sinks are shared without a
 * lock, so events must not overlap.
 */
#include "engine/trace.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/chars.h"
#include "engine/time.h"

namespace lf {

namespace {
FILE* g_out = nullptr;
uint64_t g_count = 0;
Trace::Listener g_listener = nullptr;
void* g_listenerContext = nullptr;
char g_line[4096];

// Copies only what still fits, so the position never passes end; once the buffer is full, further
// calls add nothing.
char* Append(char* p, char* end, std::string_view s) {
  size_t n = std::min(size_t(end - p), s.size());
  std::memcpy(p, s.data(), n);
  return p + n;
}

char* AppendEscaped(char* p, char* end, std::string_view s) {
  for (char c : s) {
    // The longest escape is six characters plus the terminator snprintf writes, seven bytes, so
    // stopping below eight keeps each write in bounds.
    if (end - p < 8) break;
    if (c == '"' || c == '\\') {
      *p++ = '\\';
      *p++ = c;
    } else if (uint8_t(c) < 0x20) {
      p += snprintf(p, size_t(end - p), "\\u%04x", unsigned(uint8_t(c)));
    } else {
      *p++ = c;
    }
  }
  return p;
}
}  // namespace

char* FormatFloat(char* out, char* end, float v) {
  if (!std::isfinite(v)) return Append(out, end, "null");  // JSON has no inf or nan
  return FloatToChars(out, end, v);
}

void Trace::Open(FILE* out) { g_out = out; }
bool Trace::enabled() { return g_out != nullptr || g_listener != nullptr; }
uint64_t Trace::count() { return g_count; }
void Trace::SetListener(Listener listener, void* context) {
  g_listener = listener;
  g_listenerContext = context;
}
void Trace::Flush() {
  if (g_out) fflush(g_out);
}

void Trace::Event(const char* event, std::initializer_list<TraceField> fields) {
  if (!enabled()) return;
  char* p = g_line;
  // Holds back two bytes for the closing brace and newline, which are written unchecked.
  char* end = g_line + sizeof g_line - 2;
  p = Append(p, end, "{\"t\":");
  p = FormatFloat(p, end, Time::time());
  p = Append(p, end, ",\"frame\":");
  p = std::to_chars(p, end, Time::frameCount()).ptr;
  p = Append(p, end, ",\"event\":\"");
  p = AppendEscaped(p, end, event);
  p = Append(p, end, "\"");
  for (const TraceField& f : fields) {
    p = Append(p, end, ",\"");
    p = AppendEscaped(p, end, f.key);
    p = Append(p, end, "\":");
    switch (f.kind) {
      case TraceField::Kind::Int: p = std::to_chars(p, end, f.i).ptr; break;
      case TraceField::Kind::Float: p = FormatFloat(p, end, f.f); break;
      case TraceField::Kind::Bool: p = Append(p, end, f.i ? "true" : "false"); break;
      case TraceField::Kind::String:
        p = Append(p, end, "\"");
        p = AppendEscaped(p, end, f.s);
        p = Append(p, end, "\"");
        break;
    }
  }
  *p++ = '}';
  *p++ = '\n';
  g_count++;
  size_t length = size_t(p - g_line);
  if (g_out) fwrite(g_line, 1, length, g_out);
  // The line has no terminating null and the next event overwrites it, so a listener must use the
  // length and copy what it keeps.
  if (g_listener) g_listener(g_listenerContext, g_line, length);
}

}  // namespace lf
