#pragma once
// The engine's recycling allocator for blocks made and given back in play (coroutine
// frames, components): size classes of 32 bytes up to 8 KiB whose freed blocks go on a
// free list and are never given back, so steady play allocates nothing once the lists
// have grown. Larger blocks go to the heap. Not thread-safe: the game runs on one thread.
#include <cstddef>

namespace lf::detail {

void* AllocateRecycled(size_t size);
/// `size` must be the size the block was allocated with.
void FreeRecycled(void* p, size_t size);

}  // namespace lf::detail
