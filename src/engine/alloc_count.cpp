// Interposes the C library's allocator: every malloc in the process, ours or a
// library's, passes through here and is counted. glibc exports the real functions
// under __libc_ names; with another C library (the web build's) nothing is counted.
#include "engine/alloc_count.h"

#if defined(__GLIBC__)

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<uint64_t> g_allocations{0};
bool g_backtraces = false;
thread_local bool t_inBacktrace = false;

void Backtrace() {
  if (t_inBacktrace) return;
  t_inBacktrace = true;
  void* frames[24];
  int n = backtrace(frames, 24);
  static const char kLine[] = "---- allocation\n";
  (void)!write(2, kLine, sizeof kLine - 1);
  backtrace_symbols_fd(frames, n, 2);
  t_inBacktrace = false;
}

inline void Count() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (g_backtraces) Backtrace();
}
}  // namespace

namespace lf {
uint64_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
void SetAllocationBacktraces(bool on) {
  if (on) {
    void* warm[2];
    backtrace(warm, 2);  // loads the unwinder now, not inside a counted allocation
  }
  g_backtraces = on;
}
bool AllocationCountingEnabled() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  return true;
#endif
}
}  // namespace lf

#if !defined(__SANITIZE_ADDRESS__)

extern "C" {
void* malloc(size_t n) {
  Count();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  Count();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  Count();
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t alignment, size_t n) {
  Count();
  return __libc_memalign(alignment, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
  Count();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
  Count();
  void* p = __libc_memalign(alignment, n);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}
#endif
#else  // no glibc: no interposition

namespace lf {
uint64_t AllocationCount() { return 0; }
void SetAllocationBacktraces(bool) {}
bool AllocationCountingEnabled() { return false; }
}  // namespace lf

#endif
