#pragma once
// The local score table: the ten best games, and for the daily challenge ten best per day
// (the last 30 days kept). Stored as JSON in "scores.json" next to the preferences,
// written atomically; a corrupt file is set aside with a clear log line and an empty
// table is used, as the preferences do. The preferences' "HighScore" stays the best score.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lf {

struct ScoreEntry {
  int score = 0;
  std::string date;  ///< when it was played, UTC "YYYY-MM-DD HH:MM"
  uint64_t seed = 0;
  float seconds = 0;  ///< time survived
  int layers = 0;     ///< layers reached
  int kills = 0;
  std::string weapon;  ///< the weapon held at the end
  std::string cause;   ///< the kind that dealt the killing damage ("" if the player left)
  std::string replay;  ///< the replay's file name in runs/ ("" if it could not be saved)
  std::string daily;   ///< the daily challenge's day "YYYY-MM-DD" ("" for another game)

  /// A run that scored nothing or was left: it never takes the place of a real one.
  bool Empty() const { return score <= 0 || cause.empty(); }
};

/// Whether `a` ranks above `b` in a table: real runs above empty ones, then the higher score.
inline bool Outranks(const ScoreEntry& a, const ScoreEntry& b) {
  if (a.Empty() != b.Empty()) return b.Empty();
  return a.score > b.score;
}

class ScoreTable {
 public:
  static constexpr size_t kKept = 10;
  static constexpr size_t kDailyDays = 30;

  std::vector<ScoreEntry> best;                          ///< highest first
  std::map<std::string, std::vector<ScoreEntry>> daily;  ///< by "YYYY-MM-DD", highest first

  /// Reads the table at `path`; a missing file is an empty table. An entry (or a day) that
  /// cannot be read is left out with one log line, and the rest kept; a file that is no
  /// table at all is set aside as "<path>.corrupt" (never over an earlier one: ".corrupt-2",
  /// ...) with one log line, and gives an empty table.
  static ScoreTable Load(const std::string& path);
  /// Writes the table atomically. False (and a log line) if it could not.
  bool Save(const std::string& path) const;
  /// The file's text (JSON, two spaces of indent, ending in a newline) into `out`, which
  /// keeps its room: with room enough nothing is allocated.
  void Serialise(std::string& out) const;
  /// Save with the text made in `text` (kept by the caller, and left holding what was written).
  bool Save(const std::string& path, std::string& text) const;

  /// Puts a game in its place among the ten best (and among that day's ten, for a daily
  /// challenge). Returns its rank, 1 for the best, or 0 if it did not make the ten; a game
  /// that ties an older one ranks below it, and an empty run (Empty()) below every real one. The daily rank goes to
  /// `dailyRank`.
  int Insert(const ScoreEntry& entry, std::string_view dailyDate = {}, int* dailyRank = nullptr);
  /// Makes the room for entries that tables still filling up take (the best table and two
  /// days' challenge tables), so that no game over but the one that does this allocates.
  /// The first game over that lengthens a table does it when the room has run out.
  static void MakeRoomForNewEntries();
  /// The replay files that some entry refers to.
  std::vector<std::string> Replays() const;
  /// Whether some entry refers to the replay file `replay`.
  bool Refers(std::string_view replay) const;

  /// A name a run file of runs/ may have: a plain file name (no folder, no way up, nothing
  /// hidden, no drive).
  static bool IsRunName(std::string_view name);
  /// How many damaged tables this process has set aside.
  static int SetAsides();
  /// The table's file in a preferences folder.
  static std::string PathIn(const std::string& folder);
};

/// How a run ended, in words: the kind that dealt the killing damage ("DoomGuyController",
/// "Pit", "TankBossController") as "a shotgunner's blast", "a pit", "the tank".
std::string CauseText(std::string_view kind);

}  // namespace lf
