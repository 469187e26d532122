/*
 * Checks and prints UTC dates, and turns a date's text into a seed. DailySeed hashes the
 * characters it is given without checking them, so text from outside goes through IsDate first;
 * another spelling of the same day would give another seed.
 */
#include "runs/daily.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace lf {

namespace {
bool Number(std::string_view s, int& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  // from_chars stops at the first character that is no digit, so the end is compared too: "12x"
  // parses as 12 but is refused.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::tm Utc(std::time_t when) {
  std::tm t{};
#ifdef _WIN32
  gmtime_s(&t, &when);
#else
  gmtime_r(&when, &t);
#endif
  return t;
}
}  // namespace

bool IsDate(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (s[i] < '0' || s[i] > '9') return false;
  int y, m, d;
  if (!Number(s.substr(0, 4), y) || !Number(s.substr(5, 2), m) || !Number(s.substr(8, 2), d)) return false;
  // The month's range is settled before it indexes kDays.
  if (y < 1970 || m < 1 || m > 12 || d < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // 2024-02-29 passes (29 <= 28 + 1); 2100-02-29 does not, as 2100 divides by 100 but not by 400.
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::string UtcDate(std::time_t when) {
  std::tm t = Utc(when);
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  return buffer;
}

std::string UtcDateTime(std::time_t when) {
  std::string text;
  UtcDateTime(when, text);
  return text;
}

void UtcDateTime(std::time_t when, std::string& out) {
  std::tm t = Utc(when);
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                        t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  // snprintf returns the length it wanted, or a negative number on failure; clamped to 0 to 63, it
  // cannot make assign read past the buffer.
  out.assign(buffer, size_t(std::clamp(n, 0, int(sizeof buffer) - 1)));
}

uint64_t DailySeed(std::string_view date) {
  // FNV-1a over the date, then a SplitMix64 finaliser so that neighbouring days give
  // unrelated seeds.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : std::string_view("layerfall daily ")) h = (h ^ c) * 1099511628211ull;
  for (unsigned char c : date) h = (h ^ c) * 1099511628211ull;
  h += 0x9E3779B97F4A7C15ull;
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
  return (h ^ (h >> 31)) & 0xFFFFFFFFull;  // a number short enough to read out and compare
}

}  // namespace lf
