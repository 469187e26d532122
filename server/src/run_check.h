#pragma once
// The checks a run file passes before it is queued: cheap, from its bytes alone. What the
// run scored is never taken from here: a worker plays it again for that.
#include <ctime>
#include <string>
#include <string_view>

namespace lfs {

struct RunFacts {
  std::string version;
  std::string daily;  // "" for a game that is not a daily challenge
  uint32_t frames = 0;
  std::string claimed;  // the file's own summary, as JSON
};

struct RunVerdict {
  bool ok = false;
  std::string reason;   // a stable code (docs/api.md): "damaged", "autopilot", ...
  std::string message;  // for people
  RunFacts facts;
};

/// `hasGame(version)`: whether the server holds that version's binary. `now`: the clock
/// the daily's day is judged by (UTC).
template <class HasGame>
RunVerdict CheckRun(std::string_view bytes, uint32_t maxFrames, std::time_t now, HasGame hasGame);

RunVerdict CheckRunFile(std::string_view bytes, uint32_t maxFrames, std::time_t now,
                        bool (*hasGame)(const void*, const std::string&), const void* context);

template <class HasGame>
RunVerdict CheckRun(std::string_view bytes, uint32_t maxFrames, std::time_t now, HasGame hasGame) {
  return CheckRunFile(
      bytes, maxFrames, now,
      [](const void* ctx, const std::string& v) { return (*static_cast<const HasGame*>(ctx))(v); }, &hasGame);
}

/// Whether a version string can name a folder of game binaries (no "..", no slashes).
bool SafeVersion(std::string_view v);

}  // namespace lfs
