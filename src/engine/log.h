#pragma once
// One-line log messages to standard error, formatted into a fixed buffer.
#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

namespace lf {

enum class LogLevel { Info, Warning, Error };

// Formatted by the C99 printf everywhere (on Windows mingw's own, not the system's older one).
#if defined(__MINGW32__)
#define LF_PRINTF_FORMAT gnu_printf
#else
#define LF_PRINTF_FORMAT printf
#endif
void Log(LogLevel level, const char* format, ...) __attribute__((format(LF_PRINTF_FORMAT, 2, 3)));
#define LF_INFO(...) ::lf::Log(::lf::LogLevel::Info, __VA_ARGS__)
#define LF_WARN(...) ::lf::Log(::lf::LogLevel::Warning, __VA_ARGS__)
#define LF_ERROR(...) ::lf::Log(::lf::LogLevel::Error, __VA_ARGS__)

/// Text from outside (a file's bytes, a command line's value) as a message may show it:
/// anything but printable ASCII written as \xNN, and no more than `most` bytes of it
/// ("..." and its size after), so that a message never puts raw bytes on a terminal.
std::string Shown(std::string_view text, size_t most = 80);

/// Number of errors logged so far (tests and the report read it).
int LoggedErrorCount();
/// Silences Info lines (headless tests); warnings and errors still print.
void SetQuietLog(bool quiet);

}  // namespace lf
