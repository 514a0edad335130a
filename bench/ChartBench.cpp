// A 640 x 480 bar chart of 50 bars: drawn and written as GIF, and written alone. The same
// pixels written by the Python imaging library's GIF encoder are timed by chart_gif_pillow.py,
// from the file this program leaves where ZQ_CHART_BENCH_GIF names:
//   ZQ_CHART_BENCH_GIF=/tmp/chart.gif build/bench/ChartBench
//   /usr/bin/python3 bench/chart_gif_pillow.py /tmp/chart.gif
#include "pages/charts/VChart.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

VChart FiftyBars() {
    VChart chart;
    chart.dashboardType = DASHBOARD_COMPARISON;
    chart.unitLabel = Vantrel::String(u"Hours");
    for (int i = 0; i < 50; ++i) {
        chart.AddGroup(Vantrel::AnsiToWide(("P" + std::to_string(i)).c_str()));
        chart.AddValue(10 + (i * 37) % 90);
    }
    return chart;
}

void DrawAndEncode(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        VChart chart = FiftyBars();
        chart.Draw(640, 480, CHART_BAR);
        chart.canvas->EncodeGif();
        bytes = chart.canvas->GetOutput().GetLength();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["gif_bytes"] = double(bytes);
    if (const char* path = std::getenv("ZQ_CHART_BENCH_GIF")) {
        VChart chart = FiftyBars();
        chart.Draw(640, 480, CHART_BAR);
        chart.canvas->EncodeGif();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(chart.canvas->GetOutput().GetBytes()),
                   std::streamsize(chart.canvas->GetOutput().GetLength()));
    }
}
BENCHMARK(DrawAndEncode)->Unit(benchmark::kMicrosecond);

void EncodeOnly(benchmark::State& state) {
    VChart chart = FiftyBars();
    chart.Draw(640, 480, CHART_BAR);
    for (auto _ : state) {
        chart.canvas->EncodeGif();
        benchmark::DoNotOptimize(chart.canvas->GetOutput().GetLength());
        chart.canvas->ClearOutput();
    }
}
BENCHMARK(EncodeOnly)->Unit(benchmark::kMicrosecond);

// The same chart with values that are not finite or lie far outside the plot, in every
// chart kind: each is drawn within the canvas, in about the time of an ordinary chart.
void DrawOutsideValues(benchmark::State& state) {
    const double values[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), -1e300, 1e300};
    const int type = int(state.range(0));
    for (auto _ : state) {
        VChart chart = FiftyBars();
        for (size_t i = 0; i < chart.groups.size(); ++i)
            if (i % 3 == 0)
                chart.groups[i].values[0] = values[i % std::size(values)];
        chart.Draw(640, 480, type);
        benchmark::DoNotOptimize(chart.canvas->GetPixel(0, 0));
    }
}
BENCHMARK(DrawOutsideValues)
    ->Arg(CHART_BAR)
    ->Arg(CHART_LINE)
    ->Arg(CHART_PARETO)
    ->Arg(CHART_PIE)
    ->Unit(benchmark::kMicrosecond);

} // namespace
