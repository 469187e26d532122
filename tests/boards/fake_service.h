/*
 * Runs an httplib server on its own thread and keeps all its state in memory. Posting a player
 * gives a token, posting a run with that token stores the file, and the status, file and board
 * routes answer from the stored runs. Run N is element N - 1 of runs_, and its score and rank
 * follow from that place alone. Handlers and the test's accessors run on different threads, so
 * they share the containers under mutex_, while the fault settings are atomic.
 */
#pragma once
// A small boards service for the tests, on a free port of 127.0.0.1: it makes players,
// takes runs, ranks them at once, serves boards and run files, and can be told to
// misbehave in the ways a real network does (slow, failing, answering nonsense).
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lf::test {

class FakeService {
 public:
  // Slow, ServerError, TooMany, Malformed and Huge hit both POST routes and the boards;
  // NameRefused hits only player creation and BadRunFile only the file route. The run status route
  // heeds no fault.
  enum class Fault { None, Slow, ServerError, TooMany, Malformed, Huge, NameRefused, BadRunFile, Forget };
  std::atomic<Fault> fault{Fault::None};
  std::atomic<int> slowSeconds{3};

  FakeService() {
    server_.Post("/api/v1/players", [this](const httplib::Request& q, httplib::Response& r) {
      // Called before the lock is taken: a Slow answer sleeps for seconds and would otherwise
      // block runCount() and the other handlers.
      if (Misbehave(r, true)) return;
      std::lock_guard lock(mutex_);
      if (q.body.find("\"name\"") == std::string::npos) return Json(r, 400, R"({"reason":"no name"})");
      std::string id = "p" + std::to_string(players_.size() + 1);
      // The first player gets forty A's and p1, the second forty B's and p2. The 27th has A's
      // again, and the id at the end keeps the two tokens apart.
      std::string token = "tok" + std::string(40, 'A' + char(players_.size() % 26)) + id;
      players_[token] = id;
      names_[id] = Between(q.body, "\"name\":\"", "\"");
      Json(r, 201, "{\"id\":\"" + id + "\",\"token\":\"" + token + "\"}");
    });
    server_.Post("/api/v1/runs", [this](const httplib::Request& q, httplib::Response& r) {
      if (Misbehave(r, false)) return;
      std::lock_guard lock(mutex_);
      std::string auth = q.get_header_value("Authorization");
      auto player = players_.find(auth.rfind("Bearer ", 0) == 0 ? auth.substr(7) : "");
      if (player == players_.end()) return Json(r, 401, R"({"reason":"unknown token"})");
      for (size_t i = 0; i < runs_.size(); i++)
        if (runs_[i].file == q.body) {
          // The same file again: its own player's is the same run, another player's is refused.
          if (runs_[i].player != player->second)
            return Json(r, 409, R"({"error":"duplicate","message":"this run file was uploaded by another player"})");
          return Json(r, 200, RunState(i + 1, ",\"duplicate\":true"));
        }
      runs_.push_back({q.body, player->second});
      Json(r, 202, "{\"id\":\"r" + std::to_string(runs_.size()) + "\",\"status\":\"queued\"}");
    });
    server_.Get(R"(/api/v1/runs/r(\d+))", [this](const httplib::Request& q, httplib::Response& r) {
      std::lock_guard lock(mutex_);
      size_t i = std::stoul(q.matches[1]);
      if (i < 1 || i > runs_.size()) return Json(r, 404, R"({"reason":"no such run"})");
      Json(r, 200, RunState(i));
    });
    server_.Get(R"(/api/v1/runs/r(\d+)/file)", [this](const httplib::Request& q, httplib::Response& r) {
      std::lock_guard lock(mutex_);
      size_t i = std::stoul(q.matches[1]);
      if (i < 1 || i > runs_.size()) return Json(r, 404, R"({"reason":"no such run"})");
      if (fault == Fault::BadRunFile) return r.set_content("LFRUN but not really", "application/octet-stream");
      r.set_content(runs_[i - 1].file, "application/octet-stream");
    });
    auto board = [this](const httplib::Request&, httplib::Response& r) {
      if (Misbehave(r, false)) return;
      std::lock_guard lock(mutex_);
      std::string entries;
      // Upload order is rank order: the second run gets rank 2, score 200 and id r2. The date in a
      // daily path is not looked at.
      for (size_t i = 0; i < runs_.size(); i++) {
        if (!entries.empty()) entries += ",";
        entries += "{\"rank\":" + std::to_string(i + 1) + ",\"name\":\"" + names_[runs_[i].player] +
                   "\",\"score\":" + std::to_string(100 * (i + 1)) +
                   ",\"seconds\":61.5,\"layers\":2,\"kills\":7,\"weapon\":\"Laser\",\"cause\":\"Pit\",\"run\":\"r" +
                   std::to_string(i + 1) + "\",\"player\":\"" + runs_[i].player + "\"}";
      }
      Json(r, 200, "{\"entries\":[" + entries + "]}");
    };
    server_.Get("/api/v1/boards/all-time", board);
    server_.Get(R"(/api/v1/boards/daily/([0-9-]+))", board);
    port_ = server_.bind_to_any_port("127.0.0.1");
    // All routes are set before the thread starts, and the constructor returns only once the
    // server runs, so a test can send requests straight away.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~FakeService() {
    // stop() ends listen_after_bind(). The join must come before the members are destroyed, since
    // the handlers use them through `this`.
    server_.stop();
    thread_.join();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  size_t runCount() {
    std::lock_guard lock(mutex_);
    return runs_.size();
  }
  std::string runFile(size_t i) {
    std::lock_guard lock(mutex_);
    return runs_.at(i).file;
  }
  std::vector<std::string> tokens() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& [token, id] : players_) out.push_back(token);
    return out;
  }
  // Drops the tokens but keeps runs and names, so the boards stay filled while the next upload
  // with an old token gets 401.
  void ForgetPlayers() {
    std::lock_guard lock(mutex_);
    players_.clear();
  }

 private:
  struct Run {
    std::string file, player;
  };

  static void Json(httplib::Response& r, int status, const std::string& body) {
    r.status = status;
    r.set_content(body, "application/json");
  }
  // Run `i` (from 1) as GET runs/{id} gives it: verified at once, ranked by its place.
  static std::string RunState(size_t i, const std::string& extra = "") {
    // Run 3 has score 300, daily rank 3 and all-time rank 4, so mixing up the two ranks shows.
    // `extra` must bring its own leading comma.
    return "{\"id\":\"r" + std::to_string(i) + "\",\"status\":\"verified\",\"score\":" + std::to_string(100 * i) +
           ",\"ranks\":{\"daily\":" + std::to_string(i) + ",\"all_time\":" + std::to_string(i + 1) + "}" + extra + "}";
  }
  // In {"name":"Ann"} the 8-character marker is found at 1, so the copy starts at 9 and takes 12 -
  // 9 = 3 characters. Without a closing `b` the count becomes huge and substr stops at the end of
  // the text.
  static std::string Between(const std::string& s, const std::string& a, const std::string& b) {
    size_t i = s.find(a);
    if (i == std::string::npos) return "";
    i += a.size();
    return s.substr(i, s.find(b, i) - i);
  }

  // True means the answer is already written and the handler must return at once. `players` is
  // true only for player creation.
  bool Misbehave(httplib::Response& r, bool players) {
    switch (fault.load()) {
      case Fault::Slow:
        std::this_thread::sleep_for(std::chrono::seconds(slowSeconds.load()));
        Json(r, 500, "{}");
        return true;
      case Fault::ServerError: Json(r, 503, R"({"reason":"the database is down"})"); return true;
      case Fault::TooMany:
        r.set_header("Retry-After", "2");
        Json(r, 429, R"({"reason":"slow down"})");
        return true;
      case Fault::Malformed: Json(r, 202, "{\"id\": \"r1\", \"stat"); return true;
      case Fault::Huge: Json(r, 200, "{\"pad\":\"" + std::string(50u << 20, 'x') + "\"}"); return true;
      case Fault::NameRefused:
        if (!players) return false;
        Json(r, 400, R"({"reason":"the name has characters the game cannot draw"})");
        return true;
      default: return false;
    }
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::map<std::string, std::string> players_, names_;
  std::vector<Run> runs_;
};

}  // namespace lf::test
