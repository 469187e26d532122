/*
 * Takes queued runs one at a time, plays each again in a child process and records the result.
 * RunWorker claims a run under a random lease, PlayRun writes its file to a scratch folder, starts
 * the game through RunLimited and reads back its report, and Finish stores the verdict only while
 * that lease still holds. The claim is committed before the playing starts, so no transaction
 * stays open meanwhile, and a worker that dies leaves a run that can be claimed again once its
 * lease has passed. The signal handlers only set a flag, which is looked at between runs and while
 * waiting to record one.
 */
#include "verify.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "db.h"
#include "run_check.h"
#include "util.h"

namespace lfs {

namespace fs = std::filesystem;

namespace {

volatile std::sig_atomic_t g_stop = 0;

void Log(const char* fmt, auto... args) {
  std::fprintf(stderr, fmt, args...);
  std::fputc('\n', stderr);
}

// The sandbox: nothing shared with the host (no network, its own processes), the system
// read-only, the game and its data read-only, the scratch folder the only place it writes.
std::vector<std::string> SandboxCommand(const std::string& binary, const std::string& data, const std::string& dir) {
  std::vector<std::string> a = {
      "bwrap", "--unshare-all", "--die-with-parent", "--new-session", "--cap-drop", "ALL", "--ro-bind", "/usr", "/usr"};
  // Where these are links into /usr, the link is recreated; where they are real folders they are
  // mounted, and missing ones are skipped. The error code keeps a missing path from throwing.
  for (const char* top : {"/lib", "/lib64", "/lib32", "/bin", "/sbin"}) {
    std::error_code ec;
    if (fs::is_symlink(top, ec)) a.insert(a.end(), {"--symlink", fs::read_symlink(top).string(), top});
    else if (fs::is_directory(top, ec)) a.insert(a.end(), {"--ro-bind", top, top});
  }
  if (fs::exists("/etc/ld.so.cache")) a.insert(a.end(), {"--ro-bind", "/etc/ld.so.cache", "/etc/ld.so.cache"});
  // bwrap applies its options in order, so --clearenv has to come before the --setenv options. It
  // also keeps the worker's environment, the database URL included, from the game. /scratch is dir
  // under another name, so the report written there is the one PlayRun reads from dir.
  a.insert(a.end(), {"--ro-bind",
                     binary,
                     "/game/layerfall",
                     "--ro-bind",
                     data,
                     "/game/data",
                     "--bind",
                     dir,
                     "/scratch",
                     "--proc",
                     "/proc",
                     "--dev",
                     "/dev",
                     "--tmpfs",
                     "/tmp",
                     "--chdir",
                     "/scratch",
                     "--clearenv",
                     "--setenv",
                     "HOME",
                     "/scratch",
                     "--setenv",
                     "SDL_AUDIODRIVER",
                     "dummy",
                     "--setenv",
                     "SDL_VIDEODRIVER",
                     "dummy",
                     "--setenv",
                     "MALLOC_ARENA_MAX",
                     "2",
                     "/game/layerfall",
                     "--headless",
                     "--replay",
                     "/scratch/run.lfr",
                     "--report",
                     "/scratch/report.json",
                     "--prefs",
                     "/scratch/prefs",
                     "--data",
                     "/game/data"});
  return a;
}

// The same game arguments with the host's own paths. The game inherits the worker's environment
// here, but RunLimited's limits still apply.
std::vector<std::string> PlainCommand(const std::string& binary, const std::string& data, const std::string& dir) {
  return {binary,         "--headless", "--replay", dir + "/run.lfr", "--report", dir + "/report.json", "--prefs",
          dir + "/prefs", "--data",     data};
}

// Runs `args` with CPU and memory limits; kills its whole group past `wallLimit`.
// Returns the wait status, or -1 on a timeout.
int RunLimited(const std::vector<std::string>& args, double cpuLimit, long memoryMb, double wallLimit,
               const std::string& logPath) {
  pid_t pid = fork();
  if (pid < 0) return -2;
  if (pid == 0) {
    // The parent makes the same call after the fork, so the group exists whichever of the two runs
    // first, and kill(-pid) reaches the game's children too. In a group of its own, the game also
    // does not get a Ctrl-C typed at the worker's terminal.
    setpgid(0, 0);
    // The soft limit sends SIGXCPU, the hard one a second later SIGKILL: a limit of 12.3 gives 13
    // and 14 seconds.
    rlimit cpu{rlim_t(std::ceil(cpuLimit)), rlim_t(std::ceil(cpuLimit)) + 1};
    setrlimit(RLIMIT_CPU, &cpu);
    // The shift turns MiB into bytes. This bounds address space, not resident memory, and is
    // inherited through exec.
    rlimit mem{rlim_t(memoryMb) << 20, rlim_t(memoryMb) << 20};
    setrlimit(RLIMIT_AS, &mem);
    rlimit file{rlim_t(64) << 20, rlim_t(64) << 20};
    setrlimit(RLIMIT_FSIZE, &file);
    rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
    int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    // The copies made by dup2 do not carry O_CLOEXEC, so the game keeps its output while the
    // original descriptor closes at exec.
    if (log >= 0) dup2(log, 1), dup2(log, 2);
    std::vector<char*> argv;
    for (const auto& s : args) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only if exec failed. _exit skips the parent's exit handlers and buffered output
    // copied by the fork; PlayRun sees status 127 and reports "failed".
    _exit(127);
  }
  setpgid(pid, pid);
  // Where the kernel has no pidfd_open this is -1, and the loop below falls back to short sleeps.
  int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    double left = wallLimit - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (left <= 0) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      // Reaps the killed child, which would otherwise stay as a zombie for as long as the worker
      // lives.
      waitpid(pid, &status, 0);
      if (pidfd >= 0) close(pidfd);
      return -1;
    }
    if (pidfd >= 0) {
      pollfd p{pidfd, POLLIN, 0};
      // Wakes as soon as the child exits. The added millisecond keeps the last wait from rounding
      // to zero and spinning: 0.0004 s left gives 0 + 1 ms.
      poll(&p, 1, int(std::min(left, 0.5) * 1000) + 1);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  if (pidfd >= 0) close(pidfd);
  kill(-pid, SIGKILL);  // nothing of it outlives it
  return status;
}

}  // namespace

std::string GameBinary(const std::string& games, const std::string& version) {
  // The version becomes part of a path below, so it is checked before it is joined. An empty
  // result means there is no such game.
  if (games.empty() || !SafeVersion(version)) return "";
  fs::path p = fs::path(games) / version / "layerfall";
  std::error_code ec;
  return fs::is_regular_file(p, ec) ? p.string() : "";
}

// The outcome "error" is kept for trouble on the worker's side, and RunWorker leaves such a run
// queued; every other outcome is final and gets recorded.
Playing PlayRun(const Config& config, const std::string& version, const std::string& file, uint32_t frames) {
  Playing out;
  const auto start = std::chrono::steady_clock::now();
  const std::string binary = GameBinary(config.games, version);
  if (binary.empty()) {
    out.outcome = "unknown_version";
    return out;
  }
  // mkdtemp replaces the X's in place, so pattern holds the folder's real name afterwards.
  std::string pattern = (fs::path(config.scratch) / "layerfall-verify-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    out.outcome = "error";
    out.detail = "cannot make a scratch folder in " + config.scratch;
    return out;
  }
  const std::string dir = pattern;
  {
    // The stream lives in its own block so that it is closed, and the file fully written, before
    // the game starts.
    std::ofstream run(dir + "/run.lfr", std::ios::binary);
    run.write(file.data(), std::streamsize(file.size()));
  }
  const std::string real = fs::canonical(binary).string();
  // The data folder is looked up beside the path under games, not beside the target if the binary
  // is a link.
  const std::string data = fs::canonical(fs::path(binary).parent_path() / "data").string();
  // With the defaults, 3600 frames are 60 seconds of play, so the limit is 10 + 0.05 * 60 = 13
  // seconds. It serves as both the CPU and the wall limit.
  const double limit = config.timeBase + config.timePerGameSecond * frames / 60.0;
  const auto args = config.sandbox ? SandboxCommand(real, data, dir) : PlainCommand(real, data, dir);
  const int status = RunLimited(args, limit, config.memoryMb, limit, dir + "/game.log");
  out.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ifstream in(dir + "/report.json");
  // With exceptions off, a missing or broken report becomes a discarded value, which fails the
  // is_object test below. Report and log are both read before the folder is removed.
  const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  std::ifstream logIn(dir + "/game.log");
  std::string log((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (status == -1) {
    out.outcome = "timeout";
    return out;
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 4) {
    out.outcome = "not_same";
    return out;
  }
  if (code == 3) {
    out.outcome = "damaged";
    return out;
  }
  const nlohmann::json* played = nullptr;
  // A zero exit status alone is not enough: the report must also say that the replay finished and
  // came out the same.
  if (code == 0 && report.is_object() && report.contains("replay") && report["replay"].is_object() &&
      report["replay"].value("finished", false) && report["replay"].value("same", false) &&
      report["replay"].contains("played"))
    played = &report["replay"]["played"];
  if (!played) {
    out.outcome = "failed";
    // Only the last 400 bytes of the log are kept, where the reason for a failure is most likely
    // to be.
    out.detail = (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                      : "exit status " + std::to_string(code)) +
                 ": " + log.substr(log.size() > 400 ? log.size() - 400 : 0);
    return out;
  }
  try {
    // at() throws on a missing field and get() on one of the wrong type. The outcome is set last,
    // so a half-read report cannot count as verified.
    out.score = played->at("score").get<int>();
    out.seconds = played->at("seconds").get<double>();
    out.layers = played->at("layers").get<int>();
    out.kills = played->at("kills").get<int>();
    out.weapon = played->at("weapon").get<std::string>();
    out.cause = played->at("cause").get<std::string>();
    out.outcome = "verified";
  } catch (const std::exception& e) {
    out.outcome = "failed";
    out.detail = std::string("the game's report lacks a field: ") + e.what();
  }
  return out;
}

namespace {

// Records what became of a claimed run, if the claim still holds: the run's status and, for
// a verified run, its player's best on each of its boards, in one transaction.
bool Finish(pqxx::connection& c, int64_t id, int64_t lease, const Playing& p) {
  pqxx::work w(c);
  const bool ok = p.outcome == "verified";
  // The statement matches only while the run is queued under this lease, so a late worker changes
  // nothing. A rejected run stores its outcome as the reason, with nulls for the results.
  pqxx::result r = ok ? w.exec_prepared("finish", id, lease, "verified", nullptr, p.score, p.seconds, p.layers, p.kills,
                                        p.weapon, p.cause, p.wallSeconds)
                      : w.exec_prepared("finish", id, lease, "rejected", p.outcome, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, p.wallSeconds);
  if (r.empty()) return false;  // the lease ran out and another worker has it
  if (ok) {
    const int64_t player = r[0][0].as<int64_t>();
    std::vector<std::string> boards = {"all-time"};
    if (!r[0][1].is_null()) boards.push_back(r[0][1].as<std::string>());
    const std::string uploaded = r[0][2].as<std::string>();
    for (const auto& board : boards) {
      pqxx::result b = w.exec_prepared("best_upsert", board, player, id, p.score, uploaded, p.seconds, p.layers,
                                       p.kills, p.weapon, p.cause);
      // No row comes back if the player's standing best was kept. The flag is true only for a
      // newly inserted entry, so a player adds to the board's size once, not with each better
      // score.
      if (!b.empty() && b[0][0].as<bool>()) w.exec_prepared("board_grow", board);
    }
  }
  w.exec_prepared("stat_add", p.outcome, p.wallSeconds);
  w.commit();
  return true;
}

// Finish, tried again while the database is out of reach: the playing is not thrown away
// for an outage shorter than the lease (once the lease has run out, another worker plays it).
bool FinishSoon(Db& db, int64_t id, int64_t lease, const Playing& p) {
  for (bool logged = false;; logged = true) {
    try {
      return Finish(db.get(), id, lease, p);
    } catch (const std::exception& e) {
      // A commit whose fate is unknown is retried as well. If it did go through, the lease is
      // already cleared, so the second Finish returns false and counts nothing twice. After a stop
      // signal the exception goes on to RunWorker, and the run stays queued.
      if (!DatabaseDown(e) || g_stop) throw;
      if (!logged) Log("verify: run %lld played, the database out of reach; waiting to record it", (long long)id);
      db.reset();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
}

}  // namespace

int RunWorker(const Config& config) {
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  std::signal(SIGINT, [](int) { g_stop = 1; });
  Db db(config.database);
  bool waitedDown = false;
  int sincePrune = 0;
  while (!g_stop) {
    try {
      pqxx::connection& c = db.get();
      if (waitedDown) Log("verify: the database is back");
      waitedDown = false;
      const int64_t lease = RandomId();
      int64_t id = 0;
      std::string version, file;
      uint32_t frames = 0;
      int attempts = 0;
      {
        pqxx::work w(c);
        // With the defaults the lease for 3600 frames is 10 + 30 + 0.05 * 60 = 43 seconds, 30 more
        // than the 13 the game may take.
        pqxx::result r =
            w.exec_prepared("claim", lease, config.timeBase + config.leaseMargin, config.timePerGameSecond);
        w.commit();
        if (!r.empty()) {
          id = r[0][0].as<int64_t>();
          version = r[0][1].as<std::string>();
          frames = r[0][2].as<uint32_t>();
          pqxx::binarystring bytes(r[0][3]);
          file = bytes.str();
          attempts = r[0][4].as<int>();
        }
      }
      if (!id) {
        // Runs under another worker's live lease are not claimable, so --once can stop while they
        // are still being played.
        if (config.once) return 0;
        // Counts looks that found nothing: 300 of them at the default 0.2 s are about a minute of
        // idling.
        if (++sincePrune >= 300) {
          sincePrune = 0;
          pqxx::work w(c);
          w.exec_prepared("rate_prune");
          w.commit();
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(config.poll));
        continue;
      }
      Playing p;
      // attempts includes this claim: with a maximum of 3, the fourth claim rejects the run
      // without playing it.
      if (attempts > config.maxAttempts) {
        p.outcome = "failed";  // it has taken down the workers that tried it before
        p.detail = "claimed " + std::to_string(attempts - 1) + " times without an end";
      } else {
        p = PlayRun(config, version, file, frames);
      }
      if (p.outcome == "error") {
        Log("verify: run %lld: %s", (long long)id, p.detail.c_str());
        std::this_thread::sleep_for(std::chrono::seconds(1));
        continue;  // the lease runs out and the run is tried again
      }
      if (!FinishSoon(db, id, lease, p)) {
        Log("verify: run %lld: the lease ran out before the playing ended; another worker has it", (long long)id);
        continue;
      }
      if (p.outcome == "verified")
        Log("verify: run %lld verified: score %d in %.3f s", (long long)id, p.score, p.wallSeconds);
      else Log("verify: run %lld rejected (%s) %s", (long long)id, p.outcome.c_str(), p.detail.c_str());
    } catch (const std::exception& e) {
      if (!DatabaseDown(e)) Log("verify: %s", e.what());
      else if (!waitedDown) Log("verify: the database is out of reach; waiting");
      waitedDown = true;
      // The connection is dropped after any exception, not just an outage, so the next turn starts
      // on a new one with its statements prepared again.
      db.reset();
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  }
  return 0;
}

}  // namespace lfs
