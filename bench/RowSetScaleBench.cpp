// Reads of the user table through a database proxy as the table grows, on a SQLite file and
// (when ZQ_PG_PORT names a running server) on PostgreSQL:
// - SelectAll/N: every row of a table of N users; the time per row should not grow with N.
// - On a table of 100,000 users: a select by key, an Exists whose condition most rows meet and
//   one that only the last row meets, and a first page of ten rows. The reads that need few
//   rows should cost about what the select by key costs.
#include "BenchDatabase.h"
#include "BenchUsers.h"
#include "DirectOdbc.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace ODBC;

namespace {

constexpr int LARGE = 100000;

// One database per product (a process has one of each), grown to the number of users asked
// for; the sizes are asked for in increasing order, a smaller one starts afresh.
Opened& Filled(Product product, int rows) {
    struct Filling {
        std::unique_ptr<Database> database;
        std::unique_ptr<Opened> opened;
        int rows = 0;
    };
    static std::map<int, Filling> filled;
    Filling& entry = filled[static_cast<int>(product)];
    if (entry.opened && entry.rows > rows) {
        entry.opened.reset();
        entry.database.reset();
    }
    if (!entry.opened) {
        entry.database = std::make_unique<Database>(product);
        entry.opened = std::make_unique<Opened>(*entry.database);
        entry.rows = 0;
    }
    if (entry.rows < rows) {
        InsertUsers(entry.opened->proxy.get(), entry.rows, rows - entry.rows);
        entry.rows = rows;
    }
    return *entry.opened;
}

void SelectAll(benchmark::State& state, Product product) {
    if (Skip(state, product))
        return;
    const int rows = static_cast<int>(state.range(0));
    Opened& opened = Filled(product, rows);
    for (auto _ : state) {
        VSQLRowSet users(opened.proxy.get(), u"UserInfo");
        users.Select();
        if (users.GetRowCount() != rows)
            state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void SelectByKey(benchmark::State& state, Product product) {
    if (Skip(state, product))
        return;
    Opened& opened = Filled(product, LARGE);
    const VSQLQuery byKey =
        WhereEqual(u"Id", VSQLSequence::VSQLSequenceFromValue(static_cast<uint32_t>(LARGE / 2)));
    for (auto _ : state) {
        VSQLRowSet users(opened.proxy.get(), u"UserInfo");
        users.Select(&byKey);
        if (users.GetRowCount() != 1)
            state.SkipWithError("row missing");
    }
}

// Argument 0: a condition every row meets; 1: one that only the last row meets.
void Exists(benchmark::State& state, Product product) {
    if (Skip(state, product))
        return;
    Opened& opened = Filled(product, LARGE);
    const VSQLTable& table = *opened.proxy->GetTable(u"UserInfo");
    const VSQLQuery condition =
        state.range(0) == 0
            ? WhereEqual(u"LanguageId", VSQLReference::VSQLReferenceFromValue(1))
            : WhereEqual(u"Id", VSQLSequence::VSQLSequenceFromValue(static_cast<uint32_t>(LARGE)));
    for (auto _ : state) {
        if (!opened.proxy->Exists(table, condition))
            state.SkipWithError("no row");
    }
}

void FirstPage(benchmark::State& state, Product product) {
    if (Skip(state, product))
        return;
    Opened& opened = Filled(product, LARGE);
    for (auto _ : state) {
        VSQLRowSet users(opened.proxy.get(), u"UserInfo");
        users.Select(nullptr, nullptr, 0, 10);
        if (users.GetRowCount() != 10 || users.GetSelectState().GetMoreRows() != 1)
            state.SkipWithError("page wrong");
    }
}

} // namespace

BENCHMARK_CAPTURE(SelectAll, SQLite, SQLITE)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(SelectByKey, SQLite, SQLITE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Exists, SQLite, SQLITE)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FirstPage, SQLite, SQLITE)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SelectAll, PostgreSQL, POSTGRESQL)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(SelectByKey, PostgreSQL, POSTGRESQL)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Exists, PostgreSQL, POSTGRESQL)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FirstPage, PostgreSQL, POSTGRESQL)->Unit(benchmark::kMicrosecond);
