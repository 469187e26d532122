#include "engine/chars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_LIBCPP_VERSION)
#define LF_PORTABLE_FLOAT_CHARS 1
#endif

namespace lf {

namespace portable {
namespace {

// Shortest digits that read back to `v`: the fewest significant digits whose correctly
// rounded value parses to the same float, then the shorter of fixed and scientific
// notation, fixed on a tie (std::to_chars's rule).
char* ShortestFloat(char* first, char* last, float v) {
  char sci[32];
  for (int digits = 1; digits <= 9; digits++) {
    std::snprintf(sci, sizeof sci, "%.*e", digits - 1, double(v));
    if (std::strtof(sci, nullptr) == v) break;
  }
  const char* p = sci;
  bool negative = *p == '-';
  if (negative) p++;
  char mantissa[16];
  int n = 0;
  for (; *p && *p != 'e'; p++)
    if (*p != '.') mantissa[n++] = *p;
  int exponent = std::atoi(p + 1);
  while (n > 1 && mantissa[n - 1] == '0') n--;

  char fixed[64], scientific[32];
  int f = 0, s = 0;
  if (negative) fixed[f++] = scientific[s++] = '-';
  scientific[s++] = mantissa[0];
  if (n > 1) {
    scientific[s++] = '.';
    for (int i = 1; i < n; i++) scientific[s++] = mantissa[i];
  }
  s += std::snprintf(scientific + s, sizeof scientific - size_t(s), "e%c%02d", exponent < 0 ? '-' : '+',
                     exponent < 0 ? -exponent : exponent);
  if (exponent >= n) {
    // Every candidate of this length is a whole number and the float is one: its exact
    // value is the closest, which is the one to_chars writes.
    f += std::snprintf(fixed + f, sizeof fixed - size_t(f), "%.0f", double(negative ? -v : v));
  } else if (exponent >= 0) {
    for (int i = 0; i < n || i <= exponent; i++) {
      if (i == exponent + 1) fixed[f++] = '.';
      fixed[f++] = i < n ? mantissa[i] : '0';
    }
  } else {
    fixed[f++] = '0';
    fixed[f++] = '.';
    for (int i = 0; i < -exponent - 1; i++) fixed[f++] = '0';
    for (int i = 0; i < n; i++) fixed[f++] = mantissa[i];
  }
  const char* text = f <= s ? fixed : scientific;
  int length = f <= s ? f : s;
  if (last - first < length) return last;
  std::memcpy(first, text, size_t(length));
  return first + length;
}

// std::from_chars's general format over strtod: no leading blank, plus sign or hex prefix.
template <class T>
std::from_chars_result ParseFloat(const char* first, const char* last, T& v) {
  char buffer[128];
  size_t length = size_t(last - first);
  if (length == 0 || length >= sizeof buffer) return {first, std::errc::invalid_argument};
  std::memcpy(buffer, first, length);
  buffer[length] = 0;
  const char* digits = buffer[0] == '-' ? buffer + 1 : buffer;
  if (!(*digits >= '0' && *digits <= '9') && *digits != '.' && *digits != 'i' && *digits != 'I' && *digits != 'n' &&
      *digits != 'N')
    return {first, std::errc::invalid_argument};
  if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    v = 0;
    return {first + (digits - buffer) + 1, std::errc()};  // from_chars reads the "0" and stops
  }
  char* end = nullptr;
  errno = 0;
  T parsed;
  if constexpr (std::is_same_v<T, float>) parsed = std::strtof(buffer, &end);
  else parsed = std::strtod(buffer, &end);
  if (end == buffer) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - buffer);
  // strtod reports ERANGE for subnormal results too; from_chars reads them.
  if (errno == ERANGE && (parsed == 0 || std::isinf(parsed))) return {stop, std::errc::result_out_of_range};
  v = parsed;
  return {stop, std::errc()};
}

}  // namespace

char* FloatToChars(char* first, char* last, float v) { return ShortestFloat(first, last, v); }
std::from_chars_result FromChars(const char* first, const char* last, float& v) { return ParseFloat(first, last, v); }
std::from_chars_result FromChars(const char* first, const char* last, double& v) { return ParseFloat(first, last, v); }
}  // namespace portable

#if LF_PORTABLE_FLOAT_CHARS
char* FloatToChars(char* first, char* last, float v) { return portable::FloatToChars(first, last, v); }
std::from_chars_result FromChars(const char* first, const char* last, float& v) {
  return portable::FromChars(first, last, v);
}
std::from_chars_result FromChars(const char* first, const char* last, double& v) {
  return portable::FromChars(first, last, v);
}
#else
char* FloatToChars(char* first, char* last, float v) { return std::to_chars(first, last, v).ptr; }
std::from_chars_result FromChars(const char* first, const char* last, float& v) {
  return std::from_chars(first, last, v);
}
std::from_chars_result FromChars(const char* first, const char* last, double& v) {
  return std::from_chars(first, last, v);
}
#endif

}  // namespace lf
