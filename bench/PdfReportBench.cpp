// A grouped report of 10,000 rows in five columns laid out and written as PDF: pages per second
// and the peak memory of the process (the largest resident size, read after the runs).
//   build/bench/PdfReportBench
#include "base/VOutputStream.h"
#include "reporting/pdf/VPdfDocument.h"
#include "reporting/pdf/VPdfLayoutBuilder.h"
#include "reporting/pdf/VReportLayout.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// Counts the bytes; keeps none.
class CountingSink : public VOutputStream {
public:
    void WriteChar(char16_t) override { ++bytes; }
    void WriteBytes(const void*, unsigned int count) override { bytes += count; }
    void WriteText(const Vantrel::StringT<char16_t>& text) override { bytes += text.GetLength(); }
    void Flush() override {}
    size_t bytes = 0;
};

VReportLayout TenThousandRows() {
    VReportLayout layout;
    layout.SetTitle(u"Time by Employee");
    layout.AddHeaderItem(0, u"Report Date:", u"12/18/2026 9:30 am");
    layout.AddHeaderItem(0, u"Group By:", u"Employee");
    VReportLayoutGroup& root = layout.GetRoot();
    for (const char16_t* heading : {u"Date", u"Project", u"Task", u"Comment", u"Hours"})
        root.AddColumnHeading(heading, heading[0] == u'H' ? 2 : 0);
    for (int employee = 0; employee < 20; ++employee) {
        VReportLayoutGroup group;
        group.SetTitle(Vantrel::FormatString(u"Employee %i", employee));
        for (int row = 0; row < 500; ++row)
            group.AppendRow({Vantrel::FormatString(u"12/%02i/2026", row % 28 + 1),
                             Vantrel::FormatString(u"Project %i", row % 13), u"Design review",
                             u"Went through the drawings with the client", u"7.50"});
        group.SetFooter(u"Total");
        group.SetTotals({u"", u"", u"", u"", u"3,750.00"});
        root.AppendChild(std::move(group));
    }
    root.SetFooter(u"Grand Total");
    root.SetTotals({u"", u"", u"", u"", u"75,000.00"});
    return layout;
}

void TenThousandRowPdf(benchmark::State& state) {
    const VReportLayout layout = TenThousandRows();
    size_t pages = 0, bytes = 0;
    for (auto _ : state) {
        const auto document = BuildReportPdf(layout, false);
        CountingSink sink;
        document->Write(sink);
        pages += document->GetPageCount();
        bytes = sink.bytes;
    }
    state.counters["pages_per_second"] =
        benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
    state.counters["pdf_bytes"] = double(bytes);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mib"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(TenThousandRowPdf)->Unit(benchmark::kMillisecond);

} // namespace
