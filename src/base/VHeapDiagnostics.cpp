#include "base/VHeapDiagnostics.h"

#include "platform/Heap.h"
#include "platform/ProcessHeap.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

namespace Vantrel {

namespace {

// The record every block of a heap record carries before its bytes.
constexpr uint64_t kBlockOverhead = 16;

std::mutex g_mutex;
std::map<const void*, std::string>& Names() {
    static std::map<const void*, std::string> names;
    return names;
}
std::unique_ptr<std::vector<VHeapEntry>>& Baseline() {
    static std::unique_ptr<std::vector<VHeapEntry>> baseline;
    return baseline;
}

void AddCounters(VHeapCounters& to, const VHeapCounters& from) {
    to.allocated += from.allocated;
    to.overhead += from.overhead;
    to.committed += from.committed;
    to.virtualCommitted += from.virtualCommitted;
    to.blocks += from.blocks;
}

void PrintFigures(std::ostringstream& out, const VHeapCounters& c) {
    const double used = static_cast<double>(c.allocated + c.overhead);
    const double committed = static_cast<double>(c.committed);
    // A base of 0 prints 0%.
    const double overhead = used > 0 ? static_cast<double>(c.overhead) / used * 100 : 0;
    const double fragmentation = committed > 0 ? (committed - used) / committed * 100 : 0;
    out << "Heap Memory Committed: " << c.committed << " bytes\n";
    out << "Heap Memory Allocated: " << (c.allocated + c.overhead) << " bytes\n";
    out << "Heap Overhead: " << overhead << "%\n";
    out << "Heap Fragmentation: " << fragmentation << "%\n";
    out << "Virtual Memory Committed: " << c.virtualCommitted << " bytes\n";
}

std::string Html(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "<BR>";
        else
            out += c;
    }
    return out;
}

} // namespace

void AddHeapName(const Platform::Heap* heap, const std::string& name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    Names()[heap] = name;
}

std::vector<VHeapEntry> TakeHeapSnapshot() {
    std::vector<VHeapEntry> heaps;
    Platform::ForEachHeap(
        [](Platform::Heap* heap, void* context) {
            const Platform::HeapStats stats = heap->Stats();
            VHeapEntry entry{heap, std::string(), {}};
            entry.counters.allocated = stats.bytes;
            entry.counters.blocks = stats.blocks;
            entry.counters.overhead = stats.blocks * kBlockOverhead;
            entry.counters.committed = stats.bytes + stats.blocks * kBlockOverhead;
            static_cast<std::vector<VHeapEntry>*>(context)->push_back(entry);
        },
        &heaps);
    const Platform::ProcessHeapUsage process = Platform::GetProcessHeapUsage();
    VHeapEntry crt{nullptr, "CRT Heap", {}};
    crt.counters.allocated = process.allocated;
    crt.counters.committed = process.committed;
    crt.counters.virtualCommitted = process.mapped;
    crt.counters.blocks = process.allocated > 0 ? 1 : 0;
    heaps.push_back(crt);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (VHeapEntry& entry : heaps) {
            auto found = Names().find(entry.heap);
            if (found != Names().end())
                entry.name = found->second;
        }
    }
    std::sort(heaps.begin(), heaps.end(), [](const VHeapEntry& a, const VHeapEntry& b) {
        return std::less<const void*>()(a.heap, b.heap);
    });
    return heaps;
}

std::vector<VHeapEntry> CompareHeapSnapshots(const std::vector<VHeapEntry>& older,
                                             const std::vector<VHeapEntry>& newer) {
    std::vector<VHeapEntry> changes;
    for (const VHeapEntry& entry : newer) {
        auto old = std::find_if(older.begin(), older.end(),
                                [&](const VHeapEntry& o) { return o.heap == entry.heap; });
        if (old == older.end()) {
            changes.push_back(entry);
            continue;
        }
        VHeapEntry difference = entry;
        const auto minus = [](uint64_t a, uint64_t b) { return a > b ? a - b : 0; };
        difference.counters.allocated = minus(entry.counters.allocated, old->counters.allocated);
        difference.counters.overhead = minus(entry.counters.overhead, old->counters.overhead);
        difference.counters.committed = minus(entry.counters.committed, old->counters.committed);
        difference.counters.virtualCommitted =
            minus(entry.counters.virtualCommitted, old->counters.virtualCommitted);
        difference.counters.blocks = minus(entry.counters.blocks, old->counters.blocks);
        if (entry.counters.allocated != old->counters.allocated ||
            entry.counters.blocks != old->counters.blocks ||
            entry.counters.committed != old->counters.committed)
            changes.push_back(difference);
    }
    return changes;
}

std::string PrintHeapStatistics(const std::vector<VHeapEntry>& heaps) {
    std::ostringstream out;
    VHeapCounters total;
    for (const VHeapEntry& entry : heaps) {
        AddCounters(total, entry.counters);
        if (entry.name.empty() || entry.counters.blocks == 0)
            continue;
        out << "<B>" << entry.name << "</B>\n";
        PrintFigures(out, entry.counters);
    }
    out << "<B>All Heaps</B>\n";
    PrintFigures(out, total);
    return out.str();
}

std::string PrintHeapListing(const std::vector<VHeapEntry>& heaps, const std::string& separator) {
    const std::string rule(48, '-');
    std::ostringstream out;
    for (const VHeapEntry& entry : heaps) {
        out << rule << separator << "HEAP @ " << std::hex << entry.heap << std::dec << separator;
        out << "REGION: Index: 0 Size: " << entry.counters.allocated
            << " Overhead: " << entry.counters.overhead
            << " Committed: " << entry.counters.committed << " Uncomitted: 0 Address: 0x"
            << std::hex << reinterpret_cast<uintptr_t>(entry.heap) << std::dec << separator;
        if (entry.counters.virtualCommitted)
            out << "VIRTUAL MEM REGION: Region: 0 Committed:" << entry.counters.virtualCommitted
                << separator;
        out << rule << separator;
    }
    return out.str();
}

bool RunHeapDiagnostics(VHeapModule module, bool administrator, bool details, std::string& html) {
    html.clear();
    if (!administrator)
        return false;
    switch (module) {
    case VHeapModule::PrintMemoryStats: {
        const std::vector<VHeapEntry> heaps = TakeHeapSnapshot();
        html = Html(PrintHeapStatistics(heaps));
        if (details)
            html += PrintHeapListing(heaps, "<BR>");
        break;
    }
    case VHeapModule::Snapshot: {
        auto taken = std::make_unique<std::vector<VHeapEntry>>(TakeHeapSnapshot());
        std::lock_guard<std::mutex> lock(g_mutex);
        Baseline() = std::move(taken);
        break;
    }
    case VHeapModule::CompareMemory: {
        std::vector<VHeapEntry> baseline;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            if (!Baseline())
                break;
            baseline = *Baseline();
        }
        const std::vector<VHeapEntry> changes = CompareHeapSnapshots(baseline, TakeHeapSnapshot());
        html = PrintHeapListing(changes, "<BR>") + "<HR>" + Html(PrintHeapStatistics(changes));
        break;
    }
    }
    return true;
}

} // namespace Vantrel
