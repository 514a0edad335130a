// The statement log of a long write-only transaction on its own: 100,000 INSERT texts of the
// user table's size logged in order, as UTF-16 and as the UTF-8 a SQLite connection runs, and
// then cleared as a commit clears them. Compare with the proxy's insert benchmark, where the
// log is part of every statement's cost.
#include "data/sources/VConnectionPool.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using Vantrel::String;

namespace {

constexpr int STATEMENTS = 100000;

std::vector<String> Texts() {
    std::vector<String> texts;
    texts.reserve(STATEMENTS);
    for (int i = 0; i < STATEMENTS; ++i) {
        String text;
        text.Printf(u"INSERT INTO UserInfo (FirstName,LastName,Email,ExternalEmail,ExternalId,"
                    u"Disabled,LanguageId) VALUES ('User %d','Bench','user@example.com','','',0,1)",
                    i);
        texts.push_back(text);
    }
    return texts;
}

void LogTransaction(benchmark::State& state, bool utf8) {
    const std::vector<String> texts = Texts();
    VPoolEntry entry;
    for (auto _ : state) {
        for (const String& text : texts) {
            if (utf8)
                benchmark::DoNotOptimize(entry.LogStatementUtf8(text));
            else
                entry.LogStatement(text);
        }
        if (entry.GetLogCount() != STATEMENTS)
            state.SkipWithError("statements missing");
        entry.ClearLog();
    }
    state.SetItemsProcessed(state.iterations() * STATEMENTS);
}

} // namespace

BENCHMARK_CAPTURE(LogTransaction, Utf16, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LogTransaction, Utf8, true)->Unit(benchmark::kMillisecond);
