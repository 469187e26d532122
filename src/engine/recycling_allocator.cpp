#include "engine/recycling_allocator.h"

#include <new>

#include "engine/component.h"

namespace lf {

namespace {
constexpr size_t kSmallClass = 32;
constexpr size_t kSmallClasses = 256;  // 32 B steps up to 8 KiB
constexpr size_t kLargeClass = 1024;
constexpr size_t kLargeLimit = 64 * 1024;  // 1 KiB steps up to 64 KiB
constexpr size_t kLargeClasses = kLargeLimit / kLargeClass + 1;
constexpr size_t kHugeSteps = 8;       // classes to each doubling above 64 KiB
constexpr size_t kHugeDoublings = 10;  // up to 64 MiB; larger blocks go to the heap
constexpr size_t kClasses = kSmallClasses + kLargeClasses + kHugeSteps * kHugeDoublings;
struct FreeFrame {
  FreeFrame* next;
};
FreeFrame* g_free[kClasses] = {};
size_t g_freeCount[kClasses] = {};

// The class of a block of `size` bytes and the bytes a block of that class holds; -1 for
// blocks the heap serves.
struct Class {
  long index;
  size_t bytes;
};
Class ClassOf(size_t size) {
  size_t small = size == 0 ? 1 : (size + kSmallClass - 1) / kSmallClass;  // a free block holds a link
  if (small < kSmallClasses) return {long(small), small * kSmallClass};
  size_t large = (size + kLargeClass - 1) / kLargeClass;
  if (large < kLargeClasses) return {long(kSmallClasses + large), large * kLargeClass};
  // Above 64 KiB: the doubling the size falls in (base, 2 base], cut in eight.
  size_t base = kLargeLimit;
  size_t doubling = 0;
  while (size > 2 * base && doubling < kHugeDoublings) {
    base *= 2;
    doubling++;
  }
  if (doubling == kHugeDoublings) return {-1, size};
  const size_t unit = base / kHugeSteps;
  const size_t step = (size - base + unit - 1) / unit;  // 1 to 8
  return {long(kSmallClasses + kLargeClasses + doubling * kHugeSteps + step - 1), base + step * unit};
}
}  // namespace

void* Component::operator new(size_t size) { return detail::AllocateRecycled(size); }
void Component::operator delete(void* p, size_t size) { detail::FreeRecycled(p, size); }

void* detail::AllocateRecycled(size_t size) {
  const Class c = ClassOf(size);
  if (c.index < 0) return ::operator new(size);
  if (FreeFrame* f = g_free[c.index]) {
    g_free[c.index] = f->next;
    g_freeCount[c.index]--;
    return f;
  }
  return ::operator new(c.bytes);
}

void detail::FreeRecycled(void* p, size_t size) {
  if (!p) return;
  const Class c = ClassOf(size);
  if (c.index < 0) {
    ::operator delete(p);
    return;
  }
  auto* f = static_cast<FreeFrame*>(p);
  f->next = g_free[c.index];
  g_free[c.index] = f;
  g_freeCount[c.index]++;
}

void detail::ReserveRecycled(size_t upTo, size_t blocks) {
  for (size_t size = kSmallClass; size <= upTo; size += kSmallClass) {
    const Class c = ClassOf(size);
    if (c.index < 0) break;
    while (g_freeCount[c.index] < blocks) FreeRecycled(::operator new(c.bytes), c.bytes);
  }
}

}  // namespace lf
