#include "boards/boards.h"

#include "boards/boards_state.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "core/launch_options.h"
#include "core/toml_text.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/net/http.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/trace.h"
#include "menus/demo_mode.h"
#include "runs/daily.h"
#include "runs/runs.h"

namespace lf {

namespace boards_detail {

std::string Api(const State& s, std::string_view path) {
  std::string url = s.server;
  while (!url.empty() && url.back() == '/') url.pop_back();
  url += "/api/v1/";
  url += path;
  return url;
}

void Status(std::string line) {
  State& s = S();
  if (line != s.statusLine) LF_INFO("world boards: %s", line.c_str());
  s.statusLine = std::move(line);
}

void TraceUpload(const std::string& run, const char* status, std::string_view reason = {}) {
  Trace::Event("upload", {{"run", std::string_view(run)}, {"status", status}, {"reason", reason}});
}

// ---- The queue file -------------------------------------------------------------------

void SaveQueue() {
  State& s = S();
  if (s.queuePath.empty()) return;
  Json j;
  j["queue"] = s.queue;
  Json sent = Json::array();
  for (const SentRun& r : s.sent)
    sent.push_back({{"run", r.run},
                    {"id", r.id},
                    {"status", r.status},
                    {"reason", r.reason},
                    {"score", r.score},
                    {"daily", r.daily},
                    {"all_time", r.allTime}});
  j["sent"] = std::move(sent);
  std::string error;
  if (!Files::WriteAtomic(s.queuePath, j.dump(1), &error))
    LF_ERROR("world boards: the list of runs to send could not be saved: %s", error.c_str());
}

std::string Text(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  return "";
}

int Int(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return 0;
  double v = it->get<double>();
  return v >= -2e9 && v <= 2e9 ? int(v) : 0;
}

// A run name the game gives ("run-...lfr", no folder): anything else in the file is not ours.
bool RunName(std::string_view name) {
  if (name.size() < 8 || name.size() > 63 || name.substr(0, 4) != "run-" || !name.ends_with(".lfr")) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum((unsigned char)c) || c == '-' || c == '.'; });
}

void LoadQueue() {
  State& s = S();
  s.queue.clear();
  s.sent.clear();
  auto text = Files::ReadFile(s.queuePath);
  if (!text) return;
  Json j = Json::parse(*text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    LF_WARN("world boards: %s is damaged; it is set aside and runs saved from now on are sent", s.queuePath.c_str());
    std::string aside = s.queuePath + ".corrupt";
    std::rename(s.queuePath.c_str(), aside.c_str());
    return;
  }
  if (auto q = j.find("queue"); q != j.end() && q->is_array())
    for (const Json& e : *q)
      if (e.is_string() && RunName(e.get<std::string>())) s.queue.push_back(e.get<std::string>());
  if (auto q = j.find("sent"); q != j.end() && q->is_array())
    for (const Json& e : *q) {
      if (!e.is_object() || !RunName(Text(e, "run"))) continue;
      SentRun r;
      r.run = Text(e, "run");
      r.id = Text(e, "id");
      r.status = Text(e, "status");
      r.reason = Text(e, "reason");
      r.score = Int(e, "score");
      r.daily = Int(e, "daily");
      r.allTime = Int(e, "all_time");
      s.sent.push_back(std::move(r));
    }
}

SentRun* FindSent(const std::string& run) {
  for (SentRun& r : S().sent)
    if (r.run == run) return &r;
  return nullptr;
}

void RememberSent(SentRun r) {
  State& s = S();
  s.sent.erase(std::remove_if(s.sent.begin(), s.sent.end(), [&](const SentRun& o) { return o.run == r.run; }),
               s.sent.end());
  s.sent.push_back(std::move(r));
  if (s.sent.size() > kKeptSent) s.sent.erase(s.sent.begin(), s.sent.end() - kKeptSent);
}

void DropQueued(const std::string& run) {
  State& s = S();
  s.queue.erase(std::remove(s.queue.begin(), s.queue.end(), run), s.queue.end());
}

// ---- The player ---------------------------------------------------------------------

// Whether the stored player belongs to the service in use (kept in the state, so that a
// frame at the menu reads no preference).
bool StoredPlayerHere() {
  State& s = S();
  return Prefs::HasKey(kIdKey) && Prefs::HasKey(kTokenKey) && Prefs::GetString(kServerKey) == s.server &&
         !Prefs::GetString(kTokenKey).empty();
}

bool PlayerHere() { return S().playerHere; }

void ForgetPlayer() {
  Prefs::DeleteKey(kIdKey);
  Prefs::DeleteKey(kTokenKey);
  Prefs::DeleteKey(kServerKey);
  Prefs::Save();
  S().playerHere = false;
}

// ---- Requests -------------------------------------------------------------------------

HttpRequest Request(const char* method, std::string url) {
  const State& s = S();
  HttpRequest q;
  q.method = method;
  q.url = std::move(url);
  q.timeoutSeconds = s.settings.timeoutSeconds;
  q.connectSeconds = s.settings.connectSeconds;
  q.maxAnswer = s.settings.maxAnswer;
  return q;
}

void Failed(double retryAfter) {
  State& s = S();
  s.failures = std::min(s.failures + 1, 10);
  double wait = std::min(300.0, double(1 << (s.failures - 1)));
  if (retryAfter > wait) wait = std::min(retryAfter, 3600.0);
  s.retryAt = Now() + wait;
}

// Why an answer is not one to use: "" when it is a 2xx with a JSON object.
std::string Trouble(const HttpAnswer& a, Json* body) {
  if (a.status == 0) return a.error.empty() ? "no answer" : a.error;
  Json j = Json::parse(a.body, nullptr, false);
  bool object = !j.is_discarded() && j.is_object();
  if (a.status < 200 || a.status >= 300) {
    // The service's sentence for people, else its code ("rate_limited") or reason.
    std::string reason = object ? Text(j, "message") : "";
    if (reason.empty() && object) reason = Text(j, "error");
    if (reason.empty() && object) reason = Text(j, "reason");
    if (reason.size() > 120) reason.resize(120);
    return "HTTP " + std::to_string(a.status) + (reason.empty() ? "" : ": " + reason);
  }
  if (!object) return "the service's answer was not understood";
  if (body) *body = std::move(j);
  return "";
}

// The service's error code ("duplicate", "rate_limited"), "" when there is none.
std::string ErrorCode(const HttpAnswer& a) {
  Json j = Json::parse(a.body, nullptr, false);
  return !j.is_discarded() && j.is_object() ? Text(j, "error") : "";
}

bool StartPlayer() {
  State& s = S();
  std::string name = Prefs::GetString(kNameKey);
  if (name.empty() || s.nameRefused) return false;
  HttpRequest q = Request("POST", Api(s, "players"));
  q.contentType = "application/json";
  q.body = Json{{"name", name}}.dump();
  s.job = Job::Player;
  return s.client->Start(std::move(q));
}

void EndPlayer(const HttpAnswer& a) {
  State& s = S();
  Json j;
  std::string trouble = Trouble(a, &j);
  if (trouble.empty() && (Text(j, "id").empty() || Text(j, "token").empty())) trouble = "the service made no player";
  if (trouble.empty()) {
    Prefs::SetString(kIdKey, Text(j, "id"));
    Prefs::SetString(kTokenKey, Text(j, "token"));
    Prefs::SetString(kServerKey, s.server);
    Prefs::Save();
    s.playerHere = true;
    s.failures = 0;
    Status("playing as " + Prefs::GetString(kNameKey));
    return;
  }
  if (a.status >= 400 && a.status < 500 && a.status != 429 && a.status != 408) {
    // The name itself: asked again on the OPTIONS screen; the runs wait.
    s.nameRefused = true;
    Status("the name was refused (" + trouble + "): choose another in OPTIONS");
    return;
  }
  Status("offline: " + trouble + " (will try again)");
  if (s.last.state == Boards::Sending::Queued) s.last.state = Boards::Sending::Offline, s.last.reason = trouble;
  Failed(a.retryAfter);
}

// The run's file, checked before it is sent: a file that is gone or does not read as a run
// is no use to the service either.
std::optional<std::string> RunFile(const std::string& run, std::string& why) {
  std::string path = Runs::RunsFolder() + "/" + run;
  std::string error;
  auto bytes = Files::ReadFile(path, &error);
  if (!bytes) {
    why = kGone;
    return std::nullopt;
  }
  if (bytes->size() > kMaxRunBytes) {
    why = "the run file is too long to send";
    return std::nullopt;
  }
  if (!ReplayFile::Decode(*bytes, error)) {
    why = "the run file does not read: " + error;
    return std::nullopt;
  }
  return bytes;
}

// A sent run's state as the service gives it (GET runs/{id}): its score and ranks once
// verified, its reason once refused; nothing while it is still queued.
void Verdict(SentRun& r, const Json& j);

bool StartUpload() {
  State& s = S();
  while (!s.queue.empty()) {
    std::string run = s.queue.front();
    if (const SentRun* r = FindSent(run); r && !r->id.empty()) {
      DropQueued(run);  // taken already: never sent twice
      SaveQueue();
      continue;
    }
    std::string why;
    auto bytes = RunFile(run, why);
    if (!bytes && why == kGone && s.misses < 5) {
      // A run saved a moment ago may not have its name yet (the save's last step runs in
      // the background): looked for again in a second, and dropped only if it stays away.
      s.misses++;
      s.retryAt = Now() + 1;
      return false;
    }
    if (!bytes) {
      LF_WARN("world boards: %s is not sent: %s", run.c_str(), why.c_str());
      TraceUpload(run, "rejected", why);
      DropQueued(run);
      SaveQueue();
      if (s.last.run == run) s.last.state = Boards::Sending::Rejected, s.last.reason = why;
      continue;
    }
    s.misses = 0;
    HttpRequest q = Request("POST", Api(s, "runs"));
    q.contentType = "application/octet-stream";
    q.bearer = Prefs::GetString(kTokenKey);
    q.body = std::move(*bytes);
    s.job = Job::Upload;
    s.jobRun = run;
    TraceUpload(run, "sent");
    if (s.last.run == run) s.last.state = Boards::Sending::Sending;
    return s.client->Start(std::move(q));
  }
  return false;
}

// A run the service will never rank for this player: remembered as refused, with why, so
// that it is not sent again, and out of the queue (its file stays with this device's runs).
void Reject(const std::string& run, const std::string& reason) {
  State& s = S();
  TraceUpload(run, "rejected", reason);
  SentRun r;
  r.run = run;
  r.status = "rejected";
  r.reason = reason;
  RememberSent(std::move(r));
  DropQueued(run);
  SaveQueue();
  if (s.last.run == run) s.last.state = Boards::Sending::Rejected, s.last.reason = reason;
}

void EndUpload(const HttpAnswer& a) {
  State& s = S();
  const std::string run = s.jobRun;
  Json j;
  std::string trouble = Trouble(a, &j);
  if (trouble.empty() && Text(j, "id").empty()) trouble = "the service's answer had no run id";
  if (trouble.empty()) {
    SentRun r;
    r.run = run;
    r.id = Text(j, "id");
    r.status = "queued";
    RememberSent(std::move(r));
    DropQueued(run);
    s.failures = 0;
    TraceUpload(run, "accepted");
    if (s.last.run == run) s.last.state = Boards::Sending::Waiting;
    Status("sent " + run);
    // This player's own run sent again (its first answer was lost) is answered with the
    // run as it stands: verified and ranked already, or refused after its playing.
    Verdict(*FindSent(run), j);
    SaveQueue();
    return;
  }
  if (a.status == 401) {
    // The service does not know this player (its records were reset): a new one is made
    // under the same name, and the run goes again.
    TraceUpload(run, "failed", "the service did not know this player");
    ForgetPlayer();
    return;
  }
  if (a.status == 409 && ErrorCode(a) == "duplicate") {
    // Byte for byte a run the service has from another player (a copied file, or one sent
    // under a player this device made before): it counts for them, not for this player,
    // and sending it again would not change that. It is not sent again; its file stays
    // with this device's runs.
    LF_WARN("world boards: %s is not this player's on the boards: it was sent by another player", run.c_str());
    Reject(run, kDuplicate);
    s.failures = 0;
    Status(run + " was sent before by another player: not on your boards");
    return;
  }
  bool refused = a.status >= 400 && a.status < 500 && a.status != 429 && a.status != 408;
  if (refused) {
    LF_WARN("world boards: %s was refused: %s", run.c_str(), trouble.c_str());
    Reject(run, trouble);
    return;
  }
  TraceUpload(run, "failed", trouble);
  Status("offline: " + trouble + " (will send later)");
  if (s.last.run == run) s.last.state = Boards::Sending::Offline, s.last.reason = trouble;
  Failed(a.retryAfter);
}

SentRun* NextRankPoll(double now) {
  for (auto it = S().sent.rbegin(); it != S().sent.rend(); ++it)
    if (it->status == "queued" && !it->id.empty() && it->polls < kRankPolls && it->nextPoll <= now) return &*it;
  return nullptr;
}

bool StartRank(SentRun& r) {
  State& s = S();
  s.job = Job::Rank;
  s.jobRun = r.run;
  r.polls++;
  r.nextPoll = Now() + std::min(30.0, 0.5 * double(1 << std::min(r.polls, 6)));
  return s.client->Start(Request("GET", Api(s, "runs/" + r.id)));
}

// A rank from the service's "ranks": {"daily": 3, "all_time": 12} or the same under other
// spellings ("all-time", "day"), or a board's entry {"rank": 3}.
int RankOf(const Json& ranks, bool daily) {
  if (!ranks.is_object()) return 0;
  for (auto it = ranks.begin(); it != ranks.end(); ++it) {
    const std::string& key = it.key();
    bool isDaily = key.find("daily") != std::string::npos || key.find("day") != std::string::npos;
    bool isAll = key.find("all") != std::string::npos;
    if (daily ? !isDaily : !isAll) continue;
    if (it->is_number()) return int(it->get<double>());
    if (it->is_object()) return Int(*it, "rank");
  }
  return 0;
}

void Verdict(SentRun& r, const Json& j) {
  State& s = S();
  std::string status = Text(j, "status");
  if (status == "verified") {
    r.status = status;
    r.score = Int(j, "score");
    auto ranks = j.find("ranks");
    if (ranks != j.end()) {
      r.daily = RankOf(*ranks, true);
      r.allTime = RankOf(*ranks, false);
    }
    Trace::Event("world_rank",
                 {{"run", std::string_view(r.run)}, {"score", r.score}, {"daily", r.daily}, {"all_time", r.allTime}});
    s.last.run = r.run;
    s.last.state = Boards::Sending::Ranked;
    s.last.score = r.score;
    s.last.daily = r.daily;
    s.last.allTime = r.allTime;
    s.boards[0].loaded = s.boards[1].loaded = false;  // what they show has changed
  } else if (status == "rejected") {
    r.status = status;
    r.reason = Text(j, "reason");
    TraceUpload(r.run, "rejected", r.reason);
    s.last.run = r.run;
    s.last.state = Boards::Sending::Rejected;
    s.last.reason = r.reason;
  }
}

void EndRank(const HttpAnswer& a) {
  SentRun* r = FindSent(S().jobRun);
  Json j;
  if (!r || !Trouble(a, &j).empty()) return;  // asked again later
  Verdict(*r, j);
  SaveQueue();
}

void Collect() {
  State& s = S();
  if (!s.client->Poll(s.answer)) return;
  Job job = s.job;
  s.job = Job::None;
  switch (job) {
    case Job::Player: EndPlayer(s.answer); break;
    case Job::Upload: EndUpload(s.answer); break;
    case Job::Rank: EndRank(s.answer); break;
    case Job::Board: EndBoard(s.answer); break;
    case Job::Around: EndAround(s.answer); break;
    case Job::Download: EndDownload(s.answer); break;
    case Job::None: break;
  }
  s.answer = HttpAnswer{};
}

// Starts the next request, if any is due: what the player asked for first, then making the
// player, sending runs, and asking after sent runs' ranks. `uploadsOnly`: at the end.
bool StartNext(bool uploadsOnly) {
  State& s = S();
  double now = Now();
  if (!uploadsOnly) {
    if (s.watchWanted) return StartDownload();
    for (int i = 0; i < 2; i++) {
      if (s.boardWanted[i]) {
        s.boardWanted[i] = false;
        return StartBoard(Boards::Board(i));
      }
      if (s.aroundWanted[i]) {
        s.aroundWanted[i] = false;
        return StartAround(Boards::Board(i));
      }
    }
  }
  if (now >= s.retryAt) {
    if (!PlayerHere()) {
      if (StartPlayer()) return true;
    } else if (!s.queue.empty() && StartUpload()) {
      return true;
    }
  }
  if (SentRun* r = NextRankPoll(now); r && PlayerHere()) return StartRank(*r);
  return false;
}

}  // namespace boards_detail

using namespace boards_detail;

bool Boards::ReadSettings(std::string_view text, Settings& out, std::string& error) {
  auto root = ParseTomlText(text, "online.toml", error);
  if (!root) return false;
  if (auto v = (*root)["server"].value<std::string>()) out.server = *v;
  if (auto v = (*root)["timeout_seconds"].value<double>()) {
    if (!(*v > 0 && *v <= 120)) {
      error = "online.toml: timeout_seconds must be above 0 and at most 120";
      return false;
    }
    out.timeoutSeconds = *v;
  }
  if (auto v = (*root)["connect_seconds"].value<double>()) {
    if (!(*v > 0 && *v <= 60)) {
      error = "online.toml: connect_seconds must be above 0 and at most 60";
      return false;
    }
    out.connectSeconds = *v;
  }
  if (auto v = (*root)["top_entries"].value<int64_t>()) out.topEntries = int(std::clamp<int64_t>(*v, 3, 50));
  return true;
}

void Boards::Configure(const Setup& setup) {
  State& s = S();
  // A new run of the app (in tests, several in one process): nothing of the last one's
  // session stays but the client, once its request is over.
  std::unique_ptr<HttpClient> client = std::move(s.client);
  if (client && client->busy() && client->Wait(30)) {
    HttpAnswer dropped;
    client->Poll(dropped);
  }
  s = State{};
  s.client = std::move(client);
  s.configured = true;
  s.folder = setup.folder;
  s.queuePath = setup.folder.empty() ? "" : setup.folder + "/uploads.json";
  s.settings = setup.settings;
  s.forced = !setup.server.empty();
  s.server = s.forced ? setup.server : setup.settings.server;
  s.on = s.forced || Prefs::GetInt(kOnKey, 0) != 0;
  if (!s.client) s.client = std::make_unique<HttpClient>();
  if (!setup.playerName.empty() && Prefs::GetString(kNameKey).empty()) {
    std::string error;
    if (!ChooseName(setup.playerName, error)) LF_WARN("--player-name: %s", error.c_str());
  }
  if (s.queuePath.empty()) s.on = false;
  s.playerHere = StoredPlayerHere();
  LoadQueue();
  for (auto it = s.sent.rbegin(); it != s.sent.rend(); ++it)
    if (it->status == "verified") {
      s.last.run = it->run;
      s.last.state = Sending::Ranked;
      s.last.score = it->score;
      s.last.daily = it->daily;
      s.last.allTime = it->allTime;
      break;
    }
}

void Boards::Update() {
  State& s = S();
  if (!s.on || !s.client) return;
  if (s.client->busy()) {
    Collect();
    if (s.client->busy()) return;
  }
  // Nothing starts while a game is played, watched, or played for show.
  if (Runs::recording() || Runs::playingBack() || DemoMode::active()) return;
  StartNext(false);
}

void Boards::Finish(double seconds) {
  State& s = S();
  if (!s.on || !s.client) return;
  const double end = Now() + seconds;
  const int failuresBefore = s.failures;
  for (;;) {
    double left = end - Now();
    if (left <= 0) break;
    if (s.client->busy()) {
      s.client->Wait(left);
      Collect();
      continue;
    }
    if (s.failures > failuresBefore) break;  // the service cannot be reached: next time
    if (!StartNext(true)) {
      // A sent run's rank may come in a moment: asked again while the time lasts.
      bool waiting = false;
      for (const SentRun& r : s.sent) waiting = waiting || (r.status == "queued" && r.polls < 4 && !r.id.empty());
      if (!waiting || !PlayerHere() || !s.queue.empty()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  if (s.client->busy() && s.client->Wait(std::max(0.0, end - Now()))) Collect();
}

bool Boards::on() { return S().on; }
bool Boards::optionOn() { return Prefs::GetInt(kOnKey, 0) != 0; }
const std::string& Boards::server() { return S().server; }

void Boards::SetOn(bool on) {
  State& s = S();
  Prefs::SetInt(kOnKey, on ? 1 : 0);
  Prefs::Save();
  s.on = (on || s.forced) && !s.queuePath.empty();
  if (s.on) s.retryAt = 0, s.failures = 0;
}

std::string Boards::name() { return Prefs::GetString(kNameKey); }

bool Boards::CheckName(std::string_view name, std::string& trimmed, std::string& error) {
  size_t a = 0, b = name.size();
  while (a < b && name[a] == ' ') a++;
  while (b > a && name[b - 1] == ' ') b--;
  trimmed.assign(name.substr(a, b - a));
  if (trimmed.empty()) {
    error = "a name needs at least one letter";
    return false;
  }
  if (trimmed.size() > kMaxName) {
    error = "a name has at most 16 characters";
    return false;
  }
  for (char c : trimmed)
    if ((unsigned char)c < 32 || (unsigned char)c > 126) {
      error = "only letters, digits and signs";
      return false;
    }
  return true;
}

bool Boards::ChooseName(std::string_view name, std::string& error) {
  State& s = S();
  std::string trimmed;
  if (!CheckName(name, trimmed, error)) return false;
  if (trimmed != Prefs::GetString(kNameKey) || s.nameRefused) {
    Prefs::SetString(kNameKey, trimmed);
    // A refused name, or one chosen afresh: a new player is made under it.
    if (PlayerHere() && s.nameRefused) ForgetPlayer();
    s.nameRefused = false;
    s.retryAt = 0;
    Prefs::Save();
  }
  return true;
}

bool Boards::hasPlayer() { return PlayerHere(); }

void Boards::RunSaved(const char* name) {
  State& s = S();
  s.last = LastRun{};
  if (!s.on) return;
  const LaunchOptions& launch = LaunchOptions::current();
  // The autopilot's games, and games with rules of their own, go on no board.
  if (launch.bot || !launch.give.empty() || launch.levelsBetweenBosses >= 0 || !launch.onlyLayer.empty()) return;
  std::string run = name;
  if (!RunName(run) || FindSent(run) || std::find(s.queue.begin(), s.queue.end(), run) != s.queue.end()) return;
  s.queue.push_back(run);
  SaveQueue();
  TraceUpload(run, "queued");
  s.last.run = run;
  s.last.state = Sending::Queued;
}

bool Boards::Keeps(const char* name) {
  for (const std::string& q : S().queue)
    if (q == name) return true;
  return false;
}

size_t Boards::queued() { return S().queue.size(); }

const Boards::LastRun& Boards::lastRun() { return S().last; }

std::string Boards::LastRunText() {
  const LastRun& l = S().last;
  switch (l.state) {
    case Sending::None: return "";
    case Sending::Queued:
    case Sending::Sending:
    case Sending::Waiting: return "SENDING...";
    case Sending::Offline: return "OFFLINE - WILL SEND LATER";
    case Sending::Rejected: return l.reason == kDuplicate ? "SENT BEFORE BY ANOTHER PLAYER" : "NOT ON THE WORLD BOARDS";
    case Sending::Ranked: {
      char line[80];
      if (l.daily > 0) std::snprintf(line, sizeof line, "WORLD #%d TODAY   #%d ALL TIME", l.daily, l.allTime);
      else std::snprintf(line, sizeof line, "WORLD #%d ALL TIME", l.allTime);
      return line;
    }
  }
  return "";
}

const std::string& Boards::statusLine() { return S().statusLine; }

void Boards::Fetch(Board which) {
  State& s = S();
  WorldBoard& b = s.boards[int(which)];
  if (!s.on) {
    b.error = "WORLD BOARDS ARE OFF (OPTIONS)";
    return;
  }
  b.loading = true;
  b.error.clear();
  s.boardWanted[int(which)] = true;
}

void Boards::FetchIfOld(Board which, double seconds) {
  State& s = S();
  const WorldBoard& b = s.boards[int(which)];
  if (b.loading || (b.loaded && Now() - s.fetchedAt[int(which)] < seconds)) return;
  s.fetchedAt[int(which)] = Now();
  Fetch(which);
}

const WorldBoard& Boards::board(Board which) { return S().boards[int(which)]; }

std::optional<ReplayFile> Boards::TakeDownloaded() {
  State& s = S();
  if (!s.downloaded) return std::nullopt;
  std::optional<ReplayFile> r = std::move(s.downloaded);
  s.downloaded.reset();
  return r;
}

void Boards::Watch(std::string_view runId) {
  State& s = S();
  if (!s.on || runId.empty()) return;
  s.watchId.assign(runId);
  s.watchWanted = true;
  s.watchLoading = true;
  s.watchError.clear();
}

bool Boards::watchLoading() { return S().watchLoading; }
const std::string& Boards::watchError() { return S().watchError; }

void Boards::Reset() {
  State& s = S();
  if (s.client) s.client->Wait(30);
  s.client.reset();
  s = State{};
}

}  // namespace lf
