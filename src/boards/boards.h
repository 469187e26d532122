#pragma once
// The world boards, the game's side: a player who opts in (OPTIONS, or --server) gets an
// anonymous player on the boards' service under a chosen name, and every eligible run
// (not the autopilot's, none with launch options that change the rules) is sent there
// when its game ends. The service plays each run again and ranks it; the game shows that
// rank, the day's and all-time boards, and plays any entry's run.
//
// Nothing here waits for the network: requests run one at a time on the HTTP client's own
// thread (the browser's fetch on the web), and while a game is being played none starts.
// The queue of runs to send lives in "uploads.json" beside the preferences, written
// atomically; the run files stay in runs/ (kept there until sent), are sent oldest first,
// retried with a growing wait while the service cannot be reached, and marked sent only
// when the service took them. The player's id and token are kept with the preferences;
// the token is sent as a bearer header and written nowhere else.
//
// Trace: upload(run, status, reason) with status queued, sent, accepted (the service took
// the run), rejected (refused, or refused after its second playing) or failed (to be sent
// again later); world_rank(run, score, daily, all_time) once the service has ranked a run.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runs/replay_file.h"

namespace lf {

struct WorldEntry {
  int rank = 0;
  std::string name;
  int score = 0;
  float seconds = 0;
  int layers = 0, kills = 0;
  std::string weapon, cause, run;
  bool own = false;  ///< the player's own row
};

struct WorldBoard {
  std::vector<WorldEntry> top;     ///< the first entries
  std::vector<WorldEntry> around;  ///< the player's own row with its neighbours (when not in the top)
  bool loading = false;
  bool loaded = false;
  std::string error;  ///< a short line when it could not be read
  int revision = 0;   ///< grows with every change of the entries
};

class Boards {
 public:
  enum class Board { Today, AllTime };

  struct Settings {
    std::string server;  ///< where the service is: "http://host:port" ("" on the web: the page's own origin)
    double timeoutSeconds = 8;
    double connectSeconds = 3;
    size_t maxAnswer = size_t(4) << 20;
    int topEntries = 10;
  };
  /// The defaults read from data/online.toml (missing file: the built-in ones). False
  /// with `error` set when the file is there and wrong.
  static bool ReadSettings(std::string_view text, Settings& out, std::string& error);

  struct Setup {
    std::string folder;      ///< the user's data folder ("" : boards cannot work)
    Settings settings;       ///< from data/online.toml
    std::string server;      ///< --server: this server, and the boards on for this run
    std::string playerName;  ///< --player-name: the name to create a player with, if none is stored
  };
  /// Called once by the app after the preferences are open.
  static void Configure(const Setup& setup);
  /// Once a frame: collects an answer, starts the next request when no game is played.
  /// Allocates nothing while there is nothing to do.
  static void Update();
  /// The app is closing: sends what can be sent within `seconds` (stops at the first
  /// failure), then lets the request under way end.
  static void Finish(double seconds);

  /// On for this run (the option, or --server).
  static bool on();
  /// The OPTIONS switch (stored).
  static void SetOn(bool on);
  static bool optionOn();
  static const std::string& server();

  /// The player's chosen name ("" none yet).
  static std::string name();
  /// A name trimmed and checked: 1 to 16 characters the game's font can draw.
  static bool CheckName(std::string_view name, std::string& trimmed, std::string& error);
  /// Chooses a name (checked; false with `error` set). Before the player is made it is
  /// the one made at the next chance; afterwards it names the next player made.
  static bool ChooseName(std::string_view name, std::string& error);
  /// Whether a player exists on the service (an id and a token are stored).
  static bool hasPlayer();

  /// A run was saved to runs/ (name without the folder): queued if boards are on and the
  /// game that made it is eligible.
  static void RunSaved(const char* name);
  /// True while `name` (in runs/) waits to be sent: it must not be dropped.
  static bool Keeps(const char* name);
  static size_t queued();

  /// What became of the last game's run, for the game-over overlay.
  enum class Sending { None, Queued, Sending, Waiting, Ranked, Offline, Rejected };
  struct LastRun {
    Sending state = Sending::None;
    std::string run;
    int score = 0, daily = 0, allTime = 0;
    std::string reason;
  };
  static const LastRun& lastRun();
  /// The overlay's line: "SENDING...", "WORLD #3 TODAY   #120 ALL TIME", "OFFLINE - WILL SEND LATER" (in
  /// the characters the game's font draws), ...
  static std::string LastRunText();
  /// A short line on what the boards are doing or what went wrong ("" nothing to say).
  static const std::string& statusLine();

  /// Asks for a board (again); board() shows it once read.
  static void Fetch(Board which);
  /// Fetch, unless the board was read less than `seconds` ago or is being read.
  static void FetchIfOld(Board which, double seconds);
  static const WorldBoard& board(Board which);
  /// Downloads a board entry's run; TakeDownloaded gives it once it is in, and
  /// watchError() says why when it cannot be.
  static void Watch(std::string_view runId);
  static bool watchLoading();
  static const std::string& watchError();
  /// The run downloaded for watching, once (judged as any run is before it plays).
  static std::optional<ReplayFile> TakeDownloaded();

  /// Forgets everything in memory, the request under way included (tests).
  static void Reset();
};

}  // namespace lf
