#pragma once
// One-line log messages to standard error, formatted into a fixed buffer.
#include <cstdarg>

namespace lf {

enum class LogLevel { Info, Warning, Error };

void Log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
#define LF_INFO(...) ::lf::Log(::lf::LogLevel::Info, __VA_ARGS__)
#define LF_WARN(...) ::lf::Log(::lf::LogLevel::Warning, __VA_ARGS__)
#define LF_ERROR(...) ::lf::Log(::lf::LogLevel::Error, __VA_ARGS__)

/// Number of errors logged so far (tests and the report read it).
int LoggedErrorCount();
/// Silences Info lines (headless tests); warnings and errors still print.
void SetQuietLog(bool quiet);

}  // namespace lf
