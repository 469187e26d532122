#pragma once
// The verification worker: takes queued runs one at a time under a lease, plays each again
// with the game binary of its version inside a sandbox, and records what that playing gave.
#include <string>

#include "config.h"

namespace lfs {

/// What one playing of a run came to.
struct Playing {
  std::string outcome;  // "verified", or a rejection's reason ("not_same", "timeout", "failed", "damaged")
  std::string detail;   // for the log
  int score = 0, layers = 0, kills = 0;
  double seconds = 0;
  std::string weapon, cause;
  double wallSeconds = 0;
};

/// Plays `file` with the game of `version` from a fresh scratch folder; the limits come
/// from `frames`.
Playing PlayRun(const Config& config, const std::string& version, const std::string& file, uint32_t frames);

/// The worker's loop; returns the process's exit status.
int RunWorker(const Config& config);

/// Where the game of `version` lives (DIR/<version>/layerfall); "" if the server has none.
std::string GameBinary(const std::string& games, const std::string& version);

}  // namespace lfs
