#pragma once
// Heap allocations counted at the level of malloc, so SDL's and Box2D's count too.
// The counter lives in the executable (alloc_count.cpp is linked into each binary).
#include <cstdint>

namespace lf {
/// Allocations (malloc, calloc, realloc, aligned forms and operator new) since start.
uint64_t AllocationCount();
}  // namespace lf
