// A full refresh of the dashboard tables: every refresh group once, over a window of 24 months,
// on a company of 400 employees in 10 departments with two years of weekly sheets (one in ten
// waiting for approval, the rest approved), 40 clients and 5 weekdays a row. The rows per sheet
// set the size: 1, 2 and 5 rows give about 208,000, 416,000 and 1,040,000 entries. LargeCompany
// refreshes the shared large company (BenchLargeCompany.h, 1,040,000 entries) the same way.
// Reported: the time of a refresh and the time per million entries (counter
// seconds_per_million), the fitted complexity, the longest step of a group (one transaction:
// a month, quarter or year of a table, or a table rebuilt whole) and the longest the monitor's
// thread is held (longest_hold_seconds: its pass runs steps until it has used its budget, then
// gives the thread back). Goals: the time per million entries stays the same as the entries
// grow, and no hold is much longer than the budget. Run with ZQ_PG_PORT set for the PostgreSQL
// cases.
#include "BenchDatabase.h"
#include "BenchLargeCompany.h"
#include "business/base/VBLClock.h"
#include "data/VSQLRowSet.h"
#include "data/catalogue/InitialRows.h"
#include "reporting/dashboard/KestrixContext.h"
#include "reporting/dashboard/KestrixRefresh.h"
#include "reporting/dashboard/VDashboardAnalytics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int kUsers = 400;
constexpr int kDepartments = 10;
constexpr int kClients = 40;
constexpr int kWeeks = 104;
constexpr int kFirstUser = 1001;
// One object of each refresh group.
constexpr int kGroups[] = {1, 2, 3, 6, 7, 8, 12, 14, 16, 18};

// The clock stands on a Wednesday; the sheets are the 104 weeks before the current one.
const sql_datetime kNow(2026, 3, 18, 9, 0, 0);

// The numbers 0 to count - 1 as rows of a column i, on both products.
std::string Numbers(int count) {
    return "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(count - 1) + ") ";
}

struct Dialect {
    bool sqlite;
    std::string Date(const std::string& iso) const {
        return sqlite ? "'" + iso + "'" : "DATE '" + iso + "'";
    }
    std::string PlusDays(const std::string& date, const std::string& days) const {
        return sqlite ? "date(" + date + ", '+' || (" + days + ") || ' days')"
                      : "(" + date + " + (" + days + "))";
    }
    std::string PlusMonths(const std::string& date, const std::string& months) const {
        return sqlite ? "date(" + date + ", '+' || (" + months + ") || ' months')"
                      : "CAST(" + date + " + (" + months + ") * INTERVAL '1 month' AS DATE)";
    }
};

std::string Company(const Dialect& d, int rowsPerSheet) {
    const std::string always = d.Date("1899-12-31"), never = d.Date("2100-01-01");
    // Monday of the first week: 104 weeks before the Monday of the clock's week (16 March).
    const std::string firstMonday = d.Date("2024-03-18");
    std::string s;
    s += Numbers(kDepartments) +
         "INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, Billable, "
         "Disabled, DisabledSetting) SELECT 10 + i, 1, 1, 1, 'Department ' || i, 0, 0, 0 "
         "FROM n;\n";
    s += Numbers(kClients) +
         "INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, Billable, "
         "Disabled, DisabledSetting) SELECT 100 + i, 2, 2, 0, 'Client ' || i, 1, 0, 0 FROM n;\n";
    s += Numbers(kUsers) +
         "INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, "
         "EndDate, ExternalId, Disabled, LanguageId) SELECT " +
         std::to_string(kFirstUser) + " + i, 'First' || i, 'Last' || i, '', '', " + always + ", " +
         never + ", '', 0, 1 FROM n;\n";
    s += Numbers(kUsers) + "INSERT INTO UserUnit (UserId, UnitId) SELECT " +
         std::to_string(kFirstUser) + " + i, 10 + i % " + std::to_string(kDepartments) +
         " FROM n;\n";
    // 160 planned hours a month for every month of the two years and the current one.
    s += Numbers(kUsers * 25) +
         "INSERT INTO UserMonthlyUtilization (UserId, UtilizationDate, MonthlyHours) SELECT " +
         std::to_string(kFirstUser) + " + i / 25, " + d.PlusMonths(d.Date("2024-03-01"), "i % 25") +
         ", 160 FROM n;\n";
    s += "INSERT INTO TaskRate (Id, Description) VALUES (20, 'Rate');\n"
         "INSERT INTO TaskRateEntry (TaskRateId, EffectiveDate, EndDate, CurrencyId, "
         "HourlyRate) VALUES (20, " +
         always + ", " + never + ", 1, 100);\n";
    const std::string start = d.PlusDays(firstMonday, "7 * (i % " + std::to_string(kWeeks) + ")");
    s += Numbers(kUsers * kWeeks) +
         "INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, DueDate, ApprovalStatus, "
         "Paid) SELECT i + 1, " +
         std::to_string(kFirstUser) + " + i / " + std::to_string(kWeeks) + ", " + start + ", " +
         d.PlusDays(start, "6") + ", " + d.PlusDays(start, "6") +
         ", CASE WHEN i % 10 = 0 THEN 1 ELSE 2 END, 0 FROM n;\n";
    s += Numbers(rowsPerSheet) +
         "INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId, TaskRateId, "
         "ClientId) SELECT p.Id * 10 + n.i, 1, CASE WHEN n.i % 3 = 2 THEN 0 ELSE 1 END, p.Id, "
         "20, 100 + (p.UserId + n.i) % " +
         std::to_string(kClients) + " FROM ReportPeriod p CROSS JOIN n;\n";
    s += Numbers(5) +
         "INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration) SELECT t.Id, " +
         d.PlusDays("p.StartDate", "n.i") +
         ", 1.5 FROM TaskTimesheet t JOIN ReportPeriod p ON p.Id = t.ReportPeriodId "
         "CROSS JOIN n;\n";
    s += "INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
         "('NumberOfMonthsToRefreshForDO', '24');\n";
    // PostgreSQL's autovacuum analyzes a company's tables soon after they grow; SQLite keeps no
    // statistics unless told.
    if (!d.sqlite)
        s += "ANALYZE;\n";
    return s;
}

// A context that gives the thread back after every step, so that each step is timed alone.
class SteppingContext : public KestrixContext {
public:
    using KestrixContext::KestrixContext;
    bool ShouldYield() override { return true; }
};

// The longest hold of the monitor's thread over steps of these times, run in order by passes
// that each give the thread back after the step that used up the budget.
double LongestHold(const std::vector<double>& steps, double budget) {
    double hold = 0;
    double longest = 0;
    for (double step : steps) {
        hold += step;
        longest = std::max(longest, hold);
        if (hold >= budget)
            hold = 0;
    }
    return longest;
}

// Refreshes every group of the company on the database in steps, with the clock at now, and
// reports the times.
void RefreshAll(benchmark::State& state, ISQLDatabase& database, const sql_datetime& now,
                long long entries) {
    VBLFixedClock clock(now);
    VBLClockOverride installed(clock);
    SteppingContext context(database, VSQLDatum());
    double seconds = 0;
    std::vector<double> steps;
    for (auto _ : state) {
        for (int object : kGroups) {
            const VSQLDatum key = VSQLReference::VSQLReferenceFromValue(uint32_t(object));
            KestrixGroupRefresh refresh;
            double group = 0;
            do {
                const auto start = std::chrono::steady_clock::now();
                KestrixRefreshObjectPart(context, key, refresh);
                const double step =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                steps.push_back(step);
                group += step;
            } while (refresh.IsUnderWay());
            seconds += group;
            state.counters["group_" + std::to_string(object)] = group;
        }
    }
    VSQLRowSet written(&database, u"DO_Utilization");
    if (written.Count() == 0)
        state.SkipWithError("the refresh wrote no utilization");
    state.SetComplexityN(entries);
    state.counters["entries"] = double(entries);
    state.counters["steps"] = double(steps.size());
    state.counters["longest_step_seconds"] = *std::max_element(steps.begin(), steps.end());
    const double budget = std::chrono::duration<double>(VDashboardAnalytics::kPassBudget).count();
    state.counters["longest_hold_seconds"] = LongestHold(steps, budget);
    state.counters["seconds_per_million"] =
        seconds / double(state.iterations()) / (double(entries) / 1e6);
}

void FullRefresh(benchmark::State& state, BenchDb::Product product) {
    if (BenchDb::Skip(state, product))
        return;
    const int rowsPerSheet = static_cast<int>(state.range(0));
    BenchDb::Database database(product);
    const bool sqlite = product == BenchDb::SQLITE;
    const auto dialect = sqlite ? SchemaDialect::SQLite : SchemaDialect::PostgreSQL;
    BenchDb::RunScript(database.connection, GetCreateViewsScript(dialect));
    BenchDb::RunScript(database.connection, GetInitialRowsScript(dialect));
    BenchDb::RunScript(database.connection, Company(Dialect{sqlite}, rowsPerSheet));
    Opened opened(database);
    VSQLRowSet made(opened.proxy.get(), u"TimesheetEntry");
    const long long entries = made.Count();
    if (entries != 5LL * kUsers * kWeeks * rowsPerSheet) {
        state.SkipWithError("the company was not made whole");
        return;
    }
    RefreshAll(state, *opened.proxy, kNow, entries);
}

// The large company, the day after its last sheet, over 24 months (all its weeks).
void LargeCompany(benchmark::State& state, BenchDb::Product product) {
    if (BenchDb::Skip(state, product))
        return;
    BenchDb::LargeCompany company(product);
    {
        BenchDb::DirectOdbc admin(company.connection);
        admin.Exec(u"DELETE FROM SystemPreferences WHERE Name = 'NumberOfMonthsToRefreshForDO'");
        admin.Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
                   u"('NumberOfMonthsToRefreshForDO', '24')");
    }
    Opened opened(company.connection);
    RefreshAll(state, *opened.proxy, sql_datetime(2026, 11, 30, 9, 0, 0), BenchDb::Large::kEntries);
}

// Each size once: a refresh takes seconds.
void Sizes(benchmark::internal::Benchmark* bench) {
    bench->Arg(1)
        ->Arg(2)
        ->Arg(5)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime()
        ->Complexity(benchmark::oN);
}

} // namespace

BENCHMARK_CAPTURE(FullRefresh, SQLite, BenchDb::SQLITE)->Apply(Sizes);
BENCHMARK_CAPTURE(FullRefresh, PostgreSQL, BenchDb::POSTGRESQL)->Apply(Sizes);
BENCHMARK_CAPTURE(LargeCompany, SQLite, BenchDb::SQLITE)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LargeCompany, PostgreSQL, BenchDb::POSTGRESQL)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
