#include "platform/ProcessHeap.h"

#include <dlfcn.h>
#include <malloc.h>

#include <cstdint>

namespace Vantrel::Platform {

namespace {

// The programs are linked with jemalloc where the build has it (the sanitizer builds keep the C
// library's allocator, which their own replaces). Its control entry point, found once, tells
// which allocator serves malloc in this process.
using MallCtl = int (*)(const char*, void*, size_t*, void*, size_t);

MallCtl JemallocControl() {
    static const MallCtl control = reinterpret_cast<MallCtl>(dlsym(RTLD_DEFAULT, "mallctl"));
    return control;
}

uint64_t JemallocStat(MallCtl control, const char* name) {
    size_t value = 0;
    size_t size = sizeof value;
    return control(name, &value, &size, nullptr, 0) == 0 ? value : 0;
}

} // namespace

ProcessHeapUsage GetProcessHeapUsage() {
    ProcessHeapUsage usage;
    if (const MallCtl control = JemallocControl()) {
        // Its statistics are a snapshot, taken anew when the epoch moves.
        uint64_t epoch = 1;
        size_t size = sizeof epoch;
        control("epoch", &epoch, &size, &epoch, size);
        usage.allocated = JemallocStat(control, "stats.allocated");
        usage.committed = JemallocStat(control, "stats.resident");
        usage.free = usage.committed > usage.allocated ? usage.committed - usage.allocated : 0;
        // Every block lies in extents of its arenas: none is mapped on its own.
        usage.mapped = 0;
        return usage;
    }
    const struct mallinfo2 info = mallinfo2();
    usage.allocated = info.uordblks + info.hblkhd;
    usage.free = info.fordblks;
    usage.committed = info.arena + info.hblkhd;
    usage.mapped = info.hblkhd;
    return usage;
}

void SetHeapReturnThresholds(size_t largeBlock, size_t keptTop) {
    // jemalloc raises no such marks: the pages of freed blocks go back to the system within its
    // decay time, and at once when ReturnFreeHeapMemory asks.
    if (JemallocControl())
        return;
    // Setting them stops the allocator's own raising of them.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(largeBlock));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(keptTop));
}

bool ReturnFreeHeapMemory() {
    if (const MallCtl control = JemallocControl()) {
        // The calling thread's cached blocks back to their arenas, then every arena's unused
        // pages back to the system ("4096" names all arenas).
        control("thread.tcache.flush", nullptr, nullptr, nullptr, 0);
        return control("arena.4096.purge", nullptr, nullptr, nullptr, 0) == 0;
    }
    // Trims the top of each arena and releases the whole free pages inside them.
    return malloc_trim(0) != 0;
}

} // namespace Vantrel::Platform
