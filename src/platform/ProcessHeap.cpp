#include "platform/ProcessHeap.h"

#include <malloc.h>

namespace Vantrel::Platform {

ProcessHeapUsage GetProcessHeapUsage() {
    const struct mallinfo2 info = mallinfo2();
    ProcessHeapUsage usage;
    usage.allocated = info.uordblks + info.hblkhd;
    usage.free = info.fordblks;
    usage.committed = info.arena + info.hblkhd;
    usage.mapped = info.hblkhd;
    return usage;
}

void SetHeapReturnThresholds(size_t largeBlock, size_t keptTop) {
    // Setting them stops the allocator's own raising of them.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(largeBlock));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(keptTop));
}

bool ReturnFreeHeapMemory() {
    // Trims the top of each arena and releases the whole free pages inside them.
    return malloc_trim(0) != 0;
}

} // namespace Vantrel::Platform
