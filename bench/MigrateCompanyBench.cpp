// Moving a company from SQLite to PostgreSQL with the migration library: rows copied a second,
// against the product's own copy of the same data (pg_dump of the moved company piped into psql
// and a new database) measured in the same run. The company has 400 users and ZQ_BENCH_ENTRIES
// timesheet entries (default 300000) beside a new company's initial rows; the destination is an
// empty database on the PostgreSQL server that ZQ_PG_PORT names. Goal: slowdown (the move's
// time over the dump's) at most 3. Run by hand: build/bench/MigrateCompanyBench
#include "data/catalogue/InitialRows.h"
#include "data/catalogue/TableCatalogue.h"
#include "data/sources/DbTestDatabases.h"
#include "migrator/engine/MigratorExports.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <string>

using Vantrel::WideToUtf8;

namespace {

long long Entries() {
    const char* given = std::getenv("ZQ_BENCH_ENTRIES");
    return given && *given ? std::atoll(given) : 300000;
}

void MigrateCompanyToPostgreSQL(benchmark::State& state) {
    if (!PostgresAvailable()) {
        state.SkipWithError("no PostgreSQL server (ZQ_PG_PORT)");
        return;
    }
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const long long entries = Entries();
    TestDatabase source(Product::SQLite, {GetCreateTablesScript(SchemaDialect::SQLite),
                                          GetCreateViewsScript(SchemaDialect::SQLite),
                                          GetInitialRowsScript(SchemaDialect::SQLite)});
    AdminConnection& direct = source.Kept();
    direct.Exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                u"INSERT INTO UserInfo (FirstName, LastName, Email, ExternalEmail, StartDate, "
                u"EndDate, ExternalId, Disabled, LanguageId) SELECT 'First' || i, 'Last' || i, "
                u"'user' || i || '@example.com', '', '2020-01-01', '2100-01-01', 'x' || i, 0, 1 "
                u"FROM n");
    direct.Exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                TestDatabase::Wide(std::to_string(entries)) +
                u") INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration, Comments, "
                u"RowPosition, IsReportable) SELECT i % 20000 + 1, date('2020-01-01', '+' || (i % "
                u"2000) || ' days'), 7.5, 'Entry ' || i, i % 10, 1 FROM n");
    long long rows = 0;
    for (const std::string& table : direct.Rows(u"SELECT name FROM sqlite_master WHERE type = "
                                                u"'table' AND name <> 'sqlite_sequence'"))
        rows += direct.Exec(u"SELECT COUNT(*) FROM " + TestDatabase::Wide(table));

    for (auto _ : state) {
        TestDatabase destination(Product::PostgreSQL);
        const auto start = std::chrono::steady_clock::now();
        SetupRawOdbcSrc(source.ConnectionString().GetText(), nullptr);
        SetupRawOdbcDst(destination.ConnectionString().GetText());
        const bool moved = Migrate(26);
        CleanUp();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!moved)
            state.SkipWithError("the migration failed");

        // The same rows through the product's own tools, schema and indexes included.
        TestDatabase copy(Product::PostgreSQL);
        const std::string connection = " -h '" + EnvOr("ZQ_PG_HOST", "127.0.0.1") + "' -p '" +
                                       EnvOr("ZQ_PG_PORT", "5432") + "' -U '" +
                                       EnvOr("ZQ_PG_USER", "postgres") + "' ";
        auto name = [](const TestDatabase& database) {
            const std::string text = WideToUtf8(database.ConnectionString()).GetText();
            const size_t at = text.find("Database=") + 9;
            return text.substr(at, text.find(';', at) - at);
        };
        const std::string command = "pg_dump --no-owner" + connection + "'" + name(destination) +
                                    "' | psql -q -o /dev/null" + connection + "'" + name(copy) +
                                    "'";
        const auto dumped = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("pg_dump | psql failed");
        const double dump =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - dumped).count();

        state.SetIterationTime(seconds);
        state.counters["rows"] = static_cast<double>(rows);
        state.counters["rows_per_second"] = static_cast<double>(rows) / seconds;
        state.counters["dump_rows_per_second"] = static_cast<double>(rows) / dump;
        state.counters["slowdown"] = seconds / dump;
    }
}

BENCHMARK(MigrateCompanyToPostgreSQL)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
