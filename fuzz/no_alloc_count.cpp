// The fuzz targets run under AddressSanitizer, which owns malloc: the game's allocation
// counter (which interposes malloc itself) stays out, and these stand in for it.
#include "engine/alloc_count.h"

namespace lf {
uint64_t AllocationCount() { return 0; }
void SetAllocationBacktraces(bool) {}
bool AllocationCountingEnabled() { return false; }
}  // namespace lf
