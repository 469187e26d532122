#pragma once
// Small JSON texts written straight into a kept string, in the layout nlohmann-json's
// dump(2) gives (two spaces of indent, ": " after a key), so that a file saved this way is
// byte for byte the file the library would write. Only for plain printable ASCII text
// (check with Plain first; anything else goes through the library, for its escapes and
// UTF-8 checks). Nothing here allocates once the string has room.
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace lf::json_text {

/// Printable ASCII only: such text needs no escape beyond quotes and backslashes.
inline bool Plain(std::string_view s) {
  for (char c : s)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

inline void Indent(std::string& out, int depth) { out.append(size_t(depth) * 2, ' '); }

inline void Quoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

template <typename T>
void Integer(std::string& out, T v) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, end);
}

/// A float as the library stores it (a double) and prints it (its own shortest digits).
inline void Real(std::string& out, float v) {
  const double d = double(v);
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  char buffer[64];
  char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, d);
  out.append(buffer, end);
}

/// `"key": ` at `depth`.
inline void Key(std::string& out, int depth, std::string_view key) {
  Indent(out, depth);
  Quoted(out, key);
  out += ": ";
}

}  // namespace lf::json_text
