/*
 * Standalone helpers for hashing, random values and checking text from outside. They keep no state
 * between calls. The hash and the random sources throw if OpenSSL fails, while the parsers and
 * checks answer false or nullopt.
 */
#include "util.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <stdexcept>

namespace lfs {

std::string Sha256(std::string_view bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), out, &n, EVP_sha256(), nullptr))
    throw std::runtime_error("SHA-256 failed");
  return std::string(reinterpret_cast<const char*>(out), n);
}

std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  // The bytes must be unsigned: a negative char shifted right would index before the table. 0xAF
  // gives "af".
  for (unsigned char c : bytes) s += digits[c >> 4], s += digits[c & 15];
  return s;
}

std::string RandomHex(size_t n) {
  std::string raw(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), int(n)) != 1)
    throw std::runtime_error("no random bytes from the system");
  return Hex(raw);
}

int64_t RandomId() {
  uint64_t v = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) != 1)
    throw std::runtime_error("no random bytes from the system");
  // Dropping one bit keeps the sign bit clear, so the id is never negative.
  return int64_t(v >> 1);
}

std::optional<std::string> CleanName(std::string_view raw) {
  size_t a = 0, b = raw.size();
  while (a < b && raw[a] == ' ') a++;
  while (b > a && raw[b - 1] == ' ') b--;
  std::string_view name = raw.substr(a, b - a);
  if (name.empty() || name.size() > 16) return std::nullopt;
  // Only spaces were trimmed, so a tab at either end is refused here. Bytes from 0x80 up fail
  // whether char is signed (below 0x20) or not (above 0x7e).
  for (char c : name)
    if (c < 0x20 || c > 0x7e) return std::nullopt;
  return std::string(name);
}

bool IsUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    unsigned char c = *p;
    // n is the number of continuation bytes the lead byte announces, -1 if it cannot lead. For E2
    // 82 AC, n is 2, the lead gives 0x2, and the loop builds 0x82, then 0x20AC.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (n < 0 || c == 0xc0 || c == 0xc1 || c > 0xf4 || end - p <= n) return false;
    uint32_t cp = n == 0 ? c : c & (0x3f >> n);
    for (int i = 1; i <= n; i++) {
      if ((p[i] & 0xc0) != 0x80) return false;
      cp = cp << 6 | (p[i] & 0x3f);
    }
    // Refuses overlong forms, values past the last code point, and surrogates.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10ffff ||
        (cp >= 0xd800 && cp <= 0xdfff))
      return false;
    p += n + 1;
  }
  return true;
}

std::string UtcDate(std::time_t now, int daysBack) {
  std::time_t t = now - std::time_t(daysBack) * 86400;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

bool ValidDate(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (s[i] < '0' || s[i] > '9') return false;
  // The digits were checked above, so stoi cannot throw.
  int y = std::stoi(std::string(s.substr(0, 4))), m = std::stoi(std::string(s.substr(5, 2))),
      d = std::stoi(std::string(s.substr(8, 2)));
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 2000 || m < 1 || m > 12 || d < 1) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // 2024-02-29 passes with 28 + 1 days; 2023-02-29 does not.
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::optional<int64_t> ParseId(std::string_view s) {
  // Fifteen digits are at most 999999999999999, which is below 2^53, so the sum cannot overflow.
  if (s.empty() || s.size() > 15) return std::nullopt;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace lfs
