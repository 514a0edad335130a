// The system report "hours by user" for one month (June 2025) over a company of 400 users and
// about 1,000,000 timesheet entries (each user has a monthly period for every month of 2025, ten
// task rows per period, one entry per row on each of the first 21 days), run by the
// administrator (every row) as HTML, as CSV and as PDF, on SQLite and on PostgreSQL. The report
// reads the month's 84,000 entries through its cursor, 500 rows at a time, and writes one line
// per user and project with the users' totals (the PDF: some hundred pages). Reported: the time
// of a run and the bytes written. Goal: under 100 ms a run as HTML or CSV.
#include "BenchDatabase.h"
#include "base/VStringPairSet.h"
#include "data/VFormatProvider.h"
#include "data/VSQLRowSet.h"
#include "data/catalogue/InitialRows.h"
#include "reporting/VReportConnectionGuard.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportSettings.h"
#include "reporting/run/VReportRun.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {

constexpr int kUsers = 400;
constexpr int kFirstUser = 1000;
constexpr int kTasks = 10;
constexpr int kDays = 21;

// The administrator's session: preferences in memory, texts by their keys.
class BenchSession : public IReportSession {
public:
    uint32_t GetUserId() override { return 2; }
    bool HasPermission(const Vantrel::String&) override { return true; }
    Vantrel::String GetPreference(const Vantrel::String& name) override {
        const auto found = m_preferences.find(name.ToUpper().GetText());
        return found == m_preferences.end() ? Vantrel::String() : found->second;
    }
    void SetPreference(const Vantrel::String& name, const Vantrel::String& value) override {
        m_preferences[name.ToUpper().GetText()] = value;
    }
    void CommitPreferences(ISQLDatabase&) override {}
    const VFormatProvider& GetFormatProvider() override { return m_formats; }
    Vantrel::String GetLanguageText(const Vantrel::String& key) override { return key; }
    Vantrel::String GetSystemPreference(ISQLDatabase& database,
                                        const Vantrel::String& name) override {
        VSQLRowSet rows(&database, u"SystemPreferences");
        rows.Select(WhereEqual(Vantrel::String(u"Name"), VSQLChar::VSQLCharFromValue(name)));
        if (rows.GetRowCount() == 0 || rows.GetRow(0).GetField(u"PreferenceValue").IsNull())
            return Vantrel::String();
        return rows.GetRow(0).GetField(u"PreferenceValue").ValueString();
    }
    void SetSystemPreference(ISQLDatabase&, const Vantrel::String&,
                             const Vantrel::String&) override {}
    Vantrel::String DescribeFailure(const Vantrel::Exception&) override {
        return Vantrel::String(u"failed");
    }

private:
    std::map<std::u16string, Vantrel::String> m_preferences;
    VFormatProvider m_formats;
};

std::string Company(BenchDb::Product product) {
    std::string script;
    script += "INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, "
              "EndDate, ExternalId, Disabled, LanguageId) VALUES ";
    for (int i = 0; i < kUsers; ++i) {
        const std::string n = std::to_string(kFirstUser + i);
        script += (i ? ", (" : "(") + n + ", 'First" + n + "', 'Last" + n + "', 'u" + n +
                  "@example.test', '', '1899-12-31', '2100-01-01', '', 0, 1)";
    }
    script += ";\nINSERT INTO Task (Id, RootId, Name, TimeEntryAllowed, ActualHours, "
              "ActualHours_RU, EntryStartDate, EntryEndDate, ExpenseEntryStartDate, "
              "ExpenseEntryEndDate, ClosedCount, AssignmentFlag, Billable, LevelCount, "
              "ApprovalRequired, HierarchyTaskName) VALUES ";
    for (int t = 1; t <= kTasks; ++t)
        script += (t > 1 ? ", (" : "(") + std::to_string(t) + ", " + std::to_string(t) +
                  ", 'Project " + std::to_string(t) +
                  "', 1, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31', '2100-01-01', 0, 0, "
                  "1, 1, 0, '')";
    script += ";\nINSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, DueDate, "
              "ApprovalStatus, Paid) VALUES ";
    for (int i = 0; i < kUsers; ++i)
        for (int m = 1; m <= 12; ++m) {
            char start[16];
            std::snprintf(start, sizeof start, "2025-%02d-01", m);
            script += (i || m > 1 ? ", (" : "(") + std::to_string(i * 12 + m) + ", " +
                      std::to_string(kFirstUser + i) + ", '" + start + "', '" + start + "', '" +
                      start + "', 2, 0)";
        }
    script += ";\nINSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId) "
              "SELECT rp.Id * 100 + t.Id, t.Id, t.Id % 2, rp.Id FROM ReportPeriod rp, Task t;\n";
    const std::string day = product == BenchDb::SQLITE ? "date(rp.StartDate, '+' || d.n || ' days')"
                                                       : "rp.StartDate + d.n";
    script += "INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration) "
              "WITH RECURSIVE d(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM d WHERE n < " +
              std::to_string(kDays - 1) + ") SELECT tt.Id, " + day +
              ", 1 + tt.TaskId % 4 FROM TaskTimesheet tt JOIN ReportPeriod rp ON rp.Id = "
              "tt.ReportPeriodId, d;\n";
    if (product == BenchDb::POSTGRESQL)
        script += "ANALYZE;\n";
    return script;
}

void HoursByUser(benchmark::State& state, BenchDb::Product product, const char16_t* format) {
    if (BenchDb::Skip(state, product))
        return;
    BenchDb::Database database(product);
    const auto dialect =
        product == BenchDb::SQLITE ? SchemaDialect::SQLite : SchemaDialect::PostgreSQL;
    BenchDb::RunScript(database.connection, GetCreateViewsScript(dialect));
    BenchDb::RunScript(database.connection, GetInitialRowsScript(dialect));
    BenchDb::RunScript(database.connection, Company(product));
    Opened opened(database);
    ISQLDatabase& db = *opened.proxy;

    BenchSession session;
    VStringPairSet variables;
    long long bytes = 0;
    VReportContext context(db, session, variables, {},
                           [&bytes](std::string_view written) { bytes += written.size(); });
    variables.Set(Vantrel::String(u"reportcodename"), Vantrel::String(u"R_1102"));
    variables.Set(Vantrel::String(u"reporttype"), Vantrel::String(u"GR2"));
    variables.Set(Vantrel::String(u"outputformat"), Vantrel::String(format));
    StartReportSettings(context, Vantrel::String(u"R_1102"));
    session.SetPreference(Vantrel::String(u"R_1102.Filter.optDateRange.startdate"),
                          Vantrel::String(u"DMY:01/06/2025"));
    session.SetPreference(Vantrel::String(u"R_1102.Filter.optDateRange.enddate"),
                          Vantrel::String(u"DMY:30/06/2025"));
    VReportSlots slots(1);
    for (auto _ : state) {
        bytes = 0;
        GenerateReportDirect(context, slots);
    }
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes));
}

} // namespace

BENCHMARK_CAPTURE(HoursByUser, SQLite_html, BenchDb::SQLITE, u"html")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(HoursByUser, SQLite_csv, BenchDb::SQLITE, u"csv")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(HoursByUser, PostgreSQL_html, BenchDb::POSTGRESQL, u"html")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(HoursByUser, PostgreSQL_csv, BenchDb::POSTGRESQL, u"csv")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(HoursByUser, SQLite_pdf, BenchDb::SQLITE, u"pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK_CAPTURE(HoursByUser, PostgreSQL_pdf, BenchDb::POSTGRESQL, u"pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
