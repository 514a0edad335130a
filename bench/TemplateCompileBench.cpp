// Compiling a large template: about 200 KiB of HTML with 2,000 tags and 2,000 references.
#include "serverpages/VHTMLTemplateCache.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Vantrel;
using namespace Vantrel::ServerPages;

namespace {

// Rows of a table: each with an IF block, a COLUMN and references, padded with plain markup.
std::string MakeTemplate(size_t& bytes) {
    std::string text = "<html><body><V_SELECT NAME=\"Users\" WHERE=\"Id>0\" SORT=\"Name\">\n";
    int tags = 1, references = 0;
    std::string padding(60, 'x');
    for (int row = 0; tags < 2000 || references < 2000 || text.size() < 200 * 1024; ++row) {
        text += "<V_ROW>\n  <tr class=\"r\"><td>#Name#</td><td>#html:Email#</td>\n";
        text += "  <V_IF TRUE=\"#IsActive#\"><td>active " + padding + "</td>";
        text += "<V_ELSE><td>#format:DATE:Ended#</td></V_IF>\n";
        text += "  <V_COLUMN NAME=\"c\">#fn:strleft:Notes,'20'#</V_COLUMN></tr>\n";
        text += "  <td>" + padding + padding + "</td>\n</V_ROW>\n";
        tags += 6;
        references += 4;
    }
    text += "</V_SELECT></body></html>\n";
    bytes = text.size();
    return text;
}

void CompileLargeTemplate(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "zqbenchXXXXXX").string();
    if (!mkdtemp(folder.data()))
        abort();
    size_t bytes = 0;
    {
        std::ofstream out(folder + "/large.vhtml", std::ios::binary);
        out << MakeTemplate(bytes);
    }
    const String defaultFolder = Utf8ToWide((folder + "/").c_str());
    VHTMLTemplateCache cache;
    for (auto _ : state) {
        VHTMLPagePtr page =
            cache.GetPage(String(), defaultFolder, String(u"large"), String(u".vhtml"), false);
        benchmark::DoNotOptimize(page.Get());
    }
    const double kib = static_cast<double>(bytes) / 1024.0;
    state.counters["KiB"] = kib;
    // Seconds per KiB of template text.
    state.counters["time_per_KiB"] = benchmark::Counter(
        kib, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    std::filesystem::remove_all(folder);
}
BENCHMARK(CompileLargeTemplate)->Unit(benchmark::kMillisecond);

} // namespace
