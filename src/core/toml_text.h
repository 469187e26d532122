#pragma once
// The game's data files in TOML (weapons, input actions): parsed with "file:line: message"
// errors. Only well-formed UTF-8 reaches toml++, whose version 3.3 can reach an
// "unreachable" path on malformed UTF-8 and on text that opens like a byte-order mark
// without being one.
#include <toml++/toml.h>

#include <optional>
#include <string>
#include <string_view>

namespace lf {

/// The offset of the first byte that does not belong to well-formed UTF-8, or npos.
size_t FirstBadUtf8(std::string_view s);

/// The root table of `text`, or nullopt with `error` set ("weapons.toml:12: ...").
std::optional<toml::table> ParseTomlText(std::string_view text, std::string_view sourceName, std::string& error);

}  // namespace lf
