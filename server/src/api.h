#pragma once
// The HTTP API (docs/api.md) and the web build's files.
#include "config.h"

namespace lfs {

/// Serves until the process is told to stop; returns the exit status.
int RunApi(const Config& config);

}  // namespace lfs
