#include "engine/recycling_allocator.h"

#include <new>

#include "engine/component.h"

namespace lf {

namespace {
constexpr size_t kFrameClass = 32;
constexpr size_t kFrameClasses = 256;  // up to 8 KiB; larger blocks go to the heap
struct FreeFrame {
  FreeFrame* next;
};
FreeFrame* g_freeFrames[kFrameClasses] = {};
}  // namespace

void* Component::operator new(size_t size) { return detail::AllocateRecycled(size); }
void Component::operator delete(void* p, size_t size) { detail::FreeRecycled(p, size); }

void* detail::AllocateRecycled(size_t size) {
  size_t cls = (size + kFrameClass - 1) / kFrameClass;
  if (cls >= kFrameClasses) return ::operator new(size);
  if (FreeFrame* f = g_freeFrames[cls]) {
    g_freeFrames[cls] = f->next;
    return f;
  }
  return ::operator new(cls* kFrameClass);
}

void detail::FreeRecycled(void* p, size_t size) {
  size_t cls = (size + kFrameClass - 1) / kFrameClass;
  if (cls >= kFrameClasses) {
    ::operator delete(p);
    return;
  }
  auto* f = static_cast<FreeFrame*>(p);
  f->next = g_freeFrames[cls];
  g_freeFrames[cls] = f;
}

}  // namespace lf
