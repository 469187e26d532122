/*
 * Fills the struct from two independent sources, the kernel's status text and glibc's allocator
 * counters.
 */
#include "engine/memory_stats.h"

#include <cstdio>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lf {

MemoryStats ReadMemoryStats() {
  MemoryStats m;
#if defined(__linux__)
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      unsigned long long kb = 0;
      // Gives 1 only when label and number both match.
      if (std::sscanf(line, "VmRSS: %llu kB", &kb) == 1) m.residentKb = kb;
      else if (std::sscanf(line, "VmHWM: %llu kB", &kb) == 1) m.peakKb = kb;
    }
    std::fclose(f);
  }
#endif
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  struct mallinfo2 info = mallinfo2();
  // Blocks malloc maps directly count in hblkhd, not uordblks, so the sum covers both.
  m.heapInUseKb = (info.uordblks + info.hblkhd) / 1024;
  m.heapFreeKb = info.fordblks / 1024;
#endif
  return m;
}

}  // namespace lf
