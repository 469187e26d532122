#pragma once
// The engine's recycling allocator for blocks made and given back in play (coroutine
// frames, components and the buffers they own, the physics world): size classes of 32
// bytes up to 8 KiB, of 1 KiB up to 64 KiB, and above that eight classes to each doubling
// up to 64 MiB, whose freed blocks go on a free list and are never given back, so steady
// play and a game made again in the last one's place allocate nothing once the lists have
// grown. Larger blocks go to the heap. Not thread-safe: the game runs on one thread.
#include <cstddef>
#include <string>
#include <vector>

namespace lf::detail {

void* AllocateRecycled(size_t size);
/// `size` must be the size the block was allocated with.
void FreeRecycled(void* p, size_t size);
/// Makes sure the free list of every class up to `upTo` bytes holds at least `blocks`
/// blocks: short-lived things of sizes nobody has given back yet (a routine's frame the
/// first time two of its kind run at once) then find one ready.
void ReserveRecycled(size_t upTo, size_t blocks);

}  // namespace lf::detail

namespace lf {

/// A standard allocator over the recycling allocator: containers owned by components
/// (particle buffers, shape lists) give their memory back to it when they go, and the
/// next copy of the same template takes it again.
template <class T>
struct RecycledAllocator {
  using value_type = T;
  RecycledAllocator() = default;
  template <class U>
  RecycledAllocator(const RecycledAllocator<U>&) noexcept {}
  // sizeof(T) is the element's size, a pointer's for a list of pointers (which the
  // sizeof check takes for a mistake).
  T* allocate(size_t n) {
    return static_cast<T*>(detail::AllocateRecycled(n * sizeof(T)));  // NOLINT(bugprone-sizeof-expression)
  }
  void deallocate(T* p, size_t n) noexcept {
    detail::FreeRecycled(p, n * sizeof(T));  // NOLINT(bugprone-sizeof-expression)
  }
  template <class U>
  bool operator==(const RecycledAllocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
using RecycledVector = std::vector<T, RecycledAllocator<T>>;
using RecycledString = std::basic_string<char, std::char_traits<char>, RecycledAllocator<char>>;

}  // namespace lf
