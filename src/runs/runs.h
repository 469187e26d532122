#pragma once
// Every game remembered. A game is recorded from the moment the game scene is built:
// the clock, the seed and the input the game read each logic frame. When it ends (the
// player dies, leaves to the menu or closes the game, or --seconds ends it) it is written to "runs/" in the
// user's data folder, put in the score table, and old runs are dropped (the last 50 are
// kept, and every run the table refers to).
//
// A replay plays a recorded game back: the game scene is built at the recorded clock
// with the recorded seed, and each logic frame the input answers with the recorded frame
// instead of the devices. Nothing is stored while a replay plays.
//
// Trace: run_saved(path, frames) when a run is written; replay_end(frames, same) when the
// recorded frames have all been played (same: the game came out as recorded).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runs/replay_file.h"
#include "runs/score_table.h"

namespace lf {

class Input;

class Runs {
 public:
  static constexpr int kKeptRuns = 50;

  struct Setup {
    std::string folder;  ///< the user's data folder (where the preferences live)
    uint64_t seed = 1;   ///< the first game's seed; later games derive theirs
    std::string daily;   ///< "YYYY-MM-DD": every game is that day's challenge
    bool save = true;    ///< write runs and the score table
  };
  /// Called once by the app before the first scene.
  static void Configure(const Setup& setup);
  /// Plays `replay` back in the next game scene built (and in no other).
  static void Watch(ReplayFile replay, bool leaveWhenDone);
  /// Starts the daily challenge of `date` at the next game (from the menu: today).
  static void StartDaily(const std::string& date);
  /// The main menu is up: no daily challenge, no replay any more.
  static void BackAtMenu();

  /// The game scene is being built: reseeds, notes the clock, starts recording (or
  /// playing back). Called by the scene's builder before anything in it draws a number.
  static void BeginGame();
  /// The engine's after-input hook: records the frame the game is about to read, or
  /// hands it the recorded one.
  static void AfterInput(Input& input);
  /// The game scene is being taken down (RunWatcher).
  static void GameLeft();
  /// The application is closing: a game in progress is saved as left (closed by the
  /// player, or cut by --seconds: a headless run's game can be watched afterwards too).
  static void AppClosing();

  // ---- What the game and the viewer show ----------------------------------------------
  static bool recording();
  static bool playingBack();
  /// The replay's progress: frames played and recorded, and whether it is over.
  static uint32_t playedFrames();
  static const ReplayFile* replay();
  static bool replayOver();
  /// Whether the finished replay came out as recorded.
  static bool replaySame();
  /// What the finished replay's own playing came to (its score, time, kills, ...).
  static const RunSummary& replayPlayed();
  /// Leave the replay when it is over (run from the command line).
  static bool leaveWhenDone();
  /// The replay viewer's buttons, pressed by a finger or the mouse.
  enum class ViewerButton : uint8_t { PauseOrPlay, Speed, Back };
  /// The seed and daily date of the game in progress.
  static uint64_t gameSeed();
  static const std::string& gameDaily();
  /// The rank of the last saved game in the table (0: not in the ten) and in its day's table.
  static int lastRank();
  static int lastDailyRank();
  /// Path of the last run written ("" if none), relative to the data folder.
  static const std::string& lastSaved();
  /// A replay file read and judged: a damaged one, another version's or one recorded at
  /// another frame time is refused with a message saying so.
  static std::optional<ReplayFile> Load(const std::string& path, std::string& error, float frameTime = 0);
  /// The same for a file's bytes already read (a run downloaded); `path` names it in messages.
  static std::optional<ReplayFile> Judge(std::string_view bytes, const std::string& path, std::string& error,
                                         float frameTime = 0);
  /// Where the last saved game stands, for the game-over overlay ("3RD OF YOUR BEST TEN");
  /// "" when it did not make the table. A view of a buffer of its own, good until the next call.
  static std::string_view StandingText();
  /// The daily challenge's date and seed, for the overlay ("DAILY 2026-01-05  SEED 123"); ""
  /// for another game.
  static std::string ChallengeText();
  /// Where runs and the score table live.
  static std::string RunsFolder();
  static std::string TablePath();
  /// The score table as stored, for the screens that show it. While this game's save of it
  /// is still under way, the table being written (the run just played in its place): no
  /// screen waits for the disk, or shows the table without that run.
  static ScoreTable StoredTable();

  /// Forgets everything (tests).
  static void Reset();
};

/// The clock, seed and launch options of a replay applied to this process (the app and
/// tests call it before building the replay's game scene).
void ApplyReplayClock(const ReplayFile& replay);

}  // namespace lf
