// The overtime of one saved timesheet: a month's period (1 to 31 March 2026) with five task
// rows worked every weekday, covered by the weeks from Sunday 1 March to Saturday 4 April.
//
// - Template/<type>: one template over fake rule input of those 35 days (the computation
//   alone).
// - RulesOfASave/<product>: what the save of the timesheet adds for one overtime rule (type 3,
//   both groups on): the rule input is built (the April timesheet is loaded for the covering
//   weeks' last days), the rule and its settings are read and the template runs.
// - SaveOfTheMonth/<product>: the save itself, one cell changed, for comparison. Goal: the
//   rules cost less than the save.
#include "BenchDatabase.h"
#include "BenchProject.h"
#include "app/VSystemContext.h"
#include "business/people/VBLUserPreferences.h"
#include "business/rules/OvertimeRuleTemplate.h"
#include "business/rules/TimesheetRuleData.h"
#include "business/rules/VBLOvertimeRule.h"
#include "business/timesheet/VBLTimesheet.h"
#include "data/VSQLRowSet.h"
#include "data/catalogue/InitialRows.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kRows = 5;
constexpr int kWeeks = 5;

class CountingResult : public IOvertimeResult {
public:
    void AddEntry(double hours, double, int, int) override {
        ++entries;
        total += hours;
    }
    void SetStartDate(const VSQLDatum&) override {}
    void SetEndDate(const VSQLDatum&) override {}
    int entries = 0;
    double total = 0;
};

// Ten hours on weekdays, four on Saturdays.
double HoursOn(int weekday) {
    return weekday == 0 ? 0 : weekday == 6 ? 4 : 10;
}

// --- The computation alone, on fake input ---

class Day : public ITimesheetDay {
public:
    Day(const VSQLDatum& date, double hours) : m_date(date), m_hours(hours) {}
    double GetWorkHours() override { return m_hours; }
    double GetTimeOffHours() override { return 0; }
    bool IsOfDayType(const DayTypes& types) override {
        return types.GetWorkDays() || types.GetAllDays() ||
               types.GetWeekday(m_date.ValueDate().DayOfWeek());
    }
    VSQLDatum GetDate() override { return m_date; }

private:
    VSQLDatum m_date;
    double m_hours;
};

class Week : public ITimesheetDays {
public:
    TimesheetDayList days;
    const TimesheetDayList& GetDays() override { return days; }
    double GetWorkHours() override { return SumWorkHours(days); }
    double GetTimeOffHours() override { return 0; }
};

class Weeks : public ITimesheetWeeks {
public:
    Weeks(const VSQLDatum& start, int dayCount)
        : m_start(start), m_end(start.PlusDays(dayCount - 1)) {
        for (int i = 0; i < dayCount; ++i) {
            const VSQLDatum date = start.PlusDays(i);
            const double hours = HoursOn(i % 7);
            m_days.Add(new Day(date, hours));
            if (i % 7 == 0)
                m_weeks.Add(new Week);
            static_cast<Week*>(m_weeks.Get(m_weeks.GetCount() - 1))->days.Add(new Day(date, hours));
        }
    }
    const TimesheetDayList& GetDays() override { return m_days; }
    VSQLDatum GetStartDate() override { return m_start; }
    VSQLDatum GetEndDate() override { return m_end; }
    const TimesheetWeekList& GetWeeks() override { return m_weeks; }
    double GetWorkHours() override { return SumWorkHours(m_days); }
    double GetTimeOffHours() override { return 0; }

private:
    VSQLDatum m_start, m_end;
    TimesheetDayList m_days;
    TimesheetWeekList m_weeks;
};

class Data : public ITimesheetData {
public:
    Data() : m_weeks(VSQLDate(2026, 3, 1), 7 * kWeeks), m_period(VSQLDate(2026, 3, 1), 31) {}
    ITimesheetRange& GetPeriod() override { return m_period; }
    ITimesheetWeeks& GetWeeks() override { return m_weeks; }

private:
    Weeks m_weeks;
    Weeks m_period;
};

std::shared_ptr<Vantrel::IOvertimeRuleTemplateParameters> Parameters(int type) {
    using namespace Vantrel;
    switch (type) {
    case 1: {
        auto p = std::make_shared<CaliforniaOvertimeRuleTemplateParameters>();
        p->SetDailyOvertimeBetweenEnabled(true);
        p->SetDailyOvertimeBetweenStart(8);
        p->SetDailyOvertimeBetweenEnd(12);
        p->SetDailyOvertimeBetweenRate(1.5);
        p->SetWeeklyOvertimeGreaterEnabled(true);
        p->SetWeeklyOvertimeGreaterStart(40);
        p->SetWeeklyOvertimeGreaterRate(1.5);
        p->SetCaliforniaStraightHourThreshold(8);
        p->SetSeventhConsecutiveOvertimeGreaterEnabled(true);
        p->SetSeventhConsecutiveOvertimeGreaterStart(8);
        p->SetSeventhConsecutiveOvertimeGreaterRate(2);
        return p;
    }
    case 2: {
        auto p = std::make_shared<SingleConditionOvertimeRuleTemplateParameters>();
        p->SetPeriodType(1);
        p->SetHours(40);
        p->SetRate(1.5);
        return p;
    }
    case 5: {
        auto p = std::make_shared<BiConditionalAndOvertimeRuleTemplateParameters>();
        p->SetDailyOvertimeGreaterStart(8);
        p->SetWeeklyOvertimeGreaterStart(40);
        p->SetOvertimeGreaterRate(1.5);
        return p;
    }
    case 6: {
        auto p = std::make_shared<DailyOvertimeRuleTemplateParameters>();
        for (const char16_t* day : {u"All Days", u"Saturday"}) {
            DailyOvertimeDay rule;
            rule.SetDay(day);
            rule.SetThresholdCount(2);
            for (double start : {8.0, 12.0}) {
                DailyOvertimeThreshold threshold;
                threshold.SetOperator(u"Greater Than");
                threshold.SetStartHours(start);
                threshold.SetRate(start == 8 ? 1.5 : 2.0);
                rule.AddThreshold(threshold);
            }
            p->SetDayCount(p->GetDayCount() + 1);
            p->AddDay(rule);
        }
        return p;
    }
    default: {
        auto p = std::make_shared<BiConditionalOvertimeRuleTemplateParameters>();
        p->SetDailyOvertimeGreaterEnabled(true);
        p->SetDailyOvertimeGreaterStart(8);
        p->SetDailyOvertimeGreaterRate(1.5);
        p->SetWeeklyOvertimeGreaterEnabled(true);
        p->SetWeeklyOvertimeGreaterStart(40);
        p->SetWeeklyOvertimeGreaterRate(2.0);
        return p;
    }
    }
}

void Template(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    auto parameters = Parameters(type);
    auto rule = Vantrel::OvertimeRuleTemplateFactory().GetOvertimeRuleTemplate(type);
    Data data;
    int entries = 0;
    for (auto _ : state) {
        CountingResult result;
        rule->Apply(data, *parameters, result);
        entries = result.entries;
        benchmark::DoNotOptimize(result.total);
    }
    state.counters["entries"] = entries;
}

// --- On a company database ---

VSQLDatum Id(uint32_t id) {
    return VSQLReference::VSQLReferenceFromValue(id);
}

struct Company {
    uint32_t user = 0;
    VSQLDatum period;
    VSQLDatum rule;
};

// A user with monthly periods, five tasks of a project, the March timesheet filled and
// saved, and a stored overtime rule of type 3.
Company Fill(ISQLDatabase* db, const std::u16string& connection) {
    BenchDb::DirectOdbc admin(connection);
    admin.Exec(u"DELETE FROM SystemRPType");
    admin.Exec(u"INSERT INTO SystemRPType (EffectiveDate, ReportPeriodTypeId, ReportPeriodOffset, "
               u"PeriodCorrectionType) VALUES ('2026-01-01', 4, 1, 0)");
    admin.Exec(u"INSERT INTO EmployeeType (Name) VALUES ('Staff')");

    Company company;
    VSQLRowSet users(db, u"UserInfo");
    Row& user = *users.AddRow();
    VBLUser(db).FillRowDefaults(user);
    user.GetField(u"LastName").SetValue(u"Owner");
    user.GetField(u"StartDate").SetValue(sql_date(2026, 1, 1));
    users.Insert(1);
    company.user = user.GetField(u"Id").Value();
    VSQLRowSet types(db, u"EmployeeType");
    types.Select(nullptr, nullptr, 0, 1);
    VSQLRowSet configs(db, u"TimesheetUserConfig");
    Row& config = *configs.AddRow();
    VBLUser(db).FillRowDefaults(config);
    config.GetField(u"UserId").Assign(Id(company.user));
    config.GetField(u"EmployeeTypeId").Assign(types.GetRow(0).GetField(u"Id"));
    config.GetField(u"RPTypeLevel").SetValue(3u);
    configs.Insert();

    const std::vector<uint32_t> tasks = BenchDb::MakeProjectTasks(db, kRows);

    const VBLUser owner(db, Id(company.user));
    VBLAutoUserTimesheetPeriod periods(owner);
    VBLUserTimesheetPeriod period = periods.GetUserTimesheetPeriod(VSQLDate(2026, 3, 1));
    period.SaveReportPeriod();
    company.period = period.GetId();
    VBLTimesheet sheet(period, VBLModifyingUser(owner), VBLTimesheet::ADMINISTRATOR);
    sheet.Load();
    for (int r = 1; r <= kRows; ++r) {
        VBLTimesheetRow* row = sheet.GetTimesheetTaskRowSequence().AddRow(
            VBLTimesheetTaskRowDefinition(VBLTask(db, Id(tasks[r])), VBLClient(db), VBLRole(db), 1,
                                          VBLTimesheetClientFilter(db)));
        for (int d = 0; d < 31; ++d) {
            const double hours = HoursOn(d % 7) / kRows;
            if (hours > 0)
                sheet.GetTimesheetCell(row, sheet.GetTimesheetColumn(VSQLDate(2026, 3, 1 + d)))
                    ->SetDuration(VBLDuration(hours));
        }
    }
    sheet.Save(VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2026, 4, 1, 9, 0, 0)));

    VBLOvertimeRule rule(db);
    rule.SetName(u"Daily and weekly");
    rule.SetTemplateType(3);
    rule.Save();
    company.rule = rule.GetId();
    rule.GetParametersFactory().SaveOvertimeRuleTemplateParameters(rule.GetId(), 3,
                                                                   Parameters(3).get());
    return company;
}

// The company database with its views and initial rows, open in a system context.
struct Opened {
    explicit Opened(BenchDb::Product product)
        : database(product), context(u"company", nullptr, 1, true) {
        const auto dialect =
            product == BenchDb::SQLITE ? SchemaDialect::SQLite : SchemaDialect::PostgreSQL;
        BenchDb::RunScript(database.connection, GetCreateViewsScript(dialect));
        BenchDb::RunScript(database.connection, GetInitialRowsScript(dialect));
        context.ConnectWithString(u"", database.connection.c_str(), 1);
        context.SetTableCatalogue(GetTableCatalogue());
        db = context.GetProxy(0);
        company = Fill(db, database.connection);
    }
    Database database;
    VSystemContext context;
    ISQLDatabase* db = nullptr;
    Company company;
};

void RulesOfASave(benchmark::State& state, BenchDb::Product product) {
    if (BenchDb::Skip(state, product))
        return;
    Opened opened(product);
    ISQLDatabase* db = opened.db;
    const VBLUser owner(db, Id(opened.company.user));
    VBLTimesheet sheet(VBLUserTimesheetPeriod(db, opened.company.period), VBLModifyingUser(owner),
                       VBLTimesheet::ADMINISTRATOR);
    sheet.Load();
    VBLUserPreferences preferences(db, Id(opened.company.user));
    int entries = 0;
    for (auto _ : state) {
        TimesheetRuleData data(db, sheet, preferences);
        VBLOvertimeRule rule(db, opened.company.rule);
        CountingResult result;
        rule.CalculateOvertime(data, result);
        entries = result.entries;
    }
    state.counters["entries"] = entries;
}

void SaveOfTheMonth(benchmark::State& state, BenchDb::Product product) {
    if (BenchDb::Skip(state, product))
        return;
    Opened opened(product);
    ISQLDatabase* db = opened.db;
    const VBLUser owner(db, Id(opened.company.user));
    double hours = 1.0;
    sql_datetime moment(2026, 4, 2, 9, 0, 0);
    for (auto _ : state) {
        state.PauseTiming();
        hours = hours == 1.0 ? 2.0 : 1.0;
        moment.AddSeconds(60);
        VBLTimesheet sheet(VBLUserTimesheetPeriod(db, opened.company.period),
                           VBLModifyingUser(owner), VBLTimesheet::ADMINISTRATOR);
        sheet
            .GetTimesheetCell(sheet.GetTimesheetTaskRowSequence().GetObject(0),
                              sheet.GetTimesheetColumn(VSQLDate(2026, 3, 18)))
            ->SetDuration(VBLDuration(hours));
        state.ResumeTiming();
        sheet.Save(VSQLDateTime::VSQLDateTimeFromValue(moment));
    }
}

} // namespace

BENCHMARK(Template)->DenseRange(1, 6)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RulesOfASave, SQLite, BenchDb::SQLITE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RulesOfASave, PostgreSQL, BenchDb::POSTGRESQL)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SaveOfTheMonth, SQLite, BenchDb::SQLITE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SaveOfTheMonth, PostgreSQL, BenchDb::POSTGRESQL)->Unit(benchmark::kMillisecond);
