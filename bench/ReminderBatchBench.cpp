// The hourly reminder batch over a company of 1,000 and of 5,000 employees, on SQLite and on
// PostgreSQL: every employee has a period due within the offset, an overdue period and a
// submitted one whose approval request is overdue, under one of 50 approvers who also
// supervise them. One run composes every reminder (the messages are dropped, not sent) and
// stamps what it reported; the stamps are cleared between runs outside the timing. Reported:
// the time of a run, the messages composed, and the data-layer statements per employee
// (counter statements_per_user; each select, insert, update and delete counts one). Goal:
// statements per employee stay the same from 1,000 to 5,000 employees, so a run grows
// linearly.
#include "BenchDatabase.h"
#include "CountingDatabase.h"
#include "app/VSystemContext.h"
#include "business/base/VBLClock.h"
#include "data/catalogue/InitialRows.h"
#include "notify/ApproverReminders.h"
#include "notify/TaskAssignmentNotices.h"
#include "notify/TimesheetReminders.h"
#include "notify/VEmailService.h"
#include "notify/VNotificationService.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kApprovers = 50;
constexpr int kFirstEmployee = 1000;
constexpr int kRowsPerInsert = 500;

class DroppingService : public VEmailService {
public:
    void Send(const VMimeMessagePtr&) override { ++messages; }
    long long messages = 0;
};

// One INSERT per block of rows, each row made by the function from its index.
template <class Make>
std::string Inserts(const std::string& head, int count, Make make) {
    std::string script;
    for (int start = 0; start < count; start += kRowsPerInsert) {
        script += head + " VALUES ";
        for (int i = start; i < std::min(count, start + kRowsPerInsert); ++i)
            script += (i == start ? "" : ", ") + make(i);
        script += ";\n";
    }
    return script;
}

std::string User(int id) {
    const std::string n = std::to_string(id);
    return "(" + n + ", 'First" + n + "', 'Last" + n + "', 'u" + n +
           "@example.test', '', '1899-12-31', '2100-01-01', '', 0, 1)";
}

// Employees, approvers who supervise them, and per employee a period due on 12 March 2026, an
// overdue one and a submitted one whose request to the approver was due on 9 March.
std::string Company(int employees) {
    std::string script =
        "DELETE FROM SystemInformation;\n"
        "INSERT INTO SystemInformation (RootUserId, SystemMinDate, SystemMaxDate, "
        "BaseCurrencyId, BaseCurrencySymbol, DftTSApprPathId, DftExpApprPathId, "
        "DftTimeOffReqApprPathId, DefaultLanguageId, DefaultThemeId, BuildNumber, "
        "NonBillableTaskRateId) VALUES (1, '1899-12-31 00:00:00', '2100-01-01 00:00:00', 1, "
        "'$', 1, 2, 3, 1, 7, '1', 1);\n"
        "INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ('POP3.EmailAddress', "
        "'orvane@example.test');\n"
        "INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ('OrvaneURL', "
        "'https://orvane.example.test/zq.exe');\n"
        "UPDATE EmailNotifyTmplt SET TimeOfDay = '09:00:00', NotificationOffset = 2 "
        "WHERE Id IN (1, 2, 4, 5, 7);\n";
    const std::string users = "INSERT INTO UserInfo (Id, FirstName, LastName, Email, "
                              "ExternalEmail, StartDate, EndDate, ExternalId, Disabled, "
                              "LanguageId)";
    script += Inserts(users, kApprovers, [](int i) { return User(100 + i); });
    script += Inserts(users, employees, [](int i) { return User(kFirstEmployee + i); });
    script += Inserts("INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate)",
                      employees, [](int i) {
                          return "(" + std::to_string(kFirstEmployee + i) + ", " +
                                 std::to_string(100 + i % kApprovers) +
                                 ", '1899-12-31', '2100-01-01')";
                      });
    const std::string periods = "INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, "
                                "ApprovalStatus, DueDate, Paid)";
    const struct {
        int offset;
        const char* dates;
        int status;
    } kinds[] = {{0, "'2026-03-06', '2026-03-12', 0, '2026-03-12'", 0},
                 {1, "'2026-02-20', '2026-02-26', 0, '2026-02-26'", 0},
                 {2, "'2026-02-27', '2026-03-05', 1, '2026-03-05'", 1}};
    for (const auto& kind : kinds)
        script += Inserts(periods, employees, [&](int i) {
            return "(" + std::to_string(3 * i + kind.offset + 1) + ", " +
                   std::to_string(kFirstEmployee + i) + ", " + kind.dates + ", 0)";
        });
    script += Inserts("INSERT INTO TSApprovalRequest (Id, ReportPeriodId, EffectiveDate, "
                      "ApproverId, NodeId, ApproverTypeId, DueDate)",
                      employees, [](int i) {
                          return "(" + std::to_string(i + 1) + ", " + std::to_string(3 * i + 3) +
                                 ", '2026-03-06 00:00:00', " +
                                 std::to_string(100 + i % kApprovers) + ", 1, 1, '2026-03-09')";
                      });
    return script;
}

const char* const kClearStamps =
    "UPDATE ReportPeriod SET ReminderSent = NULL, OverdueSent = NULL, OverDueBatchSent = NULL;\n"
    "UPDATE TSApprovalRequest SET OverdueSent = NULL, WaitingBatchSent = NULL;\n";

void ReminderBatch(benchmark::State& state, BenchDb::Product product) {
    if (BenchDb::Skip(state, product))
        return;
    const int employees = static_cast<int>(state.range(0));
    BenchDb::Database database(product);
    const auto dialect =
        product == BenchDb::SQLITE ? SchemaDialect::SQLite : SchemaDialect::PostgreSQL;
    BenchDb::RunScript(database.connection, GetCreateViewsScript(dialect));
    BenchDb::RunScript(database.connection, GetInitialRowsScript(dialect));
    BenchDb::RunScript(database.connection, Company(employees));
    VSystemContext context(u"company", nullptr, 1, true);
    context.ConnectWithString(u"", database.connection.c_str(), 1);
    context.SetTableCatalogue(GetTableCatalogue());
    BenchDb::CountingDatabase db(context.GetProxy(0));
    TimesheetReminders::Register();
    ApproverReminders::Register();
    TaskAssignmentNotices::Register();
    VBLFixedClock clock(sql_datetime(2026, 3, 11, 9, 0, 5));
    VBLClockOverride installed(clock);
    VNotificationService notifications(u"", u"");
    DroppingService mail;

    long long statements = 0;
    for (auto _ : state) {
        state.PauseTiming();
        BenchDb::RunScript(database.connection, kClearStamps);
        state.ResumeTiming();
        const long long before = db.statements;
        notifications.Run(&mail, db, 9);
        statements += db.statements - before;
    }
    state.counters["messages_per_run"] =
        benchmark::Counter(static_cast<double>(mail.messages) / state.iterations());
    state.counters["statements_per_user"] =
        benchmark::Counter(static_cast<double>(statements) / state.iterations() / employees);
}

} // namespace

BENCHMARK_CAPTURE(ReminderBatch, SQLite, BenchDb::SQLITE)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK_CAPTURE(ReminderBatch, PostgreSQL, BenchDb::POSTGRESQL)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
