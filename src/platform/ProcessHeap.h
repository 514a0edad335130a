// The heap that malloc serves in the process (jemalloc's where the program is linked with it,
// else the C library's own), as the allocator reports it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantrel::Platform {

struct ProcessHeapUsage {
    uint64_t allocated = 0; // bytes in blocks in use
    uint64_t free = 0;      // bytes in free blocks the allocator keeps
    uint64_t committed = 0; // bytes the allocator holds from the system (arena and mapped)
    uint64_t mapped = 0;    // of those, bytes in separately mapped blocks
};

ProcessHeapUsage GetProcessHeapUsage();

// Fixes when the C library's allocator gives memory back to the system: a block of largeBlock
// bytes or more is mapped on its own and unmapped as soon as it is freed, and the free top of a
// thread's heap goes back once it is larger than keptTop bytes. Left alone, that allocator raises
// both marks after each large block freed, up to tens of MiB in every thread's heap, which it then
// keeps for good: a burst of large requests would leave the process that much larger. jemalloc
// has no such marks (it gives freed pages back within its decay time): nothing to fix there.
void SetHeapReturnThresholds(size_t largeBlock, size_t keptTop);

// Gives the free memory that the allocator keeps, in every thread's arena, back to the system:
// for after work that needed much memory for a while, so that the process shrinks to what it
// still uses. True when any memory went back.
bool ReturnFreeHeapMemory();

} // namespace Vantrel::Platform
