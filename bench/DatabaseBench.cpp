// Rows of the user table written and read through a database proxy beside the same work done
// directly through the ODBC API: 100,000 inserts in one transaction, and a select of all of
// them, on a SQLite file and (when ZQ_PG_PORT names a running server) on PostgreSQL. The
// proxy builds each statement from the row's datums and copies every fetched row into the row
// set; the direct insert loop writes the same statement texts inside the clock and runs them,
// the direct select reads each column into a local buffer. Each pair is measured twice: as
// separate benchmarks, and in turn within one benchmark, which gives the steadier ratio.
// Compare with the data-source benchmark's direct loops for the cost of the layers below.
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
#include <time.h>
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
// proxy does, and runs it directly, in one transaction.
class PlainInsert {
public:
    PlainInsert(const Database& database, Opened& opened)
        : m_users(opened.proxy.get(), u"UserInfo"), m_user(*m_users.AddRow()),
          m_table(*m_users.GetTable()), m_dialect(opened.proxy->GetDialect()),
          m_direct(database.connection) {
        m_direct.ManualCommit();
    }
    void Run() {
        for (int i = 0; i < ROWS; ++i) {
            FillUser(m_user, i);
            m_direct.Exec(InsertText(m_table, m_dialect, m_user));
        }
        m_direct.Commit();
    }

private:
    VSQLRowSet m_users;
    Row& m_user;
    const VSQLTable& m_table;
    const VSQLDialect& m_dialect;
    DirectOdbc m_direct;
};

void DirectInsert(benchmark::State& state, Product product) {
    if (Skip(state, product))
        return;
    Database database(product);
    Opened opened(database);
    PlainInsert plain(database, opened);
    for (auto _ : state) {
        plain.Run();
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

// The plain loop's select of every user, the statement the proxy's select writes.
std::u16string PlainSelectText(const TableColumns& columns) {
    return u"SELECT " + columns.selectList + u" FROM UserInfo WHERE 1=1 ORDER BY Id";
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
        select = PlainSelectText(columns);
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

// The proxy and the plain loop taken in turn, one pair per iteration, on one database and one
// heap: both sides of a pair run under the same spell of the machine and the same state of the
// allocator, so the ratio within a pair is steadier than the ratio of two benchmarks run
// minutes apart (on PostgreSQL the plain select alone takes anything from 260 to 450 ms of
// processor time from one run to the next). Each side is timed on the thread's processor clock.
// The counters give each side's median and least time in milliseconds, and the median of the
// ratios of the pairs.
double ThreadMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs `proxySide` and `plainSide` (each returning false when its work came out wrong) in turn
// once per iteration; `between` runs untimed after each side.
template <typename Proxy, typename Plain, typename Between>
void InTurn(benchmark::State& state, Proxy proxySide, Plain plainSide, Between between) {
    std::vector<double> proxy, plain;
    const auto timed = [&](auto& side, std::vector<double>& times) {
        const double start = ThreadMilliseconds();
        if (!side())
            state.SkipWithError("rows missing");
        times.push_back(ThreadMilliseconds() - start);
        between();
    };
    for (auto _ : state) {
        timed(proxySide, proxy);
        timed(plainSide, plain);
    }
    if (proxy.empty())
        return;
    std::vector<double> ratios;
    for (size_t i = 0; i < proxy.size(); ++i)
        ratios.push_back(proxy[i] / plain[i]);
    state.counters["proxy_median_ms"] = Median(proxy);
    state.counters["plain_median_ms"] = Median(plain);
    state.counters["proxy_least_ms"] = Least(proxy);
    state.counters["plain_least_ms"] = Least(plain);
    state.counters["ratio"] = Median(ratios);
    state.SetItemsProcessed(state.iterations() * 2 * ROWS);
}

void InsertInTurn(benchmark::State& state, Product product) {
    if (Skip(state, product))
        return;
    Database database(product);
    Opened opened(database);
    PlainInsert plain(database, opened);
    InTurn(
        state,
        [&] {
            InsertThroughProxy(opened);
            return true;
        },
        [&] {
            plain.Run();
            return true;
        },
        [&] { Clear(database); });
}

void SelectInTurn(benchmark::State& state, Product product) {
    if (Skip(state, product))
        return;
    Database database(product);
    Opened opened(database);
    InsertThroughProxy(opened);
    const TableColumns columns(*opened.object.GetTable(u"UserInfo"));
    const std::u16string select = PlainSelectText(columns);
    DirectOdbc direct(database.connection);
    direct.ManualCommit();
    const auto proxySelect = [&] {
        VSQLRowSet users(opened.proxy.get(), u"UserInfo");
        users.Select();
        return users.GetRowCount() == ROWS;
    };
    const auto plainSelect = [&] { return FetchAll(direct, select, columns.types) == ROWS; };
    // Warmed as the separate benchmarks are.
    proxySelect();
    plainSelect();
    InTurn(state, proxySelect, plainSelect, [] {});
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
BENCHMARK_CAPTURE(InsertInTurn, SQLite, SQLITE)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(SelectInTurn, SQLite, SQLITE)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK_CAPTURE(InsertInTurn, PostgreSQL, POSTGRESQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(SelectInTurn, PostgreSQL, POSTGRESQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
