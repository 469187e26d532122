#pragma once
// Heap allocations counted at the level of malloc, so SDL's and Box2D's count too.
// The counter lives in the executable (alloc_count.cpp is linked into each binary).
#include <cstdint>

namespace lf {
/// Allocations (malloc, calloc, realloc, aligned forms and operator new) since start.
uint64_t AllocationCount();
/// While on, every allocation prints a backtrace to standard error (finding allocations
/// in steady play: the engine turns it on when LAYERFALL_ALLOC_BACKTRACES=<seconds> has passed).
void SetAllocationBacktraces(bool on);
/// False in sanitizer builds, whose runtime owns malloc: nothing is counted there.
bool AllocationCountingEnabled();
}  // namespace lf
