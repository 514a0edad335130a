// The XML API's TimeSheetQuery of one month, detailed, over 400 users' weekly timesheets of
// two years: 40,000 timesheets of five task rows with five entries each, 1,000,000 entries in
// all, bulk-loaded as rows, on SQLite and on PostgreSQL. The query of March 2025 finds 2,000
// timesheets, 10,000 rows and 50,000 entries; it runs through the command handler of a
// logged-in session, as a request does. Reported: the time per query, and the counters
// timesheets and cells of one answer.
#include "BenchDatabase.h"
#include "BenchProject.h"
#include "api/VApiHandler.h"
#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "data/VXmlCallbackDocument.h"
#include "data/catalogue/InitialRows.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kUsers = 400;
constexpr int kWeeks = 100;
constexpr int kRows = 5;
constexpr int kDays = 5;

// The rows, written by set-based statements over a table of the numbers 0 to 999.
void Fill(BenchDb::Product product, const std::u16string& connection, uint32_t firstTask) {
    const bool sqlite = product == BenchDb::SQLITE;
    // The week's Monday from 1 January 2024 (a Monday) and a day some days after a date.
    auto week = [&](const std::u16string& w) {
        return sqlite ? u"date('2024-01-01', '+' || (7 * " + w + u") || ' days')"
                      : u"(DATE '2024-01-01' + 7 * " + w + u")";
    };
    auto after = [&](const std::u16string& date, const std::u16string& days) {
        return sqlite ? u"date(" + date + u", '+' || " + days + u" || ' days')"
                      : u"(" + date + u" + " + days + u")";
    };
    BenchDb::DirectOdbc admin(connection);
    admin.Exec(u"CREATE TABLE BenchNumbers (i INTEGER NOT NULL)");
    admin.Exec(sqlite ? u"INSERT INTO BenchNumbers (i) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                        u"SELECT i + 1 FROM n WHERE i < 999) SELECT i FROM n"
                      : u"INSERT INTO BenchNumbers (i) SELECT generate_series(0, 999)");
    admin.Exec(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, "
               u"DueDate, Paid) SELECT u.i * " +
               BenchDb::Wide(std::to_string(kWeeks)) + u" + w.i + 1, 1000 + u.i, " + week(u"w.i") +
               u", " + after(week(u"w.i"), u"6") + u", 0, " + after(week(u"w.i"), u"7") +
               u", 0 FROM BenchNumbers u, BenchNumbers w WHERE u.i < " +
               BenchDb::Wide(std::to_string(kUsers)) + u" AND w.i < " +
               BenchDb::Wide(std::to_string(kWeeks)));
    admin.Exec(u"INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId, RowPosition) "
               u"SELECT p.Id * " +
               BenchDb::Wide(std::to_string(kRows)) + u" + r.i, " +
               BenchDb::Wide(std::to_string(firstTask)) +
               u" + r.i, 1, p.Id, r.i FROM ReportPeriod p, BenchNumbers r WHERE r.i < " +
               BenchDb::Wide(std::to_string(kRows)));
    admin.Exec(u"INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration, TimeIn, "
               u"RowPosition) SELECT t.Id, " +
               after(u"p.StartDate", u"d.i") +
               u", 1.5, '09:00:00', d.i FROM TaskTimesheet t JOIN ReportPeriod p ON p.Id = "
               u"t.ReportPeriodId, BenchNumbers d WHERE d.i < " +
               BenchDb::Wide(std::to_string(kDays)));
    if (!sqlite)
        admin.Exec(u"ANALYZE");
}

int CountOf(const std::string& text, const std::string& element) {
    int count = 0;
    for (size_t at = text.find(element); at != std::string::npos;
         at = text.find(element, at + element.size()))
        ++count;
    return count;
}

void MonthQuery(benchmark::State& state, BenchDb::Product product) {
    if (BenchDb::Skip(state, product))
        return;
    Database database(product);
    const auto dialect =
        product == BenchDb::SQLITE ? SchemaDialect::SQLite : SchemaDialect::PostgreSQL;
    BenchDb::RunScript(database.connection, GetCreateViewsScript(dialect));
    BenchDb::RunScript(database.connection, GetInitialRowsScript(dialect));
    VSystemContext context(u"company", nullptr, 1, true);
    context.ConnectWithString(u"", database.connection.c_str(), 1);
    context.SetTableCatalogue(GetTableCatalogue());
    ISQLDatabase* db = context.GetProxy(0);
    const std::vector<uint32_t> tasks = BenchDb::MakeProjectTasks(db, kRows);
    Fill(product, database.connection, tasks[1]);

    VUserContext session(nullptr, u"0123456789ABCDEF0123456789ABCDEF", nullptr);
    session.BindDatabase(&context, 0);
    session.SetLoggedIn(1);
    session.SetUserId(1);
    VApiRequestContext request;
    request.session = &session;
    request.systemContext = &context;
    request.database = db;
    const std::u16string body =
        u"<?xml version=\"1.0\"?><?zqapi version=\"6.7.4\"?><Request actionOnError=\"stop\">"
        u"<TimeSheetQuery><SearchParam><StartDate operator=\"greaterorequal\">March 1, 2025"
        u"</StartDate><StartDate operator=\"lessthan\">April 1, 2025</StartDate></SearchParam>"
        u"</TimeSheetQuery></Request>";
    std::string answer;
    for (auto _ : state) {
        VXmlCallbackDocument document(body.c_str());
        VXmlCallbackDocument response;
        VApiHandler handler(request, &response);
        handler.Run(document);
        state.PauseTiming();
        answer = Vantrel::WideToUtf8(response.GetXmlText()).GetText();
        state.ResumeTiming();
    }
    state.counters["timesheets"] = CountOf(answer, "<Timesheet>");
    state.counters["cells"] = CountOf(answer, "<TimesheetTaskCell>");
    if (answer.find("TimeSheetQueryRs statusCode=\"0\"") == std::string::npos)
        state.SkipWithError(answer.substr(0, 400).c_str());
}

} // namespace

BENCHMARK_CAPTURE(MonthQuery, SQLite, BenchDb::SQLITE)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(MonthQuery, PostgreSQL, BenchDb::POSTGRESQL)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
