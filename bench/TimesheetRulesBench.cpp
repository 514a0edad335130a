// The business rules of one timesheet save against the save's own writes, on SQLite and on
// PostgreSQL. The owner's timesheet covers the 31 days of March 2026 (Sunday the 1st to Tuesday
// the 31st), so its covering weeks run to Saturday 4 April and take their last days from the
// owner's April timesheet. Five task rows hold 2 hours on each weekday (10-hour days). One
// validation rule (work days of at least 8 hours) and one overtime rule (more than 8 hours a
// day or 40 a week at 1.5) are assigned to the owner.
//
//   SaveWrites:    a loaded sheet changes one cell and saves (the save's own writes).
//   BusinessRules: on a loaded sheet, the rule data is built and the validation rules run,
//                  then fresh rule data and the overtime rules, which replace the owner's
//                  payroll rate adjustments of the covering weeks.
// Goal: BusinessRules costs less than SaveWrites.
#include "BenchDatabase.h"
#include "BenchProject.h"
#include "app/VSystemContext.h"
#include "business/language/VLanguage.h"
#include "business/people/VBLUserPreferences.h"
#include "business/rules/ApplyBusinessRule.h"
#include "business/rules/OvertimeRuleTemplateParameters.h"
#include "business/rules/TimesheetRuleData.h"
#include "business/rules/TimesheetRuleStore.h"
#include "business/rules/VBLOvertimeRule.h"
#include "business/timesheet/VBLTimesheet.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLRowSet.h"
#include "data/catalogue/InitialRows.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kRows = 5;

VSQLDate Day(int month, int day) {
    return VSQLDate::VSQLDateFromValue(sql_date(2026, month, day));
}

// A stored period of the user; returns its Id.
VSQLDatum AddPeriod(ISQLDatabase* db, const VSQLDatum& userId, const sql_date& start,
                    const sql_date& end) {
    VSQLRowSet periods(db, u"ReportPeriod");
    Row& period = *periods.AddRow();
    VBLUser(db).FillRowDefaults(period);
    period.GetField(u"UserId").Assign(userId);
    period.GetField(u"StartDate").SetValue(start);
    period.GetField(u"EndDate").SetValue(end);
    period.GetField(u"DueDate").SetValue(end);
    period.GetField(u"ApprovalStatus").SetValue(0u);
    periods.Insert(1);
    return period.GetField(u"Id");
}

// Assigns the rule to the user from the start of the year, open-ended.
void Assign(ISQLDatabase* db, const char16_t* table, const char16_t* column,
            const VSQLDatum& userId, const VSQLDatum& ruleId) {
    VSQLRowSet rows(db, table);
    Row& row = *rows.AddRow();
    row.GetField(u"UserId").Assign(userId);
    row.GetField(column).Assign(ruleId);
    row.GetField(u"EffectiveDate").SetValue(sql_date(2026, 1, 1));
    row.GetField(u"EndDate").SetValue(sql_date::MaximumDate());
    rows.Insert(0);
}

struct Company {
    VSQLDatum userId;
    VSQLDatum marchId;
};

// The owner, the March and April periods with their sheets, and the two rules.
Company Fill(ISQLDatabase* db) {
    VSQLRowSet users(db, u"UserInfo");
    Row& user = *users.AddRow();
    VBLUser(db).FillRowDefaults(user);
    user.GetField(u"LastName").SetValue(u"Owner");
    users.Insert(1);
    const VSQLDatum userId = user.GetField(u"Id");
    // Saturdays and Sundays are the owner's weekly days off.
    VBLUserPreferences preferences(db, userId);
    preferences.SetPreference(u"Timesheet.DayOfWeekHoliday0", u"1");
    preferences.SetPreference(u"Timesheet.DayOfWeekHoliday6", u"1");
    // Monthly periods from the first, so that the covering weeks find the April sheet.
    VSQLRowSet types(db, u"EmployeeType");
    types.AddRow()->GetField(u"Name").SetValue(u"Staff");
    types.Insert(1);
    VSQLRowSet configs(db, u"TimesheetUserConfig");
    Row& config = *configs.AddRow();
    VBLUser(db).FillRowDefaults(config);
    config.GetField(u"UserId").Assign(userId);
    config.GetField(u"EmployeeTypeId").Assign(types.GetRow(0).GetField(u"Id"));
    config.GetField(u"RPTypeLevel").SetValue(3u);
    configs.Insert();
    VSQLRowSet definitions(db, u"SystemRPType");
    Row& definition = *definitions.AddRow();
    VBLUser(db).FillRowDefaults(definition);
    definition.GetField(u"EffectiveDate").SetValue(sql_date(2026, 1, 1));
    definition.GetField(u"ReportPeriodTypeId").SetValue(4u);
    definition.GetField(u"ReportPeriodOffset").SetValue(1u);
    definition.GetField(u"PeriodCorrectionType").SetValue(0u);
    definitions.Insert();
    const VSQLDatum marchId = AddPeriod(db, userId, sql_date(2026, 3, 1), sql_date(2026, 3, 31));
    const VSQLDatum aprilId = AddPeriod(db, userId, sql_date(2026, 4, 1), sql_date(2026, 4, 30));

    const std::vector<uint32_t> tasks = BenchDb::MakeProjectTasks(db, kRows);

    const VBLUser owner(db, userId);
    const VSQLDatum now = VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2026, 4, 1, 17, 0, 0));
    for (const VSQLDatum& periodId : {marchId, aprilId}) {
        VBLTimesheet sheet(VBLUserTimesheetPeriod(db, periodId), VBLModifyingUser(owner),
                           VBLTimesheet::OWNER);
        sheet.Load();
        const VBLDateRange range = VBLUserTimesheetPeriod(db, periodId).GetDateRange();
        for (int r = 1; r <= kRows; ++r) {
            VBLTimesheetRow* row =
                sheet.GetTimesheetTaskRowSequence().AddRow(VBLTimesheetTaskRowDefinition(
                    VBLTask(db, VSQLReference::VSQLReferenceFromValue(tasks[r])), VBLClient(db),
                    VBLRole(db), 1, VBLTimesheetClientFilter(db)));
            for (sql_date date = range.GetStartDate().ValueDate();
                 date.Compare(range.GetEndDate().ValueDate()) <= 0; date.NextDay()) {
                if (date.DayOfWeek() == 0 || date.DayOfWeek() == 6)
                    continue;
                sheet
                    .GetTimesheetCell(row,
                                      sheet.GetTimesheetColumn(VSQLDate::VSQLDateFromValue(date)))
                    ->SetDuration(VBLDuration(2.0));
            }
        }
        sheet.Save(now);
    }

    VBLTimesheetRule validation(db);
    validation.SetName(u"Full days");
    validation.SetEnabled(true);
    auto condition = validation.CreateCondition(0);
    condition->SetValue(u"dayTypes", u"WorkDays");
    condition->SetValue(u"operator", u">=");
    validation.AddCondition(condition);
    validation.Save();
    Assign(db, u"UserValidationRule", u"ValidationRuleId", userId, validation.GetId());

    VBLOvertimeRule overtime(db);
    overtime.SetName(u"Daily and weekly");
    overtime.SetEnabled(true);
    overtime.SetTemplateType(5);
    overtime.Save();
    Vantrel::BiConditionalAndOvertimeRuleTemplateParameters parameters;
    parameters.SetDailyOvertimeGreaterStart(8);
    parameters.SetWeeklyOvertimeGreaterStart(40);
    parameters.SetOvertimeGreaterRate(1.5);
    overtime.GetParametersFactory().SaveOvertimeRuleTemplateParameters(overtime.GetId(), 5,
                                                                       &parameters);
    Assign(db, u"UserOvertimeRule", u"OvertimeRuleId", userId, overtime.GetId());
    return {userId, marchId};
}

// A company database with the owner's data, on the context's proxy.
struct Bench {
    explicit Bench(BenchDb::Product product)
        : database(product), context(u"company", nullptr, 1, true) {
        const auto dialect =
            product == BenchDb::SQLITE ? SchemaDialect::SQLite : SchemaDialect::PostgreSQL;
        BenchDb::RunScript(database.connection, GetCreateViewsScript(dialect));
        BenchDb::RunScript(database.connection, GetInitialRowsScript(dialect));
        context.ConnectWithString(u"", database.connection.c_str(), 1);
        context.SetTableCatalogue(GetTableCatalogue());
        db = context.GetProxy(0);
        VLanguageRegistry::LoadLanguages(*db);
        company = Fill(db);
    }
    std::unique_ptr<VBLTimesheet> LoadedSheet() {
        auto sheet = std::make_unique<VBLTimesheet>(VBLUserTimesheetPeriod(db, company.marchId),
                                                    VBLModifyingUser(VBLUser(db)),
                                                    VBLTimesheet::ADMINISTRATOR);
        sheet->Load();
        return sheet;
    }

    Database database;
    VSystemContext context;
    ISQLDatabase* db = nullptr;
    Company company;
};

void SaveWrites(benchmark::State& state, BenchDb::Product product) {
    if (BenchDb::Skip(state, product))
        return;
    Bench bench(product);
    double hours = 2.0;
    sql_datetime moment(2026, 4, 2, 9, 0, 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = bench.LoadedSheet();
        hours = hours == 2.0 ? 3.0 : 2.0;
        moment.AddSeconds(60);
        state.ResumeTiming();
        VBLTimesheetRow* row = sheet->GetTimesheetTaskRowSequence().GetObject(kRows / 2);
        sheet->GetTimesheetCell(row, sheet->GetTimesheetColumn(Day(3, 18)))
            ->SetDuration(VBLDuration(hours));
        sheet->Save(VSQLDateTime::VSQLDateTimeFromValue(moment));
    }
}

void BusinessRules(benchmark::State& state, BenchDb::Product product) {
    if (BenchDb::Skip(state, product))
        return;
    Bench bench(product);
    VBLUserPreferences preferences(bench.db, bench.company.userId);
    long long neighbours = 0;
    long long messages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = bench.LoadedSheet();
        VBLUser owner(bench.db, bench.company.userId);
        state.ResumeTiming();
        {
            TimesheetRuleData data(bench.db, *sheet, preferences);
            messages += ApplyBusinessRule::ApplyValidationRules(bench.db, owner, data)
                            ->GetSubMessages()
                            .GetCount();
        }
        TimesheetRuleData data(bench.db, *sheet, preferences);
        ApplyBusinessRule::ApplyOvertimeRules(owner, bench.db, data);
        neighbours += static_cast<long long>(
            static_cast<TimesheetWeekRange&>(data.GetWeeks()).GetNeighbours().size());
    }
    if (messages != 0)
        state.SkipWithError("the validation rule failed");
    state.counters["neighbours"] =
        benchmark::Counter(static_cast<double>(neighbours) / state.iterations());
    VSQLRowSet adjustments(bench.db, u"PayrollRateAdjustment");
    state.counters["adjustments"] = benchmark::Counter(adjustments.Count());
}

} // namespace

BENCHMARK_CAPTURE(SaveWrites, SQLite, BenchDb::SQLITE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BusinessRules, SQLite, BenchDb::SQLITE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SaveWrites, PostgreSQL, BenchDb::POSTGRESQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BusinessRules, PostgreSQL, BenchDb::POSTGRESQL)->Unit(benchmark::kMillisecond);
