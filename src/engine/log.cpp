/*
 * Formats messages on the caller's stack and writes them to stderr, while two atomics shared by
 * all callers hold the error count and the switch that drops Info lines.
 */
#include "engine/log.h"

#include <atomic>
#include <cstdio>

namespace lf {

namespace {
// Said from the game's thread and from the one that finishes saves in the background.
std::atomic<int> g_errors{0};
std::atomic<bool> g_quiet{false};
}  // namespace

void Log(LogLevel level, const char* format, ...) {
  if (level == LogLevel::Error) g_errors++;
  if (level == LogLevel::Info && g_quiet) return;
  // vsnprintf cuts a longer message at 1023 characters and still ends it with a zero.
  char buffer[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
  fprintf(stderr, "%s%s\n", prefix, buffer);
}

int LoggedErrorCount() { return g_errors; }
void SetQuietLog(bool quiet) { g_quiet = quiet; }

std::string Shown(std::string_view text, size_t most) {
  std::string out;
  size_t n = 0;
  for (; n < text.size() && n < most; n++) {
    // Unsigned, so that a byte such as 0xE9 gives the digit indices 14 and 9 rather than a
    // negative one.
    const unsigned char c = static_cast<unsigned char>(text[n]);
    if (c >= 0x20 && c < 0x7f) {
      out += char(c);
    } else {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (n < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace lf
