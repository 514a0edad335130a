// Rows of the user table written and read through a database proxy beside the same work done
// directly through the ODBC API: 100,000 inserts in one transaction, and a select of all of
// them, on a SQLite file and (when ZQ_PG_PORT names a running server) on PostgreSQL. The
// proxy builds each statement from the row's datums and copies every fetched row into the row
// set; the direct insert loop writes the same statement texts inside the clock and runs them,
// the direct select reads each column into a local buffer. Compare with the data-source
// benchmark's direct loops for the cost of the layers below.
#include "BenchDatabase.h"
#include "BenchUsers.h"
#include "DirectOdbc.h"
#include "DirectSelect.h"
#include "data/Row.h"
#include "data/VSQLDialect.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"
#include "data/VSQLTransaction.h"
#include "data/catalogue/TableCatalogue.h"
#include "data/database/VSQLDatabase.h"
#include "data/database/VSQLDatabaseProxy.h"
#include "data/sources/ODBCApi.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using Vantrel::String;
using namespace ODBC;

namespace {

constexpr int ROWS = 100000;

void InsertThroughProxy(Opened& opened) {
    InsertUsers(opened.proxy.get(), 0, ROWS);
}

// The INSERT text the proxy writes for the row, made as the proxy makes it: the row's datums
// written as literals of the product.
std::u16string InsertText(const VSQLTable& table, const VSQLDialect& dialect, const Row& user) {
    String values;
    for (int f = 1; f < user.GetFieldCount(); ++f) {
        if (f > 1)
            values += u',';
        values += dialect.LiteralText(user.GetFieldAt(f));
    }
    String text;
    text.Printf(u"INSERT INTO UserInfo (%s) VALUES (%s)", table.GetInsertColumnList(), values);
    return std::u16string(text.GetText(), text.GetLength());
}

void Clear(Database& database) {
    DirectOdbc(database.connection).Exec(u"DELETE FROM UserInfo");
}

void ProxyInsert(benchmark::State& state, Product product) {
    if (Skip(state, product))
        return;
    Database database(product);
    Opened opened(database);
    for (auto _ : state) {
        InsertThroughProxy(opened);
        state.PauseTiming();
        Clear(database);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ROWS);
}

// The plain loop fills the same row and writes each statement text inside the clock, as the
// proxy does, and runs it directly.
void DirectInsert(benchmark::State& state, Product product) {
    if (Skip(state, product))
        return;
    Database database(product);
    Opened opened(database);
    VSQLRowSet users(opened.proxy.get(), u"UserInfo");
    Row& user = *users.AddRow();
    const VSQLTable& table = *users.GetTable();
    const VSQLDialect& dialect = opened.proxy->GetDialect();
    DirectOdbc direct(database.connection);
    direct.ManualCommit();
    for (auto _ : state) {
        for (int i = 0; i < ROWS; ++i) {
            FillUser(user, i);
            direct.Exec(InsertText(table, dialect, user));
        }
        direct.Commit();
        state.PauseTiming();
        Clear(database);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ROWS);
}

void ProxySelect(benchmark::State& state, Product product) {
    if (Skip(state, product))
        return;
    Database database(product);
    Opened opened(database);
    InsertThroughProxy(opened);
    // One select before the clock: the first one grows the process's heap and touches every
    // new page of it (tens of megabytes for the rows), which a running server has long done.
    // The plain loop is warmed the same way, so neither pays for the order they run in.
    {
        VSQLRowSet users(opened.proxy.get(), u"UserInfo");
        users.Select();
    }
    const long faults = ODBC::PageFaults();
    for (auto _ : state) {
        VSQLRowSet users(opened.proxy.get(), u"UserInfo");
        users.Select();
        if (users.GetRowCount() != ROWS)
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(users.GetRowCount());
    }
    ODBC::CountPageFaults(state, faults);
    state.SetItemsProcessed(state.iterations() * ROWS);
}

// Every column read with the C type the proxy uses, into buffers of the proxy's sizes.
void DirectSelect(benchmark::State& state, Product product) {
    if (Skip(state, product))
        return;
    Database database(product);
    std::u16string select;
    std::vector<int16_t> types;
    {
        Opened opened(database);
        InsertThroughProxy(opened);
        const TableColumns columns(*opened.object.GetTable(u"UserInfo"));
        select = u"SELECT " + columns.selectList + u" FROM UserInfo WHERE 1=1 ORDER BY Id";
        types = columns.types;
    }
    TimeDirectSelect(state, database.connection, select, types, ROWS);
}

// Each benchmark is repeated, on a database of its own each time, and reported by its mean,
// median and least time: on a shared machine one run of a few iterations varies by a quarter
// between runs, the proxy and the plain loop alike. Compare medians (or least times); with
// --benchmark_enable_random_interleaving=true the repetitions of all four run in mixed order,
// so that a slow spell of the machine does not fall on one side alone.
double Least(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

void Repeated(benchmark::internal::Benchmark* benchmark, int iterations, int repetitions) {
    benchmark->Unit(benchmark::kMillisecond)
        ->Iterations(iterations)
        ->Repetitions(repetitions)
        ->ComputeStatistics("least", Least)
        ->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK_CAPTURE(ProxyInsert, SQLite, SQLITE)->Apply([](auto* b) { Repeated(b, 2, 3); });
BENCHMARK_CAPTURE(DirectInsert, SQLite, SQLITE)->Apply([](auto* b) { Repeated(b, 2, 3); });
BENCHMARK_CAPTURE(ProxySelect, SQLite, SQLITE)->Apply([](auto* b) { Repeated(b, 3, 5); });
BENCHMARK_CAPTURE(DirectSelect, SQLite, SQLITE)->Apply([](auto* b) { Repeated(b, 3, 5); });
BENCHMARK_CAPTURE(ProxyInsert, PostgreSQL, POSTGRESQL)->Apply([](auto* b) { Repeated(b, 1, 3); });
BENCHMARK_CAPTURE(DirectInsert, PostgreSQL, POSTGRESQL)->Apply([](auto* b) { Repeated(b, 1, 3); });
BENCHMARK_CAPTURE(ProxySelect, PostgreSQL, POSTGRESQL)->Apply([](auto* b) { Repeated(b, 3, 5); });
BENCHMARK_CAPTURE(DirectSelect, PostgreSQL, POSTGRESQL)->Apply([](auto* b) { Repeated(b, 3, 5); });
