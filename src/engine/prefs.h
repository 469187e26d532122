#pragma once
// Stored preferences: a key-value store of ints, floats and strings, kept in a file in
// the user's data directory (or the folder given by --prefs). Writes are atomic
// (temporary file, flush and fsync, rename), and the file replaced is kept as
// prefs.json.bak, so what the player earned survives a crash, a kill or a damaged disk:
// - an existing file that cannot be read is never written over: the game says so once
//   and plays with the defaults, keeping the file for the next start;
// - a corrupt file is set aside (prefs.json.corrupt) with a clear log line, and the last
//   good one (the .bak) is used instead;
// - a value that is of the wrong type or out of range costs only that value;
// - nothing non-finite is ever stored, and values with a declared range are clamped to it;
// - with no usable folder at all the game says so and plays without saving.
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace lf {

class Prefs {
 public:
  /// Where the file lives; loads it at once. An empty dir means the platform's user data
  /// folder for Layerfall. A folder that does not exist is made.
  static void Open(const std::string& dir);
  static bool HasKey(std::string_view key);
  /// What a key holds: 0 nothing, 1 an int, 2 a float, 3 a string.
  static int KindOf(std::string_view key);
  static int GetInt(std::string_view key, int fallback = 0);
  static float GetFloat(std::string_view key, float fallback = 0);
  static std::string GetString(std::string_view key, std::string_view fallback = {});
  static void SetInt(std::string_view key, int value);
  /// A value that is not finite is refused (logged, the old value stays).
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  /// Removes the key; the explicit way to lower a key declared with NeverLower.
  static void DeleteKey(std::string_view key);
  /// Values of `key` are clamped to lo..hi, those already held and every later one.
  static void Limit(std::string_view key, float lo, float hi);
  /// The int `key` only ever goes up through SetInt (a best score); DeleteKey resets it.
  static void NeverLower(std::string_view key);
  /// Writes the file now (atomically). Returns false if it could not, or if this session
  /// does not save (said once, when that became known).
  static bool Save();
  /// Save for a moment that must not wait for the disk (a game over): the writing (under
  /// the folder's lock, the file read again and merged, written, synced and renamed) is
  /// done by the background thread where the game has one (Files::SetBackgroundCommits),
  /// and here otherwise. The values in memory are right at once, a higher best another game
  /// stored included. A failure is logged, and the next save writes again. False if this
  /// session does not save; Files::FinishWrites waits for the writing.
  static bool SaveInBackground();
  /// Waits for a save that SaveInBackground handed over to end (at once when none is under
  /// way) and takes in what it found, a higher best another game stored included. False if
  /// the last writing failed.
  static bool FinishSave();
  /// While held, Save() writes nothing (and says it did): a watched replay changes
  /// values in memory as the recorded game did, but never the player's stored ones.
  static void HoldWrites(bool hold);
  static bool writesHeld();
  /// True when Save can write: a folder was usable and no existing file was unreadable.
  static bool CanSave();
  /// Changes from now on are for this session only (the menu's demo game): Save writes
  /// nothing until EndScratch, which puts every value back as it was at BeginScratch.
  static void BeginScratch();
  static void EndScratch();
  static bool scratching();
  /// Path of the preferences file ("" before Open or when no folder is usable).
  static const std::string& path();
  /// Forgets everything in memory (tests).
  static void Reset();
};

}  // namespace lf
