/*
 * Serves the leaderboard's HTTP calls and the web build's files from one process, with PostgreSQL
 * behind it. RunApi migrates the database, sets up the server, lets Api install its routes and
 * then blocks in listen. A request to an API route goes through the wrapper built by Route, which
 * hands the handler its worker thread's database connection, turns exceptions into JSON errors and
 * records the time taken. Handlers refuse a request by throwing Refusal. Uploaded runs are only
 * checked and queued here, and their later status is read back from the database. Web files bypass
 * the wrapper, so they need no database and are not counted.
 */
#include "api.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "db.h"
#include "run_check.h"
#include "util.h"
#include "verify.h"

namespace lfs {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// In bytes. The server-wide payload limit is sized for run files, so a player's small JSON body
// gets its own check in CreatePlayer.
constexpr size_t kMaxPlayerBody = 1024;

// A signal handler is a plain function pointer and cannot capture, so it reaches the server
// through this global. RunApi sets it before installing the handlers.
httplib::Server* g_server = nullptr;

// This instance's requests: counts per route and status, seconds per route.
class RequestStats {
 public:
  // Worker threads call this at the same time, so both maps change under one lock. Requests of 0.2
  // s and 0.4 s on one route leave its pair at 0.6 and 2.
  void Add(const std::string& route, int status, double seconds) {
    std::lock_guard lock(m_);
    counts_[{route, status}]++;
    auto& t = time_[route];
    t.first += seconds;
    t.second++;
  }
  // Appends to `out` in the Prometheus text format. The lock is held throughout, so counts and
  // times come from the same moment. Route and status go into the labels unescaped, which works
  // because routes are the fixed names given in Install.
  void Write(std::string& out) {
    std::lock_guard lock(m_);
    out += "# TYPE layerfall_http_requests_total counter\n";
    for (const auto& [key, n] : counts_)
      out += "layerfall_http_requests_total{route=\"" + key.first + "\",status=\"" + std::to_string(key.second) +
             "\"} " + std::to_string(n) + "\n";
    out += "# TYPE layerfall_http_request_seconds summary\n";
    for (const auto& [route, t] : time_) {
      out += "layerfall_http_request_seconds_sum{route=\"" + route + "\"} " + std::to_string(t.first) + "\n";
      out += "layerfall_http_request_seconds_count{route=\"" + route + "\"} " + std::to_string(t.second) + "\n";
    }
  }

 private:
  std::mutex m_;
  std::map<std::pair<std::string, int>, uint64_t> counts_;
  // Per route, the total seconds and the number of requests, which Write prints as a summary's
  // _sum and _count.
  std::map<std::string, std::pair<double, uint64_t>> time_;
};

// An answer that is not 2xx: the reason as a code and a sentence.
struct Refusal {
  // The HTTP status. Refusal does not derive from std::exception, so Route catches it separately
  // and keeps the thread's database connection.
  int status;
  std::string code, message;
};

void SendJson(httplib::Response& res, int status, const json& body) {
  res.status = status;
  // The replace handler swaps invalid UTF-8 for the replacement character. With the default
  // handler dump would throw, and an answer holding such text would become a 500.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void SendError(httplib::Response& res, const Refusal& r) {
  SendJson(res, r.status, {{"error", r.code}, {"message", r.message}});
}

class Api {
 public:
  // Keeps a reference, not a copy, so the Config must outlive the Api.
  explicit Api(const Config& config) : config_(config) {}

  // Registration order matters, because the HTTP library takes the first pattern that matches. The
  // handlers also hold `this`, so the Api must live for as long as the server is listening.
  void Install(httplib::Server& s) {
    Route(s, "POST", "/api/v1/players", "POST /players", &Api::CreatePlayer);
    Route(s, "POST", "/api/v1/runs", "POST /runs", &Api::UploadRun);
    Route(s, "GET", R"(/api/v1/runs/([^/]+))", "GET /runs/{id}", &Api::GetRun);
    // A pattern has to match the whole path and [^/]+ cannot cross a slash, so /api/v1/runs/5/file
    // does not fall into the route above.
    Route(s, "GET", R"(/api/v1/runs/([^/]+)/file)", "GET /runs/{id}/file", &Api::GetRunFile);
    Route(s, "GET", "/api/v1/boards/all-time", "GET /boards/all-time", &Api::AllTimeBoard);
    Route(s, "GET", R"(/api/v1/boards/daily/([^/]+))", "GET /boards/daily/{date}", &Api::DailyBoard);
    Route(s, "GET", "/api/v1/healthz", "GET /healthz", &Api::Health);
    Route(s, "GET", "/api/v1/metrics", "GET /metrics", &Api::Metrics);
    // Comes after the real API routes, which it would otherwise hide, and before the web files, so
    // that an unknown GET under /api/ is answered with JSON and not looked up in the web folder.
    s.Get(R"(/api/.*)", [](const httplib::Request&, httplib::Response& res) {
      SendError(res, {404, "not_found", "no such call (see docs/api.md)"});
    });
    if (!config_.web.empty())
      s.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) { ServeWeb(req, res); });
    // Called for error statuses, including those the handlers set themselves. A body that is
    // already there is the handler's own and stays; the library's bare errors, such as a body over
    // the payload limit, get a JSON one here.
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      if (!res.body.empty()) return;
      if (res.status == 413) SendError(res, {413, "too_large", "the body is over the limit"});
      else if (res.status == 404) SendError(res, {404, "not_found", "nothing here"});
      else if (res.status >= 400) SendError(res, {res.status, "bad_request", "the request was not understood"});
    });
    // The last resort for what leaves a handler uncaught, such as an exception from ServeWeb,
    // which does not run inside Route's try.
    s.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      SendError(res, {500, "internal", "the server failed on this request"});
    });
  }

 private:
  using Handler = void (Api::*)(const httplib::Request&, httplib::Response&, pqxx::connection&);

  // `route` is the name used in the statistics. It holds {id} or {date} in place of the real
  // value, so the maps grow with the number of routes and not with the number of runs asked for.
  void Route(httplib::Server& s, const char* method, const char* pattern, std::string route, Handler h) {
    auto fn = [this, route, h](const httplib::Request& req, httplib::Response& res) {
      const auto start = std::chrono::steady_clock::now();
      try {
        (this->*h)(req, res, db().get());
      } catch (const Refusal& r) {
        SendError(res, r);
      } catch (const std::exception& e) {
        // After an unexpected exception the state of the connection is unknown, so it is dropped
        // before this thread serves its next request. A Refusal is an ordinary answer and does not
        // cost a reconnect.
        db().reset();
        if (DatabaseDown(e)) {
          res.set_header("Retry-After", "5");
          SendError(res, {503, "unavailable", "the database is out of reach; try again soon"});
        } else {
          std::fprintf(stderr, "api: %s %s: %s\n", req.method.c_str(), req.path.c_str(), e.what());
          SendError(res, {500, "internal", "the server failed on this request"});
        }
      }
      stats_.Add(route, res.status, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    };
    if (std::string(method) == "POST") s.Post(pattern, fn);
    else s.Get(pattern, fn);
  }

  // One Db for each worker thread, made on the thread's first API request. Handlers therefore
  // share no connection and need no lock around their queries, and the number of connections
  // follows config.threads.
  Db& db() {
    thread_local Db d(config_.database);
    return d;
  }

  // The result is part of the rate limit keys. With trustProxy off the header is ignored, since a
  // client can send whatever it likes in it.
  std::string Address(const httplib::Request& req) const {
    if (config_.trustProxy) {
      std::string f = req.get_header_value("X-Forwarded-For");
      if (!f.empty()) {
        // Entries further left may come from the client itself. From "a, b" this takes " b", and
        // the loop below trims it to "b".
        size_t comma = f.rfind(',');  // the address the nearest proxy saw
        std::string a = comma == std::string::npos ? f : f.substr(comma + 1);
        while (!a.empty() && a.front() == ' ') a.erase(a.begin());
        // An empty or overlong entry falls through to the socket's address, which also keeps the
        // key short.
        if (!a.empty() && a.size() < 64) return a;
      }
    }
    return req.remote_addr;
  }

  // Counts a hit of `key` in the database; over `limit` in this minute: 429.
  void Limit(pqxx::connection& c, const std::string& key, int limit) {
    // The hit is committed before the limit is tested, so refused requests count as well. With a
    // limit of 5, hits 1 to 5 pass and the 6th throws.
    pqxx::work w(c);
    pqxx::result r = w.exec_prepared("rate_hit", key);
    w.commit();
    if (r[0][0].as<int>() > limit) {
      // At least 1, so that a client is never told to retry after 0 seconds.
      throw RateLimited{std::max(1, r[0][1].as<int>())};
    }
  }
  // Neither a Refusal nor a std::exception, so Route would not catch it. Every caller of Limit has
  // to catch it and answer through TooMany, which adds the Retry-After header.
  struct RateLimited {
    int retryAfter;
  };

  // Returns the player's id. The lookup goes by the token's SHA-256, because CreatePlayer gives
  // the database only the hash.
  int64_t Authenticate(const httplib::Request& req, pqxx::connection& c) {
    const std::string h = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // Every token that is not a player's, however malformed, is answered alike.
    std::string token = h.rfind(prefix, 0) == 0 ? h.substr(prefix.size()) : "";
    pqxx::work w(c);
    pqxx::result r = w.exec_prepared("player_by_token", pqxx::binarystring(Sha256(token)));
    w.commit();
    if (r.empty()) throw Refusal{401, "unauthorized", "a missing or unknown token"};
    return r[0][0].as<int64_t>();
  }

  void CreatePlayer(const httplib::Request& req, httplib::Response& res, pqxx::connection& c) {
    try {
      // Runs before the body is looked at, so malformed requests use up the address's allowance
      // too.
      Limit(c, "players:" + Address(req), config_.playersPerMinute);
    } catch (const RateLimited& r) {
      return TooMany(res, r.retryAfter);
    }
    if (req.body.size() > kMaxPlayerBody) throw Refusal{413, "too_large", "a player's body is at most 1 KB"};
    // Tests only the start of the header, so "application/json; charset=utf-8" passes as well.
    if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0)
      throw Refusal{415, "unsupported_media_type", "send the player as application/json"};
    if (!IsUtf8(req.body)) throw Refusal{400, "bad_request", "the body is not UTF-8"};
    // The last argument turns parse exceptions off. Broken JSON comes back as a discarded value
    // and is answered with 400, where a throw would end as a 500 in Route.
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) throw Refusal{400, "bad_request", "the body is not a JSON object"};
    if (!body.contains("name") || !body["name"].is_string())
      throw Refusal{400, "bad_request", "the body has no \"name\" text"};
    // From here on the cleaned name is used, for the database and for the answer, so a client
    // should show the name it gets back and not the one it sent.
    auto name = CleanName(body["name"].get<std::string>());
    if (!name)
      throw Refusal{400, "bad_name",
                    "a name is 1 to 16 characters the game can draw (letters, digits, spaces, punctuation)"};
    // The plain token appears only in this answer. The database gets its hash, so a lost token
    // cannot be read back from there.
    const std::string token = RandomHex(32);
    pqxx::work w(c);
    pqxx::result r = w.exec_prepared("player_new", *name, pqxx::binarystring(Sha256(token)));
    w.commit();
    SendJson(res, 201, {{"id", r[0][0].as<int64_t>()}, {"name", *name}, {"token", token}});
  }

  void TooMany(httplib::Response& res, int retryAfter) {
    res.set_header("Retry-After", std::to_string(retryAfter));
    SendError(res, {429, "rate_limited", "too many requests; try again in " + std::to_string(retryAfter) + " s"});
  }

  // The checks run from general to specific: the address's limit, the token, the player's limit,
  // the size, then the file's contents. Limiting by address first means that requests with unknown
  // tokens are counted too.
  void UploadRun(const httplib::Request& req, httplib::Response& res, pqxx::connection& c) {
    try {
      Limit(c, "uploads:" + Address(req), config_.uploadsPerAddressPerMinute);
    } catch (const RateLimited& r) {
      return TooMany(res, r.retryAfter);
    }
    const int64_t player = Authenticate(req, c);
    try {
      Limit(c, "uploads-player:" + std::to_string(player), config_.uploadsPerMinute);
    } catch (const RateLimited& r) {
      return TooMany(res, r.retryAfter);
    }
    if (req.body.size() > config_.maxRunBytes) throw Refusal{413, "too_large", "a run file is at most 2 MB"};
    const std::string& games = config_.games;
    // The callback accepts a version only if the games folder has a binary for it, so a run that
    // could not be played back is refused with 422 and never queued.
    RunVerdict v = CheckRun(req.body, config_.maxFrames, std::time(nullptr),
                            [&games](const std::string& version) { return !GameBinary(games, version).empty(); });
    if (!v.ok) throw Refusal{422, v.reason, v.message};
    const std::string hash = Sha256(req.body);
    // An empty daily is passed as a null pointer, which libpqxx stores as SQL NULL, so the run
    // belongs to no daily board. The score goes in as the claimed one.
    pqxx::work w(c);
    pqxx::result r = w.exec_prepared(
        "run_new", player, pqxx::binarystring(req.body.data(), req.body.size()), pqxx::binarystring(hash),
        v.facts.version, v.facts.daily.empty() ? nullptr : v.facts.daily.c_str(), v.facts.frames, v.facts.claimed);
    // A returned row means the file was new. The answer is 202 because the run is only queued; the
    // client follows it with GET /runs/{id}.
    if (!r.empty()) {
      w.commit();
      SendJson(res, 202, {{"id", r[0][0].as<int64_t>()}, {"status", "queued"}});
      return;
    }
    pqxx::result same = w.exec_prepared("run_by_hash", pqxx::binarystring(hash));
    // Must come before RunJson, which opens its own transaction on this connection: libpqxx allows
    // only one at a time.
    w.commit();
    if (same.empty()) throw Refusal{503, "unavailable", "try again"};
    // The same file from another player is a conflict. From its owner it is answered with the run
    // as it stands now, so a client that lost the first answer can simply upload again.
    if (same[0][1].as<int64_t>() != player)
      throw Refusal{409, "duplicate", "this run file was uploaded by another player"};
    json run = RunJson(c, same[0][0].as<int64_t>());
    run["duplicate"] = true;
    SendJson(res, 200, run);
  }

  // Builds the answer for both GetRun and a repeated upload. It opens its own transaction, so the
  // caller must not have one open on `c`.
  json RunJson(pqxx::connection& c, int64_t id) {
    pqxx::work w(c);
    pqxx::result r = w.exec_prepared("run_get", id);
    // Thrown with the transaction still open; the destructor of `w` rolls it back.
    if (r.empty()) throw Refusal{404, "not_found", "no such run"};
    const pqxx::row row = r[0];
    auto orNull = [](const pqxx::field& f) -> json {
      if (f.is_null()) return nullptr;
      return f.c_str();
    };
    auto intOrNull = [](const pqxx::field& f) -> json { return f.is_null() ? json(nullptr) : json(f.as<int64_t>()); };
    const std::string status = row[1].as<std::string>();
    // Stays null until the run is verified, as there is no final score to rank before that.
    json ranks = nullptr;
    if (status == "verified") {
      const int64_t player = row[5].as<int64_t>();
      const int score = row[2].as<int>();
      const std::string uploaded = row[15].as<std::string>();
      // Asks for the run's place on one board, inside the same transaction, so it has to be called
      // before the commit below. A daily board's name is its date, as in DailyBoard; a run without
      // one gets a null daily rank.
      auto rank = [&](const std::string& board) {
        return w.exec_prepared("rank_of", board, player, score, uploaded, id)[0][0].as<int64_t>();
      };
      ranks = {{"all_time", rank("all-time")},
               {"daily", row[7].is_null() ? json(nullptr) : json(rank(row[7].c_str()))}};
    }
    w.commit();
    return {{"id", row[0].as<int64_t>()},     {"status", status},
            {"score", intOrNull(row[2])},     {"claimed_score", intOrNull(row[3])},
            {"reason", orNull(row[4])},       {"ranks", ranks},
            {"player", row[5].as<int64_t>()}, {"name", row[6].c_str()},
            {"daily", orNull(row[7])},        {"seconds", row[8].is_null() ? json(nullptr) : json(row[8].as<double>())},
            {"layers", intOrNull(row[9])},    {"kills", intOrNull(row[10])},
            {"weapon", orNull(row[11])},      {"cause", orNull(row[12])},
            {"uploaded_at", orNull(row[13])}, {"verified_at", orNull(row[14])}};
  }

  void GetRun(const httplib::Request& req, httplib::Response& res, pqxx::connection& c) {
    auto id = ParseId(req.matches[1].str());
    if (!id) throw Refusal{404, "not_found", "no such run"};  // like an unknown one
    SendJson(res, 200, RunJson(c, *id));
  }

  void GetRunFile(const httplib::Request& req, httplib::Response& res, pqxx::connection& c) {
    auto id = ParseId(req.matches[1].str());
    if (!id) throw Refusal{404, "not_found", "no such verified run"};
    pqxx::work w(c);
    pqxx::result r = w.exec_prepared("run_file", *id);
    w.commit();
    if (r.empty()) throw Refusal{404, "not_found", "no such verified run"};
    pqxx::binarystring bytes(r[0][0]);
    res.set_header("Content-Disposition", "attachment; filename=\"run-" + std::to_string(*id) + ".lfr\"");
    // One year, 365 * 86400 s, without asking again. This relies on the bytes stored under a run's
    // id never changing.
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    res.set_content(bytes.str(), "application/octet-stream");
  }

  // A missing parameter gives the fallback, while a malformed or out-of-range one is refused and
  // not clamped: limit=101 gets a 400 naming the range 1 to 100. `hi` is an int, so the cast at
  // the end cannot overflow.
  static int QueryInt(const httplib::Request& req, const char* name, int fallback, int lo, int hi) {
    if (!req.has_param(name)) return fallback;
    auto v = ParseId(req.get_param_value(name));
    if (!v || *v < lo || *v > hi)
      throw Refusal{400, "bad_query",
                    std::string(name) + " must be a number from " + std::to_string(lo) + " to " + std::to_string(hi)};
    return int(*v);
  }

  // Shared by both kinds of board. `board` is the name the queries use; `date` only fills the
  // answer, where null marks the all-time board.
  void Board(const httplib::Request& req, httplib::Response& res, pqxx::connection& c, const std::string& board,
             const json& date) {
    const int limit = QueryInt(req, "limit", 10, 1, 100);
    int offset = QueryInt(req, "offset", 0, 0, 100000000);
    json around = nullptr;
    pqxx::work w(c);
    std::optional<pqxx::result> rows;
    size_t first = 0;  // the first of `rows` shown
    if (req.has_param("around")) {
      auto player = ParseId(req.get_param_value("around"));
      if (!player) throw Refusal{400, "bad_query", "around must be a player's id"};
      pqxx::result place = w.exec_prepared("player_place", board, *player);
      // `around` overrides any offset sent. If the player is not on the board, `rows` stays unset
      // and the first page is shown with a null "around".
      offset = 0;
      if (!place.empty()) {
        around = *player;
        const pqxx::row me = place[0];
        // Up to `limit` entries each side, walked from the player's place; the page shown
        // puts theirs in the middle, or as near as the board's ends allow.
        rows = w.exec_prepared("board_around", board, me[0].as<int>(), me[1].c_str(), me[2].as<int64_t>(), limit);
        size_t ahead = 0;
        for (const auto& row : *rows) ahead += row[9].as<bool>() ? 1 : 0;
        const size_t half = size_t(limit) / 2;
        // With limit 10 and 10 rows ahead, `first` is 5, leaving five of them above the player.
        // Near the board's end, say 12 rows in all, only 7 would be left, so it moves back to 2 to
        // fill the page.
        first = ahead > half ? ahead - half : 0;
        if (rows->size() - first < size_t(limit))
          first = rows->size() > size_t(limit) ? rows->size() - size_t(limit) : 0;
        // Makes the ranks below come out right. For place 50 with 10 rows ahead and `first` 5, the
        // offset is 50 - 1 - 5 = 44, so the page starts at rank 45 and the row after those ahead
        // gets 50.
        offset = int(me[3].as<int64_t>() - 1 - int64_t(ahead - first));
      }
    }
    if (!rows) rows = w.exec_prepared("board_page", board, limit, offset);
    pqxx::result size = w.exec_prepared("board_size", board);
    w.commit();
    json entries = json::array();
    int64_t rank = offset;
    // The rows around a player can outnumber the page, so the loop stops at `limit` entries. Ranks
    // count up from the offset: offset 20 starts at 21.
    for (size_t i = first; i < rows->size() && entries.size() < size_t(limit); i++) {
      const pqxx::row row = (*rows)[int(i)];
      entries.push_back({{"rank", ++rank},
                         {"name", row[0].c_str()},
                         {"score", row[1].as<int>()},
                         {"seconds", row[2].as<double>()},
                         {"layers", row[3].as<int>()},
                         {"kills", row[4].as<int>()},
                         {"weapon", row[5].c_str()},
                         {"cause", row[6].c_str()},
                         {"run", row[7].as<int64_t>()},
                         {"player", row[8].as<int64_t>()}});
    }
    SendJson(res, 200,
             {{"board", date.is_null() ? "all-time" : "daily"},
              {"date", date},
              {"total", size.empty() ? 0 : size[0][0].as<int64_t>()},
              {"offset", offset},
              {"around", around},
              {"entries", entries}});
  }

  void AllTimeBoard(const httplib::Request& req, httplib::Response& res, pqxx::connection& c) {
    Board(req, res, c, "all-time", nullptr);
  }

  void DailyBoard(const httplib::Request& req, httplib::Response& res, pqxx::connection& c) {
    const std::string date = req.matches[1].str();
    if (!ValidDate(date)) throw Refusal{400, "bad_date", "a daily board's date is YYYY-MM-DD"};
    // The date serves as the board's name too. It cannot be taken for "all-time", which is not a
    // date.
    Board(req, res, c, date, date);
  }

  void Health(const httplib::Request&, httplib::Response& res, pqxx::connection& c) {
    pqxx::work w(c);
    // Healthy means that the database answers as well. If it does not, the exception reaches
    // Route, which answers 503 when the database is out of reach.
    w.exec_prepared("ping");
    w.commit();
    SendJson(res, 200, {{"ok", true}});
  }

  void Metrics(const httplib::Request&, httplib::Response& res, pqxx::connection& c) {
    pqxx::work w(c);
    pqxx::result q = w.exec_prepared("queue_length");
    pqxx::result s = w.exec_prepared("stats");
    w.commit();
    std::string out = "# TYPE layerfall_queue_length gauge\nlayerfall_queue_length " + q[0][0].as<std::string>() + "\n";
    // Starts at "0" so that the metric has a value even before any run is verified.
    std::string verified = "0", rejected, seconds, count;
    double secondsSum = 0;
    uint64_t runs = 0;
    for (const auto& row : s) {
      const std::string outcome = row[0].as<std::string>();
      if (outcome == "verified") verified = row[1].as<std::string>();
      else rejected += "layerfall_runs_rejected_total{reason=\"" + outcome + "\"} " + row[1].as<std::string>() + "\n";
      // The summary covers every outcome: 3 verified runs taking 6 s and 1 rejected run taking 2 s
      // give a sum of 8 and a count of 4.
      secondsSum += row[2].as<double>();
      runs += row[1].as<uint64_t>();
    }
    out += "# TYPE layerfall_runs_verified_total counter\nlayerfall_runs_verified_total " + verified + "\n";
    out += "# TYPE layerfall_runs_rejected_total counter\n" + rejected;
    out += "# TYPE layerfall_verification_seconds summary\nlayerfall_verification_seconds_sum " +
           std::to_string(secondsSum) + "\nlayerfall_verification_seconds_count " + std::to_string(runs) + "\n";
    // The figures above come from the database, while these belong to this process and start at
    // zero with it. The current request is missing from them, since Route adds it after the
    // handler returns.
    stats_.Write(out);
    res.set_content(out, "text/plain; version=0.0.4");
  }

  // The web build: a file of the folder, or its .br/.gz copy where the client takes one.
  void ServeWeb(const httplib::Request& req, httplib::Response& res) {
    std::string path = req.path;
    // A folder's path means its index page, so "/" becomes "/index.html", the form the cache rule
    // below compares with.
    if (path.empty() || path.back() == '/') path += "index.html";
    if (path.find("..") != std::string::npos || path.find('\0') != std::string::npos) {
      SendError(res, {404, "not_found", "nothing here"});
      return;
    }
    const fs::path file = fs::path(config_.web) / path.substr(1);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
      SendError(res, {404, "not_found", "nothing here"});
      return;
    }
    static const std::map<std::string, std::string> types = {{".html", "text/html; charset=utf-8"},
                                                             {".js", "text/javascript"},
                                                             {".mjs", "text/javascript"},
                                                             {".wasm", "application/wasm"},
                                                             {".css", "text/css"},
                                                             {".json", "application/json"},
                                                             {".webmanifest", "application/manifest+json"},
                                                             {".png", "image/png"},
                                                             {".svg", "image/svg+xml"},
                                                             {".ico", "image/x-icon"},
                                                             {".txt", "text/plain; charset=utf-8"},
                                                             {".data", "application/octet-stream"}};
    auto t = types.find(file.extension().string());
    // Taken from the requested file and not from the copy chosen below: a .wasm sent as its .br
    // copy is still application/wasm, with the compression named in Content-Encoding.
    const std::string type = t == types.end() ? "application/octet-stream" : t->second;
    const std::string accept = req.get_header_value("Accept-Encoding");
    fs::path chosen = file;
    // Text the HTTP library compresses itself, on the way out; the rest (the game's wasm and
    // data) goes as the build's own copy where the client takes one.
    const bool compressedOnTheWay = type.rfind("text/", 0) == 0 || type == "application/json" ||
                                    type == "application/manifest+json" || type == "image/svg+xml";
    // Brotli is tried first, so it wins when the client takes both and both copies exist. With no
    // usable copy the plain file is sent.
    for (const auto& [ext, name] : {std::pair{".br", "br"}, std::pair{".gz", "gzip"}}) {
      if (compressedOnTheWay) break;
      fs::path copy = file.string() + ext;
      if (accept.find(name) != std::string::npos && fs::is_regular_file(copy, ec)) {
        chosen = copy;
        res.set_header("Content-Encoding", name);
        break;
      }
    }
    // Tells shared caches to keep the encodings apart, so a client that cannot read Brotli is not
    // given another client's copy.
    res.set_header("Vary", "Accept-Encoding");
    // The page and the service worker are checked with the server on each use, so a new build is
    // noticed; other files may be reused for an hour.
    res.set_header("Cache-Control", path == "/index.html" || path == "/sw.js" ? "no-cache" : "public, max-age=3600");
    std::ifstream in(chosen, std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    res.set_content(std::move(body), type);
  }

  const Config& config_;
  RequestStats stats_;
};

}  // namespace

// The migration uses a connection of its own, closed at the end of the block, and finishes before
// the first request can arrive. If it throws, the server never starts.
int RunApi(const Config& config) {
  {
    pqxx::connection c(config.database);
    Migrate(c, config.migrations);
  }
  httplib::Server server;
  const int threads = config.threads;
  // The server owns and deletes the pool. `threads` is captured by value, so the factory does not
  // depend on this function's locals.
  server.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
  // Applies to every route. A larger body is refused by the library with a bare 413, which the
  // error handler fills in.
  server.set_payload_max_length(config.maxRunBytes);
  // A kept-alive connection occupies a worker thread, so these timeouts limit how long a slow or
  // idle client can hold one.
  server.set_read_timeout(10, 0);
  server.set_write_timeout(10, 0);
  server.set_keep_alive_max_count(1000);
  server.set_keep_alive_timeout(5);
  server.set_tcp_nodelay(true);  // a small answer goes out at once, not after a delayed ack
  Api api(config);
  api.Install(server);
  g_server = &server;
  std::signal(SIGTERM, [](int) {
    if (g_server) g_server->stop();
  });
  std::signal(SIGINT, [](int) {
    if (g_server) g_server->stop();
  });
  // Writing to a connection the client has closed then fails with an error, where the signal's
  // default action would end the process.
  std::signal(SIGPIPE, SIG_IGN);
  std::fprintf(stderr, "serve: listening on http://%s:%d/api/v1/\n", config.host.c_str(), config.port);
  // Blocks until stop() is called, which leads to exit status 0. False means the address could not
  // be listened on, for example because the port is taken.
  if (!server.listen(config.host, config.port)) {
    std::fprintf(stderr, "serve: cannot listen on %s:%d\n", config.host.c_str(), config.port);
    return 1;
  }
  return 0;
}

}  // namespace lfs
