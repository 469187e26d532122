// The world boards' reading: the day's and the all-time board, the player's own row with its
// neighbours, and a run fetched to be watched.
#include <ctime>
#include <string>
#include <vector>

#include "boards/boards_state.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "runs/daily.h"
#include "runs/runs.h"

namespace lf::boards_detail {

// Today's path is built afresh from the current UTC date at each call, while the all-time path is
// fixed.
std::string BoardPath(Boards::Board which) {
  return which == Boards::Board::Today ? "boards/daily/" + UtcDate(std::time(nullptr)) : "boards/all-time";
}

// Records the job and the board in the shared state before the request starts, because EndBoard
// reads jobBoard to choose which board the answer fills.
bool StartBoard(Boards::Board which) {
  State& s = S();
  s.job = Job::Board;
  s.jobBoard = which;
  std::string url = Api(s, BoardPath(which)) + "?limit=" + std::to_string(s.settings.topEntries);
  return s.client->Start(Request("GET", url));
}

// Returns false, with out untouched, when there is no entries array; an empty array is a success
// and yields an empty board. Elements that are not objects are skipped. An empty own id marks no
// row as the player's.
bool ReadEntries(const Json& j, std::vector<WorldEntry>& out, const std::string& own) {
  auto entries = j.find("entries");
  if (entries == j.end() || !entries->is_array()) return false;
  out.clear();
  for (const Json& e : *entries) {
    if (!e.is_object()) continue;
    WorldEntry w;
    w.rank = Int(e, "rank");
    w.name = Text(e, "name").substr(0, 32);
    w.score = Int(e, "score");
    if (auto it = e.find("seconds"); it != e.end() && it->is_number()) w.seconds = it->get<float>();
    w.layers = Int(e, "layers");
    w.kills = Int(e, "kills");
    w.weapon = Text(e, "weapon").substr(0, 32);
    w.cause = Text(e, "cause").substr(0, 32);
    w.run = Text(e, "run").substr(0, 64);
    w.own = !own.empty() && Text(e, "player") == own;
    out.push_back(std::move(w));
    // Reading stops at 100 rows, whatever limit the request asked for.
    if (out.size() >= 100) break;
  }
  return true;
}

void EndBoard(const HttpAnswer& a) {
  State& s = S();
  WorldBoard& b = s.boards[int(s.jobBoard)];
  Json j;
  std::string trouble = Trouble(a, &j);
  const std::string own = Prefs::GetString(kIdKey);
  // Neither failure touches b.top: trouble with the answer skips the read, and ReadEntries refuses
  // before it clears, so rows from an earlier load stay.
  if (trouble.empty() && !ReadEntries(j, b.top, own)) trouble = "the board was not understood";
  b.loading = false;
  b.revision++;
  b.loaded = trouble.empty();
  b.error = trouble.empty() ? "" : "OFFLINE: " + trouble;
  if (!trouble.empty()) {
    LF_WARN("world boards: the board could not be read: %s", trouble.c_str());
    return;
  }
  // The player's own row is theirs by id: another player may have chosen the same name.
  bool ownShown = false;
  for (const WorldEntry& e : b.top) ownShown = ownShown || e.own;
  b.around.clear();
  b.revision++;
  // Below the top: the player's own row with its neighbours, asked next.
  if (!ownShown && !own.empty()) s.aroundWanted[int(s.jobBoard)] = true;
}

bool StartAround(Boards::Board which) {
  State& s = S();
  s.job = Job::Around;
  s.jobBoard = which;
  std::string url = Api(s, BoardPath(which)) + "?around=" + Prefs::GetString(kIdKey) + "&limit=5";
  return s.client->Start(Request("GET", url));
}

void EndAround(const HttpAnswer& a) {
  State& s = S();
  WorldBoard& b = s.boards[int(s.jobBoard)];
  Json j;
  if (!Trouble(a, &j).empty()) return;  // the top alone is shown
  std::vector<WorldEntry> around;
  const std::string own = Prefs::GetString(kIdKey);
  if (!ReadEntries(j, around, own)) return;
  // Ranks the top already shows are cut from the answer: if the top ends at rank 10 and the answer
  // holds 9 to 13, only 11 to 13 remain. With an empty top the limit is 0.
  const int lastTop = b.top.empty() ? 0 : b.top.back().rank;
  b.around.clear();
  bool ownThere = false;
  for (WorldEntry& e : around) {
    if (e.rank <= lastTop) continue;
    ownThere = ownThere || e.own;
    b.around.push_back(std::move(e));
  }
  if (!ownThere) b.around.clear();  // not the player's neighbourhood after all
  b.revision++;
}

bool StartDownload() {
  State& s = S();
  s.job = Job::Download;
  // Cleared before the request goes out, so one wish starts one download, whatever Start returns.
  s.watchWanted = false;
  return s.client->Start(Request("GET", Api(s, "runs/" + s.watchId + "/file")));
}

void EndDownload(const HttpAnswer& a) {
  State& s = S();
  s.watchLoading = false;
  std::string trouble;
  if (a.status == 0) trouble = a.error;
  else if (a.status != 200) trouble = "HTTP " + std::to_string(a.status);
  std::optional<ReplayFile> replay;
  if (trouble.empty()) {
    std::string error;
    // The body counts as a run only if Judge returns a replay; otherwise its error text goes to
    // the log and watchError gets the fixed message.
    replay = Runs::Judge(a.body, "the world run " + s.watchId, error, Time::fixedFrameTime());
    if (!replay) trouble = error;
  }
  if (!trouble.empty()) {
    s.watchError = "THIS RUN CANNOT BE WATCHED (SEE THE LOG)";
    LF_WARN("world boards: cannot watch run %s: %s", s.watchId.c_str(), trouble.c_str());
    return;
  }
  s.watchError.clear();
  s.downloaded = std::move(replay);
}

}  // namespace lf::boards_detail
