// Timesheet period generation at midnight on SQLite: 10,000 enabled users with weekly periods
// and none stored; the new-period notices make and store the period covering today of each of
// them (reading each user's stored periods and definitions first). The goal: under twice the
// time of one plain INSERT per period through the data layer (PlainInserts).
#include "BenchDatabase.h"
#include "app/IApplicationServer.h"
#include "app/VMidnightWork.h"
#include "app/VServerSystemContext.h"
#include "base/VLogger.h"
#include "business/base/VBLClock.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"
#include "data/catalogue/InitialRows.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// ZQ_BENCH_USERS may set another number of users for a quick look.
const int kUsers = [] {
    const char* users = std::getenv("ZQ_BENCH_USERS");
    return users && std::atoi(users) > 0 ? std::atoi(users) : 10000;
}();

class QuietServer : public IApplicationServer {
public:
    int GetThreadSlotCount() override { return 2; }
    int IsClustered() override { return 0; }
    unsigned int GetClusterTimeout() override { return 600; }
    int IsDatabaseDebug() override { return 0; }
    int IsProfiling() override { return 0; }
    Vantrel::String GetProgramDirectory() override { return u"./"; }
    Vantrel::String GetFileTemplatesFolder() override { return u"./"; }
    Vantrel::String GetCustomTemplatesFolder() override { return Vantrel::String(); }
    Vantrel::String GetHtmlFolder() override { return u"./"; }
    Vantrel::String NextStyleFileName() override { return u"./style.css"; }
    VLogger* GetMainLogger() override { return nullptr; }
    void QueueNotification(ISQLDatabase&, int, const VSQLDatum&, const VStringPairSet&,
                           const VStringPairSet&) override {
        ++notices;
    }
    int notices = 0;
};

class NoLog : public VLogger {
public:
    void VPrintfW(const char16_t*, std::span<const Vantrel::FormatArg>) override {}
};

// The views, the initial rows, the system's weekly periods and the users.
void Fill(const Database& database) {
    ODBC::DirectOdbc admin(database.connection);
    BenchDb::RunScript(database.connection, GetCreateViewsScript(SchemaDialect::SQLite));
    BenchDb::RunScript(database.connection, GetInitialRowsScript(SchemaDialect::SQLite));
    admin.Exec(u"INSERT INTO SystemInformation (RootUserId, SystemMinDate, SystemMaxDate, "
               u"BaseCurrencyId, BaseCurrencySymbol, DftTSApprPathId, DftExpApprPathId, "
               u"DftTimeOffReqApprPathId, DefaultLanguageId, DefaultThemeId, BuildNumber, "
               u"NonBillableTaskRateId) VALUES (1, '1899-12-31 00:00:00', '2100-01-01 00:00:00', "
               u"1, '$', 1, 1, 1, 1, 7, '1', 1)");
    admin.Exec(u"INSERT INTO SystemRPType (EffectiveDate, ReportPeriodTypeId, ReportPeriodOffset, "
               u"PeriodCorrectionType) VALUES ('2026-03-01', 1, 0, 0)");
    admin.Exec(u"BEGIN");
    for (int id = 1; id <= kUsers; ++id) {
        const std::string n = std::to_string(id);
        admin.Exec(ODBC::Wide(
            "INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, "
            "EndDate, ExternalId, Disabled, LanguageId) VALUES (" +
            n + ", 'First', 'User" + n + "', '', '', '2026-01-01', '2100-01-01', '', 0, 1)"));
        admin.Exec(ODBC::Wide("INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, "
                              "RPTypeLevel, TsApprPathId, ExpApprPathId, TimeOffReqApprPathId) "
                              "VALUES (" +
                              n + ", 1, 3, 1, 1, 1)"));
    }
    admin.Exec(u"COMMIT");
}

// The notices of one midnight: every user's period of today made and stored.
void MidnightPeriods(benchmark::State& state) {
    Database database(ODBC::SQLITE);
    Fill(database);
    QuietServer server;
    NoLog log;
    VServerSystemContext context(u"bench", &server);
    context.ConnectWithString(u"", database.connection.c_str(), 2);
    context.SetTableCatalogue(GetTableCatalogue());
    if (context.Load(0, &log) != 1) {
        state.SkipWithError("the company database did not load");
        return;
    }
    VBLFixedClock clock(sql_datetime(2026, 3, 11, 1, 0, 0));
    VBLClockOverride installed(clock);
    ISQLDatabase& proxy = *context.GetProxy(1);
    VMidnightWork work(server, &log, nullptr, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        proxy.DeleteAll(u"ReportPeriod");
        server.notices = 0;
        state.ResumeTiming();
        const int made = work.SendNewPeriodNotices(proxy);
        if (made != kUsers)
            state.SkipWithError("not every user got a period");
    }
    state.counters["periods"] = kUsers;
}
BENCHMARK(MidnightPeriods)->Unit(benchmark::kMillisecond)->Iterations(1);

// The yardstick: one plain INSERT of a ReportPeriod row per user through the data layer.
void PlainInserts(benchmark::State& state) {
    Database database(ODBC::SQLITE);
    Opened opened(database);
    ISQLDatabase& proxy = *opened.proxy;
    for (auto _ : state) {
        state.PauseTiming();
        proxy.DeleteAll(u"ReportPeriod");
        state.ResumeTiming();
        for (int user = 1; user <= kUsers; ++user) {
            VSQLRowSet rows(&proxy, u"ReportPeriod");
            Row& row = *rows.AddRow();
            row.GetField(u"UserId").SetValue(static_cast<uint32_t>(user));
            row.GetField(u"StartDate").SetValue(sql_date(2026, 3, 8));
            row.GetField(u"EndDate").SetValue(sql_date(2026, 3, 14));
            row.GetField(u"DueDate").SetValue(sql_date(2026, 3, 14));
            row.GetField(u"ApprovalStatus").SetValue(0u);
            row.GetField(u"Paid").SetBit(0);
            row.GetField(u"ESignature").SetValue(u"");
            rows.Insert(1);
        }
    }
    state.counters["periods"] = kUsers;
}
BENCHMARK(PlainInserts)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
