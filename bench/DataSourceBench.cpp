// Statements through the ODBC data source beside the same statements issued directly through
// the ODBC API: 100,000 single-row SELECTs, and 100,000 INSERTs in one transaction, on a
// SQLite file and (when ZQ_PG_PORT names a running server) on PostgreSQL. The data source
// should stay within 1.3 times the direct loop.
#include "DirectOdbc.h"
#include "data/VSQLDatum.h"
#include "data/sources/ODBCApi.h"
#include "data/sources/VODBCDataSource.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using Vantrel::String;
using namespace ODBC;

namespace {

constexpr int STATEMENTS = 100000;
// Fewer than the statements, so the selects go round the table 100 times.
constexpr int ROWS = 1000;

// One throw-away database with a table of ROWS rows.
class Database {
public:
    explicit Database(Product product) : m_empty(product, "zq_bench_") {
        connection = m_empty.connection;
        DirectOdbc admin(connection);
        admin.Exec(u"CREATE TABLE B (ID INTEGER PRIMARY KEY, N INTEGER)");
        admin.Exec(u"CREATE TABLE I (ID INTEGER, N INTEGER)");
        // Commits by hand from here on, so that the rows share one transaction instead of paying
        // for a commit each.
        admin.ManualCommit();
        for (int i = 0; i < ROWS; ++i)
            admin.Exec(u"INSERT INTO B VALUES (" + Wide(std::to_string(i)) + u", " +
                       Wide(std::to_string(i * 2)) + u")");
        // Makes the rows visible to the connections that the benchmarks open later.
        admin.Commit();
    }
    std::u16string connection;

private:
    // Held for as long as the benchmark runs; the constructor only copies its connection string.
    EmptyBenchDatabase m_empty;
};

// The statement texts, made before the clock runs.
std::vector<std::u16string> Selects() {
    std::vector<std::u16string> texts;
    // Statement 1234 asks for ID 234, whose N is 468.
    for (int i = 0; i < STATEMENTS; ++i)
        texts.push_back(u"SELECT N FROM B WHERE ID = " + Wide(std::to_string(i % ROWS)));
    return texts;
}

std::vector<std::u16string> Inserts() {
    std::vector<std::u16string> texts;
    for (int i = 0; i < STATEMENTS; ++i)
        texts.push_back(u"INSERT INTO I (ID, N) VALUES (" + Wide(std::to_string(i)) + u", " +
                        Wide(std::to_string(i)) + u")");
    return texts;
}

void SelectThroughDataSource(benchmark::State& state, Product product) {
    // Comes before the database is made, so a skipped product costs no setup.
    if (Skip(state, product))
        return;
    Database database(product);
    std::vector<std::u16string> texts = Selects();
    // Converted ahead of the loop, so that building the strings is not timed.
    std::vector<String> strings;
    for (auto& t : texts)
        strings.emplace_back(t.c_str());
    // Declared after the database, so it is destroyed before it.
    VODBCDataSource source;
    source.Connect(database.connection.c_str(), 1);
    for (auto _ : state) {
        VDataSource::StmtPtr s = source.CreateStatement();
        long long sum = 0;
        for (const String& text : strings) {
            s->Execute(text);
            s->Fetch();
            int32_t n = 0;
            int64_t length = 0;
            s->GetData(1, TYPE_INT, &n, sizeof(n), &length);
            // Ends this result before the same statement executes the next text.
            s->CloseResults();
            // Adding up the values makes use of each fetched result; a full pass gives 99,900,000.
            sum += n;
        }
        s->CommitAndRelease();
        benchmark::DoNotOptimize(sum);
    }
}

void SelectDirect(benchmark::State& state, Product product) {
    if (Skip(state, product))
        return;
    Database database(product);
    std::vector<std::u16string> texts = Selects();
    DirectOdbc direct(database.connection);
    // One commit ends each pass, to match the commit in the data source's loop.
    direct.ManualCommit();
    EntryPoints& api = direct.Api();
    for (auto _ : state) {
        long long sum = 0;
        for (const std::u16string& text : texts) {
            api.SQLExecDirectW(direct.stmt, text.c_str(), SQL_NTS);
            api.SQLFetch(direct.stmt);
            int32_t n = 0;
            SQLLEN length = 0;
            api.SQLGetData(direct.stmt, 1, SQL_C_SLONG, &n, sizeof(n), &length);
            // SQL_CLOSE discards the open cursor but keeps the handle, which the next text reuses.
            api.SQLFreeStmt(direct.stmt, SQL_CLOSE);
            sum += n;
        }
        direct.Commit();
        benchmark::DoNotOptimize(sum);
    }
}

void InsertThroughDataSource(benchmark::State& state, Product product) {
    if (Skip(state, product))
        return;
    Database database(product);
    std::vector<std::u16string> texts = Inserts();
    std::vector<String> strings;
    for (auto& t : texts)
        strings.emplace_back(t.c_str());
    VODBCDataSource source;
    source.Connect(database.connection.c_str(), 1);
    for (auto _ : state) {
        // Made anew in each pass, because the pass ends by releasing it.
        VDataSource::StmtPtr s = source.CreateStatement();
        for (const String& text : strings)
            s->Execute(text);
        s->CommitAndRelease();
        // Emptying the table is kept off the clock. It follows the commit because a second
        // connection does the deleting, and SQLite allows one writer at a time. Without it, the
        // second pass would start with 100,000 rows already in the table.
        state.PauseTiming();
        DirectOdbc(database.connection).Exec(u"DELETE FROM I");
        state.ResumeTiming();
    }
}

void InsertDirect(benchmark::State& state, Product product) {
    if (Skip(state, product))
        return;
    Database database(product);
    std::vector<std::u16string> texts = Inserts();
    DirectOdbc direct(database.connection);
    direct.ManualCommit();
    EntryPoints& api = direct.Api();
    for (auto _ : state) {
        for (const std::u16string& text : texts)
            api.SQLExecDirectW(direct.stmt, text.c_str(), SQL_NTS);
        direct.Commit();
        state.PauseTiming();
        direct.Exec(u"DELETE FROM I");
        // This connection commits by hand, so without this the delete would become part of the
        // next timed transaction.
        direct.Commit();
        state.ResumeTiming();
    }
}

} // namespace

// The number of passes is fixed because each is already 100,000 statements long.
BENCHMARK_CAPTURE(SelectThroughDataSource, SQLite, SQLITE)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(SelectDirect, SQLite, SQLITE)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(InsertThroughDataSource, SQLite, SQLITE)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(InsertDirect, SQLite, SQLITE)->Unit(benchmark::kMillisecond)->Iterations(3);
// PostgreSQL gets a single pass for each case, against three on SQLite.
BENCHMARK_CAPTURE(SelectThroughDataSource, PostgreSQL, POSTGRESQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(SelectDirect, PostgreSQL, POSTGRESQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(InsertThroughDataSource, PostgreSQL, POSTGRESQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(InsertDirect, PostgreSQL, POSTGRESQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
