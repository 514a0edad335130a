// A long run of the page road under load, run by hand: the stress test's sixteen browsers of two
// tabs each (sign-in pages without a cookie, sign-ins with and without a session, signed-in
// pages, timesheet saves, static files, sign-outs, XML API requests and a few malformed
// requests; from one loopback address and from several) against the server program, for
// ZQ_SOAK_MINUTES minutes (10 unless set), on SQLite or, with ZQ_SOAK_PRODUCT=postgresql, on the
// test cluster (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER). ZQ_SOAK_SERVER names another build of the
// server program to run (build-asan/src/zqserver/zqserver, with its sanitizer's report in the
// server's output). At the end of each
// minute it prints the requests answered per second, the faulty answers and the server's
// resident memory, which must level off; the counters give the whole run's rate and the memory
// after the first and the last minute.
#include "server/PageRoadLoad.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace e2e;
using namespace e2e::load;

int SoakMinutes() {
    const char* text = std::getenv("ZQ_SOAK_MINUTES");
    const int minutes = text ? std::atoi(text) : 10;
    return minutes > 0 ? minutes : 10;
}

void PageRoadSoak(benchmark::State& state) {
    for (auto _ : state) {
        const char* product = std::getenv("ZQ_SOAK_PRODUCT");
        const bool postgres = product && std::string(product) == "postgresql";
        if (postgres && !PostgresAvailable()) {
            state.SkipWithError("no PostgreSQL test cluster");
            return;
        }
        LoadServer server(postgres ? Product::PostgreSQL : Product::SQLite);
        // Another build of the server program (the sanitizer build, say) in place of this one's.
        if (const char* program = std::getenv("ZQ_SOAK_SERVER"))
            std::filesystem::copy_file(program, server.Process().GetFolder() / "zqserver",
                                       std::filesystem::copy_options::overwrite_existing);
        if (!server.Start()) {
            state.SkipWithError("the server did not start");
            return;
        }
        PageRoadLoad load(server.Port(), server.SessionCookie(), 32);
        load.SetMixed(true);
        const int minutes = SoakMinutes();
        long answered = 0;
        double firstMiB = 0;
        double lastMiB = 0;
        for (int minute = 1; minute <= minutes; ++minute) {
            load.Run(std::chrono::minutes(1));
            const long now = load.GetTally().Answers();
            lastMiB = static_cast<double>(ResidentBytes(server.Process().GetPid())) / (1 << 20);
            if (minute == 1)
                firstMiB = lastMiB;
            std::fprintf(stderr, "minute %2d: %7.1f requests/s, %ld faulty, resident %.1f MiB\n",
                         minute, static_cast<double>(now - answered) / 60.0,
                         load.GetTally().Faults(), lastMiB);
            answered = now;
        }
        if (load.GetTally().Faults() != 0)
            std::fprintf(stderr, "%s", load.GetTally().Samples().c_str());
        state.counters["requests/s"] = static_cast<double>(answered) / (60.0 * minutes);
        state.counters["faulty"] = static_cast<double>(load.GetTally().Faults());
        state.counters["MiB_first_minute"] = firstMiB;
        state.counters["MiB_last_minute"] = lastMiB;
        server.Process().Signal(SIGTERM);
        if (server.Process().WaitForExit() != 0)
            state.SkipWithError("the server did not stop cleanly");
    }
}

} // namespace

BENCHMARK(PageRoadSoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
