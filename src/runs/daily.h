#pragma once
// The daily challenge: one seed per UTC day, the same for every player and every hour of
// that day, so everyone gets the same layers and the same random draws.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace lf {

/// True for a real calendar date written "YYYY-MM-DD" (years 1970 to 9999).
bool IsDate(std::string_view text);
/// The UTC date of a moment, "YYYY-MM-DD".
std::string UtcDate(std::time_t when);
/// The UTC date and time of a moment to the second, "YYYY-MM-DD HH:MM:SS".
std::string UtcDateTime(std::time_t when);
/// The same written into `out` (replaced; it keeps its room).
void UtcDateTime(std::time_t when, std::string& out);
/// The seed of the daily challenge of `date` ("YYYY-MM-DD"), below 2^32.
uint64_t DailySeed(std::string_view date);

}  // namespace lf
