/*
 * Decides whether an uploaded run file may be queued, going from the cheapest test to the more
 * particular ones and stopping at the first that fails. Each refusal carries a code and a message
 * and leaves the facts empty; only a file that passes every test gets ok and its facts filled in.
 */
#include "run_check.h"

#include <nlohmann/json.hpp>

#include "runs/replay_file.h"
#include "util.h"

namespace lfs {

bool SafeVersion(std::string_view v) {
  // Dots are allowed inside a version, so the two names that mean a folder itself or its parent
  // are refused here.
  if (v.empty() || v.size() > 32 || v == "." || v == "..") return false;
  for (char c : v)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' ||
          c == '_'))
      return false;
  return true;
}

RunVerdict CheckRunFile(std::string_view bytes, uint32_t maxFrames, std::time_t now,
                        bool (*hasGame)(const void*, const std::string&), const void* context) {
  RunVerdict v;
  auto refuse = [&v](const char* reason, std::string message) {
    v.reason = reason;
    v.message = std::move(message);
    return v;
  };
  std::string error;
  if (bytes.size() < 8 || bytes.substr(0, 6) != std::string_view("LFRUN\x1a", 6))
    return refuse("not_a_run", "not a Layerfall run file");
  auto run = lf::ReplayFile::Decode(bytes, error);
  if (!run) {
    // The decoder tells the two cases apart only by its message, so this depends on that wording:
    // if it changed, such files would be reported as damaged.
    if (error.find("another file format") != std::string::npos)
      return refuse("unknown_version", "a run file of a format this server does not read: " + error);
    return refuse("damaged", error);
  }
  if (run->format < 3)
    return refuse("old_format", "a run file from before the game said who drove: play it again with a newer game");
  // SafeVersion comes first: the short circuit keeps hasGame from seeing a string that could not
  // be a folder name.
  if (!SafeVersion(run->version) || !hasGame(context, run->version))
    return refuse("unknown_version", "this server has no game of version \"" + run->version + "\" to play it with");
  if (run->autopilot) return refuse("autopilot", "the game's autopilot drove this run");
  if (!run->give.empty() || run->levelsBetweenBosses != -1 || run->frameTime != 1.0f / 60.0f)
    return refuse("rules_changed", "the run was played with launch options that change the rules");
  // On 1 March 2024 (UTC) this accepts 2024-03-01 and 2024-02-29.
  if (!run->daily.empty() && run->daily != UtcDate(now) && run->daily != UtcDate(now, 1))
    return refuse("wrong_day", "a daily challenge of " + run->daily + ": only today's and yesterday's (UTC) count");
  if (run->summary.frames == 0 || run->summary.frames > maxFrames)
    return refuse("damaged", "a run of " + std::to_string(run->summary.frames) + " frames");
  v.ok = true;
  v.facts.version = run->version;
  v.facts.daily = run->daily;
  v.facts.frames = run->summary.frames;
  const lf::RunSummary& s = run->summary;
  // The replace handler swaps invalid UTF-8 in the file's strings for U+FFFD; with the default
  // handler dump would throw.
  v.facts.claimed =
      nlohmann::json{{"score", s.score}, {"frames", s.frames}, {"seconds", s.seconds}, {"layers", s.layers},
                     {"kills", s.kills}, {"weapon", s.weapon}, {"cause", s.cause},     {"died", s.died}}
          .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return v;
}

}  // namespace lfs
