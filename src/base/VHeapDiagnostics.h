// Heap diagnostics for a running server: the use of every heap of the process, a baseline of it,
// and what changed since the baseline. On this platform a heap is a thread's heap record (what
// it holds, counted by the record) or the C library's heap of the process (as the allocator
// reports it); there are no individual blocks to walk, so a comparison reports each heap whose
// counts changed.
//
// The page worker's modules "printmemorystats", "snapshot" and "comparememory" call
// RunHeapDiagnostics with whether the signed-in user is an administrator, and write the text
// it gives straight to the connection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vantrel::Platform {
class Heap;
}

namespace Vantrel {

// The counters of one heap, in bytes.
struct VHeapCounters {
    uint64_t allocated = 0;
    uint64_t overhead = 0;
    uint64_t committed = 0;
    uint64_t virtualCommitted = 0;
    uint64_t blocks = 0;
};

struct VHeapEntry {
    const void* heap; // the heap's identity (its record, or null for the C library's heap)
    std::string name; // empty when the heap has no name
    VHeapCounters counters;
};

// Names a heap for the statistics ("Worker Thread #0 Heap", ...); a later name replaces one.
void AddHeapName(const Platform::Heap* heap, const std::string& name);

// Every heap of the process now, in identity order; the C library's heap is named "CRT Heap".
std::vector<VHeapEntry> TakeHeapSnapshot();
// The heaps whose counters differ between the snapshots, with the differences (new minus old);
// a heap absent from the old snapshot comes whole.
std::vector<VHeapEntry> CompareHeapSnapshots(const std::vector<VHeapEntry>& older,
                                             const std::vector<VHeapEntry>& newer);

// Per named heap with allocated bytes: "<B>name</B>" and five lines of figures; then the same
// for "All Heaps". Lines end with a line feed.
std::string PrintHeapStatistics(const std::vector<VHeapEntry>& heaps);
// One rule-framed paragraph per heap: "HEAP @ <identity>" and its counters, each line ended by
// the separator.
std::string PrintHeapListing(const std::vector<VHeapEntry>& heaps, const std::string& separator);

enum class VHeapModule { PrintMemoryStats, Snapshot, CompareMemory };

// Runs one diagnostics module and puts the HTML to write into html (empty for "snapshot" and for
// "comparememory" before any snapshot). False, with html empty, when the user is not an
// administrator. The baseline is one per process.
bool RunHeapDiagnostics(VHeapModule module, bool administrator, bool details, std::string& html);

} // namespace Vantrel
