#pragma once
// What the world boards' files share: the service's state for this run and the helpers that
// make its requests and read its answers. Private to src/boards.
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boards/boards.h"
#include "engine/net/http.h"
#include "runs/replay_file.h"

namespace lf::boards_detail {

using Json = nlohmann::json;

inline constexpr const char* kOnKey = "WorldBoards";
inline constexpr const char* kNameKey = "WorldName";
inline constexpr const char* kIdKey = "WorldPlayer";
inline constexpr const char* kTokenKey = "WorldToken";
inline constexpr const char* kServerKey = "WorldServer";
inline constexpr size_t kMaxName = 16;
inline constexpr size_t kKeptSent = 100;          // runs remembered as sent (never sent twice)
inline constexpr int kRankPolls = 12;             // asks after a sent run's rank, per session
inline constexpr size_t kMaxRunBytes = 2u << 20;  // the service takes no larger file
inline constexpr const char* kGone = "the run file is gone";
inline constexpr const char* kDuplicate = "sent by another player";

inline double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct SentRun {
  std::string run, id, status, reason;  // status: the service's ("queued", "verified", "rejected")
  int score = 0, daily = 0, allTime = 0;
  int polls = 0;
  double nextPoll = 0;
};

enum class Job { None, Player, Upload, Rank, Board, Around, Download };

struct State {
  bool configured = false;
  std::string folder, queuePath;
  Boards::Settings settings;
  std::string server;   // in use this run
  bool forced = false;  // --server
  bool on = false;
  std::unique_ptr<HttpClient> client;

  std::vector<std::string> queue;  // run names, oldest first
  std::vector<SentRun> sent;       // newest last
  int failures = 0;                // in a row, for the wait before the next try
  double retryAt = 0;              // no player or upload request before this
  bool nameRefused = false;
  int misses = 0;  // looks for a run file not (yet) there
  bool playerHere = false;

  Job job = Job::None;
  std::string jobRun;  // the run being sent or asked after
  Boards::Board jobBoard = Boards::Board::Today;
  HttpAnswer answer;

  Boards::LastRun last;
  std::string statusLine;

  WorldBoard boards[2];
  bool boardWanted[2] = {false, false};
  bool aroundWanted[2] = {false, false};
  std::string watchId, watchError;
  std::optional<ReplayFile> downloaded;
  double fetchedAt[2] = {-1e9, -1e9};
  bool watchWanted = false, watchLoading = false;
};

inline State& S() {
  static State s;
  return s;
}

std::string Api(const State& s, std::string_view path);
std::string Text(const Json& j, const char* key);
int Int(const Json& j, const char* key);
HttpRequest Request(const char* method, std::string url);
/// What went wrong with an answer (empty when it is a good one); its body parsed into `body`.
std::string Trouble(const HttpAnswer& a, Json* body);

// Reading the boards and fetching a run to watch (world_fetch.cpp).
bool StartBoard(Boards::Board which);
void EndBoard(const HttpAnswer& a);
bool StartAround(Boards::Board which);
void EndAround(const HttpAnswer& a);
bool StartDownload();
void EndDownload(const HttpAnswer& a);

}  // namespace lf::boards_detail
