/*
 * Formats a message into a stack buffer and prints it as one line; two file-wide variables hold
 * the error count and the Info switch.
 */
#include "engine/log.h"

#include <cstdio>

namespace lf {

namespace {
int g_errors = 0;
bool g_quiet = false;
}  // namespace

void Log(LogLevel level, const char* format, ...) {
  if (level == LogLevel::Error) g_errors++;
  if (level == LogLevel::Info && g_quiet) return;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 1023 characters plus the terminator.
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
  fprintf(stderr, "%s%s\n", prefix, buffer);
}

int LoggedErrorCount() { return g_errors; }
void SetQuietLog(bool quiet) { g_quiet = quiet; }

}  // namespace lf
