// Heap diagnostics: the statistics text, the baseline and the comparison with it, and the
// administrator check of the modules.
#include "base/VHeapDiagnostics.h"
#include "platform/Heap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vantrel;

namespace {

// The search resumes one character past the start of a match, not past its end, so overlapping
// matches count too: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

} // namespace

// A heap without a name gets no paragraph of its own but still counts in the totals: 1000 + 100 =
// 1100 bytes committed. A named heap whose statistics are zero gets no paragraph either.
TEST(HeapDiagnostics, StatisticsNameOnlyNamedHeapsThatHoldBlocks) {
    const VHeapEntry named{
        reinterpret_cast<const void*>(0x10), "Worker Thread #0 Heap", {600, 200, 1000, 4096, 3}};
    const VHeapEntry unnamed{reinterpret_cast<const void*>(0x20), "", {100, 0, 100, 0, 1}};
    const VHeapEntry empty{reinterpret_cast<const void*>(0x30), "Mailer Thread Heap", {}};
    // The first two numbers of a heap add up to its allocated bytes, 600 + 200 = 800. Overhead is
    // 200 / 800 = 25% and fragmentation 200 / 1000 = 20%. The totals are worked out from the sums,
    // not by averaging percentages: 200 / 900 = 22.2222% and 200 / 1100 = 18.1818%.
    const std::string text = PrintHeapStatistics({named, unnamed, empty});
    EXPECT_EQ(text, "<B>Worker Thread #0 Heap</B>\n"
                    "Heap Memory Committed: 1000 bytes\n"
                    "Heap Memory Allocated: 800 bytes\n"
                    "Heap Overhead: 25%\n"
                    "Heap Fragmentation: 20%\n"
                    "Virtual Memory Committed: 4096 bytes\n"
                    "<B>All Heaps</B>\n"
                    "Heap Memory Committed: 1100 bytes\n"
                    "Heap Memory Allocated: 900 bytes\n"
                    "Heap Overhead: 22.2222%\n"
                    "Heap Fragmentation: 18.1818%\n"
                    "Virtual Memory Committed: 4096 bytes\n");
    // Nothing allocated: the percentages of a zero base are 0.
    EXPECT_NE(PrintHeapStatistics({}).find("Heap Overhead: 0%\nHeap Fragmentation: 0%"),
              std::string::npos);
}

TEST(HeapDiagnostics, ModulesNeedAnAdministratorAndCompareWithOneBaseline) {
    // The stale text shows that a refused call empties the output instead of leaving it as it was.
    std::string html = "stale";
    for (VHeapModule module :
         {VHeapModule::PrintMemoryStats, VHeapModule::Snapshot, VHeapModule::CompareMemory}) {
        EXPECT_FALSE(RunHeapDiagnostics(module, false, true, html));
        EXPECT_TRUE(html.empty());
    }
    // Before any snapshot the comparison writes nothing.
    EXPECT_TRUE(RunHeapDiagnostics(VHeapModule::CompareMemory, true, false, html));
    EXPECT_TRUE(html.empty());

    Platform::Heap* heap = Platform::CreateHeap();
    ASSERT_NE(heap, nullptr);
    AddHeapName(heap, "Test Heap");
    // The named heap is still empty here, so what the comparison reports next comes from the one
    // block made after the snapshot: 1000 bytes asked for, 1016 committed.
    EXPECT_TRUE(RunHeapDiagnostics(VHeapModule::Snapshot, true, false, html));
    EXPECT_TRUE(html.empty());
    void* block = heap->Alloc(1000);
    for (int pass = 0; pass < 2; ++pass) {
        // Both comparisons are against the same baseline.
        EXPECT_TRUE(RunHeapDiagnostics(VHeapModule::CompareMemory, true, false, html));
        EXPECT_NE(html.find("<B>Test Heap</B><BR>Heap Memory Committed: 1016 bytes<BR>"),
                  std::string::npos)
            << html;
        EXPECT_NE(html.find("<HR>"), std::string::npos);
    }
    // A block freed and another of the same size made: the heap did not change.
    heap->Free(block);
    block = heap->Alloc(1000);
    // This snapshot replaces the baseline, now with the block in it. Against the first, empty
    // baseline the heap would still differ and be listed.
    EXPECT_TRUE(RunHeapDiagnostics(VHeapModule::Snapshot, true, false, html));
    heap->Free(block);
    block = heap->Alloc(1000);
    EXPECT_TRUE(RunHeapDiagnostics(VHeapModule::CompareMemory, true, false, html));
    EXPECT_EQ(html.find("Test Heap"), std::string::npos);

    EXPECT_TRUE(RunHeapDiagnostics(VHeapModule::PrintMemoryStats, true, true, html));
    EXPECT_EQ(Count(html, "<B>All Heaps</B>"), 1u);
    EXPECT_NE(html.find("<B>Test Heap</B>"), std::string::npos);
    EXPECT_NE(html.find("HEAP @ "), std::string::npos);
    // The page carries HTML breaks in place of the line feeds that the plain statistics text has.
    EXPECT_EQ(html.find('\n'), std::string::npos);
    heap->Free(block);
}
