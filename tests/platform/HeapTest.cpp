#include "platform/Heap.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <thread>

using namespace Vantrel::Platform;

namespace {

// A heap of its own, set as the calling thread's for the test's length.
class OwnHeap {
public:
    OwnHeap() : m_heap(CreateHeap()), m_before(GetThreadHeapSlot()) { SetThreadHeapSlot(m_heap); }
    ~OwnHeap() { SetThreadHeapSlot(m_before); }
    Heap* operator->() const { return m_heap; }
    Heap* Get() const { return m_heap; }

private:
    Heap* m_heap;
    Heap* m_before;
};

} // namespace

// What a heap holds, as its owner and other threads allocate, resize and free its blocks.
TEST(Heap, CountsWhatItHoldsWhoeverFreesOrResizes) {
    OwnHeap heap;
    ASSERT_NE(nullptr, heap.Get());
    void* a = heap->Alloc(100);
    void* b = heap->Alloc(50);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(100u, Heap::BlockSize(a));
    HeapStats s = heap->Stats();
    EXPECT_EQ(2u, s.blocks);
    EXPECT_EQ(150u, s.bytes);
    EXPECT_EQ(150u, s.peakBytes);
    EXPECT_EQ(2u, s.allocations);
    EXPECT_EQ(0u, s.frees);

    a = heap->Realloc(a, 400); // grows: the peak follows
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(450u, heap->Stats().bytes);
    EXPECT_EQ(450u, heap->Stats().peakBytes);
    a = heap->Realloc(a, 10); // shrinks: the peak stays
    EXPECT_EQ(60u, heap->Stats().bytes);
    EXPECT_EQ(450u, heap->Stats().peakBytes);

    // Another thread frees one block and resizes the other: counted off the same heap.
    std::thread other([&] {
        heap->Free(b);
        a = heap->Realloc(a, 30);
    });
    other.join();
    s = heap->Stats();
    EXPECT_EQ(1u, s.blocks);
    EXPECT_EQ(30u, s.bytes);
    EXPECT_EQ(2u, s.allocations);
    EXPECT_EQ(1u, s.frees);

    heap->Free(a);
    s = heap->Stats();
    EXPECT_EQ(0u, s.blocks);
    EXPECT_EQ(0u, s.bytes);
    EXPECT_EQ(450u, s.peakBytes);
    EXPECT_EQ(2u, s.frees);
}

// The programs linked with jemalloc run it with the larger per-thread caches of their settings;
// without jemalloc (the sanitizer builds) there is nothing to check.
TEST(Heap, JemallocRunsWithTheProgramsSettings) {
    using MallCtl = int (*)(const char*, void*, size_t*, void*, size_t);
    const auto control = reinterpret_cast<MallCtl>(dlsym(RTLD_DEFAULT, "mallctl"));
    if (!control)
        GTEST_SKIP() << "malloc is not jemalloc's in this build";
    size_t gcBytes = 0;
    size_t size = sizeof gcBytes;
    ASSERT_EQ(0, control("opt.tcache_gc_incr_bytes", &gcBytes, &size, nullptr, 0));
    EXPECT_EQ(4194304u, gcBytes);
    unsigned slots = 0;
    size = sizeof slots;
    ASSERT_EQ(0, control("opt.tcache_nslots_small_max", &slots, &size, nullptr, 0));
    EXPECT_EQ(2048u, slots);
}
