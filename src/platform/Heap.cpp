#include "platform/Heap.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/syscall.h>
#include <unistd.h>

namespace Vantrel::Platform {

namespace {

// Each block carries its requested size in front of the data; 16 bytes keep max alignment.
struct alignas(16) BlockHeader {
    size_t size;
};

thread_local Heap* threadHeap = nullptr;

// Heaps are only ever appended to this list; readers walk it without the lock.
struct HeapNode {
    Heap* heap;
    std::atomic<HeapNode*> next{nullptr};
};
std::mutex heapListMutex;
std::atomic<HeapNode*> heapListHead{nullptr};
std::atomic<HeapNode*>* heapListTail = &heapListHead;

BlockHeader* HeaderOf(const void* block) {
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(block)) -
                                          sizeof(BlockHeader));
}

} // namespace

uint64_t CurrentThreadId() {
    return static_cast<uint64_t>(::syscall(SYS_gettid));
}

Heap::Heap() : m_owner(CurrentThreadId()) {}

// Called for every block, hence inline: the owner's counters take plain loads and stores, other
// threads' the shared set. The number of blocks held is allocations less frees.
inline void Heap::Count(int64_t byteDelta, int64_t allocations, int64_t frees) {
    constexpr auto relaxed = std::memory_order_relaxed;
    if (threadHeap == this) {
        const int64_t bytes = m_own.bytes.load(relaxed) + byteDelta;
        m_own.bytes.store(bytes, relaxed);
        if (allocations)
            m_own.allocations.store(m_own.allocations.load(relaxed) + allocations, relaxed);
        if (frees)
            m_own.frees.store(m_own.frees.load(relaxed) + frees, relaxed);
        // The peak is kept by the owner alone, and only moves when a block grows or comes;
        // bytes freed meanwhile by other threads only make it a little high, never low.
        if (byteDelta > 0) {
            const int64_t now = bytes + m_foreign.bytes.load(relaxed);
            if (now > m_peak.load(relaxed))
                m_peak.store(now, relaxed);
        }
        return;
    }
    m_foreign.bytes.fetch_add(byteDelta, relaxed);
    if (allocations)
        m_foreign.allocations.fetch_add(allocations, relaxed);
    if (frees)
        m_foreign.frees.fetch_add(frees, relaxed);
}

void* Heap::Alloc(size_t size) {
    if (size > SIZE_MAX - sizeof(BlockHeader))
        return nullptr;
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!header)
        return nullptr;
    header->size = size;
    Count(static_cast<int64_t>(size), 1, 0);
    return header + 1;
}

void* Heap::Realloc(void* block, size_t size) {
    if (!block)
        return Alloc(size);
    if (size > SIZE_MAX - sizeof(BlockHeader))
        return nullptr;
    BlockHeader* old = HeaderOf(block);
    size_t oldSize = old->size;
    auto* header = static_cast<BlockHeader*>(std::realloc(old, sizeof(BlockHeader) + size));
    if (!header)
        return nullptr;
    header->size = size;
    Count(static_cast<int64_t>(size) - static_cast<int64_t>(oldSize), 0, 0);
    return header + 1;
}

void Heap::Free(void* block) {
    if (!block)
        return;
    BlockHeader* header = HeaderOf(block);
    Count(-static_cast<int64_t>(header->size), 0, 1);
    std::free(header);
}

size_t Heap::BlockSize(const void* block) {
    return block ? HeaderOf(block)->size : 0;
}

HeapStats Heap::Stats() const {
    constexpr auto relaxed = std::memory_order_relaxed;
    auto sum = [&](const std::atomic<int64_t> Counters::*field) {
        return static_cast<uint64_t>((m_own.*field).load(relaxed) +
                                     (m_foreign.*field).load(relaxed));
    };
    HeapStats s;
    // Frees first: a block is counted as allocated before it can be counted as freed.
    s.frees = sum(&Counters::frees);
    s.allocations = sum(&Counters::allocations);
    s.blocks = s.allocations > s.frees ? s.allocations - s.frees : 0;
    s.bytes = sum(&Counters::bytes);
    s.peakBytes = static_cast<uint64_t>(m_peak.load(relaxed));
    return s;
}

Heap* CreateHeap() {
    Heap* heap = new (std::nothrow) Heap();
    auto* node = heap ? new (std::nothrow) HeapNode{heap} : nullptr;
    if (!node) {
        delete heap;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(heapListMutex);
    heapListTail->store(node, std::memory_order_release);
    heapListTail = &node->next;
    return heap;
}

Heap* GetThreadHeapSlot() {
    return threadHeap;
}

void SetThreadHeapSlot(Heap* heap) {
    threadHeap = heap;
}

void ForEachHeap(void (*fn)(Heap*, void*), void* context) {
    for (HeapNode* node = heapListHead.load(std::memory_order_acquire); node;
         node = node->next.load(std::memory_order_acquire))
        fn(node->heap, context);
}

} // namespace Vantrel::Platform
