#pragma once
// Small pieces the service's parts share: hashes, secrets, names, dates.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace lfs {

/// The SHA-256 of `bytes`, 32 raw bytes.
std::string Sha256(std::string_view bytes);
/// `n` bytes from the system's cryptographic random source, as 2n hex digits.
std::string RandomHex(size_t n);
/// A random 63-bit number (leases).
int64_t RandomId();
std::string Hex(std::string_view bytes);

/// A player's name as it will be kept: trimmed at both ends; nullopt if it is empty, over
/// 16 characters, or holds a character the game's font does not draw (printable ASCII only).
std::optional<std::string> CleanName(std::string_view raw);
bool IsUtf8(std::string_view s);

/// The UTC date `daysBack` days before `now`, as YYYY-MM-DD.
std::string UtcDate(std::time_t now, int daysBack = 0);
/// Whether `s` is a real calendar date written YYYY-MM-DD.
bool ValidDate(std::string_view s);

/// A decimal id from a path or query (digits only, below 2^53); nullopt otherwise.
std::optional<int64_t> ParseId(std::string_view s);

}  // namespace lfs
