// Saving a timesheet: a week of 30 task rows by 7 days (210 entries), submitted once so that
// every change is audited, is loaded by a new sheet object, one cell is changed and the sheet
// is saved, on SQLite and on PostgreSQL. Reported: the time per load-change-save, and the
// data-layer statements per save (counter statements_per_save; each select, insert, update
// and delete counts one). Goal: no statement per unchanged cell, so the count stays far
// below the 210 entries.
#include "BenchDatabase.h"
#include "BenchProject.h"
#include "CountingDatabase.h"
#include "app/VSystemContext.h"
#include "business/approval/VBLApproverType.h"
#include "business/timesheet/VBLTimesheet.h"
#include "business/timesheet/VBLTimesheetApprovers.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLRowSet.h"
#include "data/catalogue/InitialRows.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using BenchDb::CountingDatabase;

constexpr int kRows = 30;
constexpr int kDays = 7;

VSQLDatum Id(uint32_t id) {
    return VSQLReference::VSQLReferenceFromValue(id);
}

// A user, a week's period, a project with 30 tasks, and a stored sheet of 30 rows by 7 days
// that went through approval once.
uint32_t Fill(ISQLDatabase* db) {
    VSQLRowSet users(db, u"UserInfo");
    Row& user = *users.AddRow();
    VBLUser(db).FillRowDefaults(user);
    user.GetField(u"LastName").SetValue(u"Owner");
    users.Insert(1);
    const VSQLDatum userId = user.GetField(u"Id");

    VSQLRowSet periods(db, u"ReportPeriod");
    Row& period = *periods.AddRow();
    VBLUser(db).FillRowDefaults(period);
    period.GetField(u"UserId").Assign(userId);
    period.GetField(u"StartDate").SetValue(sql_date(2026, 3, 16));
    period.GetField(u"EndDate").SetValue(sql_date(2026, 3, 22));
    period.GetField(u"DueDate").SetValue(sql_date(2026, 3, 23));
    period.GetField(u"ApprovalStatus").SetValue(0u);
    periods.Insert(1);
    const VSQLDatum periodId = period.GetField(u"Id");

    const std::vector<uint32_t> tasks = BenchDb::MakeProjectTasks(db, kRows);

    const VBLUser owner(db, userId);
    const VSQLDatum now = VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2026, 3, 20, 17, 0, 0));
    VBLTimesheet sheet(VBLUserTimesheetPeriod(db, periodId), VBLModifyingUser(owner),
                       VBLTimesheet::OWNER);
    sheet.Load();
    for (int r = 1; r <= kRows; ++r) {
        VBLTimesheetRow* row = sheet.GetTimesheetTaskRowSequence().AddRow(
            VBLTimesheetTaskRowDefinition(VBLTask(db, Id(tasks[r])), VBLClient(db), VBLRole(db), 1,
                                          VBLTimesheetClientFilter(db)));
        for (int d = 0; d < kDays; ++d) {
            auto* cell = static_cast<VBLTimesheetTaskCell*>(sheet.GetTimesheetCell(
                row,
                sheet.GetTimesheetColumn(VSQLDate::VSQLDateFromValue(sql_date(2026, 3, 16 + d)))));
            cell->SetDuration(VBLDuration(1.0));
            cell->SetTimeRange(
                VBLTimeRange(VSQLTime::VSQLTimeFromValue(sql_time(9, 0, 0)), VBLDuration(1.0)));
        }
    }
    sheet.Save(now);

    VBLApproverType system(db, VSQLReference(SQL_NULLABLE));
    system.SetName(u"System");
    system.SetApproverRole(VBLApproverType::SYSTEM);
    system.SaveApproverType();
    VBLTimesheetApprovalPath path(db, VSQLReference(SQL_NULLABLE));
    path.SetName(u"System");
    auto type = path.CreateNodeApproverType(system.GetId());
    VBLApprovalPathNodeSet nodes;
    nodes.Add(VBLKeyedEntry(VSQLInt::VSQLIntFromValue(1), type.get()));
    VBLApprovalPathLinkSet links;
    path.SetApprovalPathNodeSet(nodes, links);
    path.Save();
    sheet.Submit(now, u"", path);
    return periodId.Value();
}

void LoadChangeSave(benchmark::State& state, BenchDb::Product product) {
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
    CountingDatabase db(context.GetProxy(0));
    const uint32_t period = Fill(&db);
    const VBLUser admin(&db);

    double hours = 1.0;
    long long statements = 0;
    sql_datetime moment(2026, 3, 21, 9, 0, 0);
    for (auto _ : state) {
        hours = hours == 1.0 ? 2.0 : 1.0;
        moment.AddSeconds(60);
        VBLTimesheet sheet(VBLUserTimesheetPeriod(&db, Id(period)), VBLModifyingUser(admin),
                           VBLTimesheet::ADMINISTRATOR);
        VBLTimesheetRow* row = sheet.GetTimesheetTaskRowSequence().GetObject(kRows / 2);
        sheet
            .GetTimesheetCell(
                row, sheet.GetTimesheetColumn(VSQLDate::VSQLDateFromValue(sql_date(2026, 3, 18))))
            ->SetDuration(VBLDuration(hours));
        const long long before = db.statements;
        sheet.Save(VSQLDateTime::VSQLDateTimeFromValue(moment));
        statements += db.statements - before;
    }
    state.counters["statements_per_save"] =
        benchmark::Counter(static_cast<double>(statements) / state.iterations());
}

} // namespace

BENCHMARK_CAPTURE(LoadChangeSave, SQLite, BenchDb::SQLITE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadChangeSave, PostgreSQL, BenchDb::POSTGRESQL)->Unit(benchmark::kMillisecond);
