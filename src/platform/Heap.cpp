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

uint64_t CurrentThreadId() { return static_cast<uint64_t>(::syscall(SYS_gettid)); }

Heap::Heap() : m_owner(CurrentThreadId()) {}

void Heap::Count(int64_t blockDelta, int64_t byteDelta) {
    m_blocks.fetch_add(static_cast<uint64_t>(blockDelta), std::memory_order_relaxed);
    uint64_t now = m_bytes.fetch_add(static_cast<uint64_t>(byteDelta), std::memory_order_relaxed) +
                   static_cast<uint64_t>(byteDelta);
    uint64_t peak = m_peak.load(std::memory_order_relaxed);
    while (now > peak && !m_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void* Heap::Alloc(size_t size) {
    if (size > SIZE_MAX - sizeof(BlockHeader))
        return nullptr;
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!header)
        return nullptr;
    header->size = size;
    m_allocations.fetch_add(1, std::memory_order_relaxed);
    Count(1, static_cast<int64_t>(size));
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
    Count(0, static_cast<int64_t>(size) - static_cast<int64_t>(oldSize));
    return header + 1;
}

void Heap::Free(void* block) {
    if (!block)
        return;
    BlockHeader* header = HeaderOf(block);
    m_frees.fetch_add(1, std::memory_order_relaxed);
    Count(-1, -static_cast<int64_t>(header->size));
    std::free(header);
}

size_t Heap::BlockSize(const void* block) { return block ? HeaderOf(block)->size : 0; }

HeapStats Heap::Stats() const {
    HeapStats s;
    s.blocks = m_blocks.load(std::memory_order_relaxed);
    s.bytes = m_bytes.load(std::memory_order_relaxed);
    s.peakBytes = m_peak.load(std::memory_order_relaxed);
    s.allocations = m_allocations.load(std::memory_order_relaxed);
    s.frees = m_frees.load(std::memory_order_relaxed);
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

Heap* GetThreadHeapSlot() { return threadHeap; }

void SetThreadHeapSlot(Heap* heap) { threadHeap = heap; }

void ForEachHeap(void (*fn)(Heap*, void*), void* context) {
    for (HeapNode* node = heapListHead.load(std::memory_order_acquire); node;
         node = node->next.load(std::memory_order_acquire))
        fn(node->heap, context);
}

} // namespace Vantrel::Platform
