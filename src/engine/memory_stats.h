#pragma once
// How much memory the process holds, for the report: what the system has given it
// (resident), and of the C library's heap what is in use and what is free inside it (a
// heap that keeps growing while its use does not is fragmenting). Zero where the C
// library or the system cannot say (the web build).
#include <cstdint>

namespace lf {

struct MemoryStats {
  uint64_t residentKb = 0;   ///< pages of the process in memory now
  uint64_t peakKb = 0;       ///< the most it has held
  uint64_t heapInUseKb = 0;  ///< allocated by malloc and not yet freed
  uint64_t heapFreeKb = 0;   ///< free memory the heap keeps (not given back to the system)
};

MemoryStats ReadMemoryStats();

}  // namespace lf
