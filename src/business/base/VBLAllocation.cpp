/*
 * Counts live business objects per thread around the global operator new and delete, and words the
 * line that reports a difference.
 */
#include "business/base/VBLAllocation.h"

#include <cstdlib>

namespace {
thread_local int t_liveObjects = 0;
}

void* AllocateBusinessObject(size_t size) {
    void* block = ::operator new(size == 0 ? 1 : size);
    // Counted after the allocation, so a throwing operator new leaves the count unchanged.
    ++t_liveObjects;
    return block;
}

void FreeBusinessObject(void* block) {
    if (!block)
        return;
    // The releasing thread's count drops: a block made on one thread and freed on another leaves
    // them at +1 and -1.
    --t_liveObjects;
    ::operator delete(block);
}

int GetLiveBusinessObjectCount() {
    return t_liveObjects;
}

Vantrel::String VBLLeakCheck::LeakLine(int difference, const char16_t* module) {
    Vantrel::String line(static_cast<long long>(difference), 10);
    line += u" memory leak(s) detected in module ";
    line += module;
    line += u":\n";
    return line;
}
