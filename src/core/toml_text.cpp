#include "core/toml_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace lf {

// The offset of the first byte that does not belong to well-formed UTF-8, or npos.
size_t FirstBadUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = uint8_t(s[i]);
    // How many continuation bytes follow the lead byte (9: not a lead byte).
    size_t n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 9;
    if (n == 9 || c == 0xC0 || c == 0xC1 || c > 0xF4 || (n > 0 && i + n >= s.size())) return i;
    uint32_t cp = n == 0 ? c : n == 1 ? c & 0x1Fu : n == 2 ? c & 0x0Fu : c & 0x07u;
    for (size_t k = 1; k <= n; k++) {
      const auto d = uint8_t(s[i + k]);
      if ((d >> 6) != 0x2) return i;
      cp = (cp << 6) | (d & 0x3Fu);
    }
    // Over-long forms, surrogates and code points past U+10FFFF.
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return i;
    i += n + 1;
  }
  return std::string_view::npos;
}

std::optional<toml::table> ParseTomlText(std::string_view input, std::string_view sourceName, std::string& error) {
  // Bad bytes are refused here, and a mark is put in front when there is none (it changes
  // no line number).
  if (size_t bad = FirstBadUtf8(input); bad != std::string_view::npos) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(uint8_t(input[bad])));
    error = std::string(sourceName) + ":" +
            std::to_string(1 + std::count(input.begin(), input.begin() + std::ptrdiff_t(bad), '\n')) + ": byte " + hex +
            " is not UTF-8 text";
    return std::nullopt;
  }
  std::string withMark;
  if (input.substr(0, 3) != "\xEF\xBB\xBF") withMark = "\xEF\xBB\xBF";
  withMark.append(input);
  std::string_view text = withMark;
  toml::table root;
#if TOML_EXCEPTIONS
  try {
    root = toml::parse(text, sourceName);
  } catch (const toml::parse_error& e) {
    error = std::string(sourceName) + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
    return std::nullopt;
  }
#else
  toml::parse_result parsed = toml::parse(text, sourceName);
  if (!parsed) {
    error = std::string(sourceName) + ":" + std::to_string(parsed.error().source().begin.line) + ": " +
            std::string(parsed.error().description());
    return std::nullopt;
  }
  root = std::move(parsed).table();
#endif
  return root;
}

}  // namespace lf
