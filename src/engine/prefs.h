#pragma once
// Stored preferences: a key-value store of ints, floats and strings, kept in a file in
// the user's data directory (or the folder given by --prefs). Writes are atomic
// (temporary file, flush and fsync, rename). A corrupt file is set aside with a clear
// log line and the defaults are used.
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace lf {

class Prefs {
 public:
  /// Where the file lives; loads it at once. An empty dir means the platform's user data
  /// folder for Layerfall.
  static void Open(const std::string& dir);
  static bool HasKey(std::string_view key);
  /// What a key holds: 0 nothing, 1 an int, 2 a float, 3 a string.
  static int KindOf(std::string_view key);
  static int GetInt(std::string_view key, int fallback = 0);
  static float GetFloat(std::string_view key, float fallback = 0);
  static std::string GetString(std::string_view key, std::string_view fallback = {});
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static void DeleteKey(std::string_view key);
  /// Writes the file now (atomically). Returns false and logs if it could not.
  static bool Save();
  /// While held, Save() writes nothing (and says it did): a watched replay changes
  /// values in memory as the recorded game did, but never the player's stored ones.
  static void HoldWrites(bool hold);
  static bool writesHeld();
  /// Path of the preferences file ("" before Open).
  static const std::string& path();
  /// Forgets everything in memory (tests).
  static void Reset();
};

}  // namespace lf
