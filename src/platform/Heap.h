// Private heaps. On this platform a heap is a record over malloc that counts what it holds;
// every block remembers its size so that any thread can free or resize it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Vantrel::Platform {

struct HeapStats {
    uint64_t blocks = 0;      // blocks currently allocated
    uint64_t bytes = 0;       // bytes currently allocated (requested sizes)
    uint64_t peakBytes = 0;   // largest value bytes has had
    uint64_t allocations = 0; // blocks allocated since creation
    uint64_t frees = 0;       // blocks freed since creation
};

class Heap {
public:
    // Null when the system cannot satisfy the request; the heap is unchanged then.
    void* Alloc(size_t size);
    void* Realloc(void* block, size_t size);
    void Free(void* block);

    static size_t BlockSize(const void* block);
    HeapStats Stats() const;
    // Thread that created the heap (its first owner), for diagnostics.
    uint64_t OwnerThreadId() const { return m_owner; }

private:
    friend Heap* CreateHeap();
    Heap();
    void Count(int64_t byteDelta, int64_t allocations, int64_t frees);

    // Counters are split by writer: the owning thread, which does nearly all the work, updates
    // its own set with plain loads and stores (one writer, no locked instructions); other
    // threads that free or resize its blocks use the shared set. Stats adds them up.
    struct Counters {
        std::atomic<int64_t> bytes{0}, allocations{0}, frees{0};
    };
    uint64_t m_owner;
    Counters m_own;
    Counters m_foreign;
    std::atomic<int64_t> m_peak{0};
};

// A new heap, never destroyed; null when it cannot be created.
Heap* CreateHeap();

// The calling thread's heap slot (null until set).
Heap* GetThreadHeapSlot();
void SetThreadHeapSlot(Heap* heap);

// Calls fn for every heap created so far, oldest first.
void ForEachHeap(void (*fn)(Heap*, void*), void* context);

// Identifier of the calling thread as the system numbers it.
uint64_t CurrentThreadId();

} // namespace Vantrel::Platform
