// The rule input of a saved timesheet on both products: the period's days, the covering
// Sunday-to-Saturday weeks with days taken from the owner's neighbouring timesheets (their
// periods stored on the way), empty days where no timesheet can be had, and the kinds of day.
#include "business/RulesDbFixture.h"
#include "business/base/VBLDateRange.h"
#include "business/organisation/VBLCalendar.h"
#include "business/rules/TimesheetRuleData.h"

#include "base/Printf.h"
#include "base/VLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LinesLog : public VLogger {
public:
    void VPrintfW(const char16_t* format, std::span<const Vantrel::FormatArg> args) override {
        const Vantrel::String line = Vantrel::FormatNew(format, args.data(), args.size());
        lines.push_back(Vantrel::WideToUtf8(line.GetText()).GetText());
    }
    std::vector<std::string> lines;
};

std::vector<double> Work(const TimesheetDayList& days) {
    std::vector<double> hours;
    for (unsigned int i = 0; i < days.GetCount(); ++i)
        hours.push_back(days.Get(i)->GetWorkHours());
    return hours;
}

} // namespace

class DbTimesheetRuleData : public RulesDb {};

// A half-month period from Wednesday 1 April to Wednesday 15 April is covered by the weeks from
// Sunday 29 March to Saturday 18 April: its first three days come from the previous
// timesheet, its last three from the next one, whose period is stored on the way.
TEST_P(DbTimesheetRuleData, HalfMonthTakesNeighbourDaysAndStoresTheNextPeriod) {
    UsePeriods(3, 1);
    const uint32_t owner = MakeOwner(u"Walker");
    Fill(*SheetOn(owner, D(2026, 3, 20)), D(2026, 3, 29), {4, 5, 6});
    std::vector<double> work(15, 0);
    work[0] = 8;
    work[1] = 7.5;
    work[14] = 3;
    Fill(*SheetOn(owner, D(2026, 4, 1)), D(2026, 4, 1), work, {0, 0, 0, 0, 0, 4});
    ASSERT_EQ(PeriodsStarting(owner, u"2026-04-16"), 0);

    auto sheet = SheetOn(owner, D(2026, 4, 1));
    VBLUserPreferences preferences(tdb, Ref(owner));
    TimesheetRuleData data(tdb, *sheet, preferences);

    ITimesheetRange& period = data.GetPeriod();
    EXPECT_EQ(CompareDates(period.GetStartDate(), D(2026, 4, 1)), 0);
    EXPECT_EQ(CompareDates(period.GetEndDate(), D(2026, 4, 15)), 0);
    ASSERT_EQ(period.GetDays().GetCount(), 15u);
    EXPECT_EQ(Work(period.GetDays()), work);
    EXPECT_DOUBLE_EQ(period.GetWorkHours(), 18.5);
    EXPECT_DOUBLE_EQ(period.GetTimeOffHours(), 4);

    ITimesheetWeeks& weeks = data.GetWeeks();
    EXPECT_EQ(CompareDates(weeks.GetStartDate(), D(2026, 3, 29)), 0);
    EXPECT_EQ(CompareDates(weeks.GetEndDate(), D(2026, 4, 18)), 0);
    std::vector<double> expected(21, 0);
    expected[0] = 4;
    expected[1] = 5;
    expected[2] = 6;
    expected[3] = 8;
    expected[4] = 7.5;
    expected[17] = 3;
    EXPECT_EQ(Work(weeks.GetDays()), expected);
    EXPECT_DOUBLE_EQ(weeks.GetWorkHours(), 33.5);
    EXPECT_EQ(PeriodsStarting(owner, u"2026-04-16"), 1);

    const TimesheetWeekList& list = weeks.GetWeeks();
    ASSERT_EQ(list.GetCount(), 3u);
    const double weekWork[] = {30.5, 0, 3}, weekTimeOff[] = {0, 4, 0};
    for (unsigned int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ITimesheetDays& week = *list.Get(k);
        ASSERT_EQ(week.GetDays().GetCount(), 7u);
        EXPECT_DOUBLE_EQ(week.GetWorkHours(), weekWork[k]);
        EXPECT_DOUBLE_EQ(week.GetTimeOffHours(), weekTimeOff[k]);
        for (unsigned int d = 0; d < 7; ++d) {
            // The weeks hold their own day objects for the range's dates.
            ITimesheetDay* day = week.GetDays().Get(d);
            ITimesheetDay* same = weeks.GetDays().Get(7 * k + d);
            EXPECT_NE(day, same);
            EXPECT_EQ(CompareDates(day->GetDate(), D(2026, 3, 29).PlusDays(7 * k + d)), 0);
            EXPECT_EQ(day->GetWorkHours(), same->GetWorkHours());
        }
    }
    EXPECT_THROW(list.Get(3), Vantrel::Exception);
    EXPECT_EQ(dynamic_cast<TimesheetWeekRange&>(weeks).GetNeighbours().size(), 2u);
}

// A weekly period from Sunday to Saturday is its own covering week: no neighbour is loaded
// and no period is stored.
TEST_P(DbTimesheetRuleData, WeeklyPeriodNeedsNoNeighbours) {
    UsePeriods(1, 0);
    const uint32_t owner = MakeOwner(u"Walker");
    auto sheet = SheetOn(owner, D(2026, 3, 18));
    Fill(*sheet, D(2026, 3, 15), {0, 8, 8});
    VBLUserPreferences preferences(tdb, Ref(owner));
    TimesheetRuleData data(tdb, *sheet, preferences);

    EXPECT_EQ(CompareDates(data.GetWeeks().GetStartDate(), D(2026, 3, 15)), 0);
    EXPECT_EQ(CompareDates(data.GetWeeks().GetEndDate(), D(2026, 3, 21)), 0);
    EXPECT_EQ(data.GetWeeks().GetWeeks().GetCount(), 1u);
    EXPECT_DOUBLE_EQ(data.GetWeeks().GetWorkHours(), 16);
    EXPECT_TRUE(dynamic_cast<TimesheetWeekRange&>(data.GetWeeks()).GetNeighbours().empty());
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM ReportPeriod WHERE UserId = " + Decimal(owner)), 1);
}

// Before the owner's first period no timesheet can be had: those days are empty, the refusal
// is logged, and the days after the period still come from the next timesheet.
TEST_P(DbTimesheetRuleData, DaysBeforeTheFirstPeriodAreEmptyAndTheRefusalLogged) {
    UsePeriods(3, 1);
    const uint32_t owner = MakeOwner(u"Walker", u"2026-04-01");
    auto sheet = SheetOn(owner, D(2026, 4, 1));
    Fill(*sheet, D(2026, 4, 1), {8});
    VBLUserPreferences preferences(tdb, Ref(owner));
    LinesLog log;
    TimesheetRuleData data(tdb, *sheet, preferences, &log);

    const TimesheetDayList& days = data.GetWeeks().GetDays();
    ASSERT_EQ(days.GetCount(), 21u);
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_EQ(days.Get(i)->GetWorkHours(), 0);
        EXPECT_EQ(days.Get(i)->GetTimeOffHours(), 0);
        EXPECT_EQ(CompareDates(days.Get(i)->GetDate(), D(2026, 3, 29).PlusDays(i)), 0);
    }
    EXPECT_EQ(days.Get(3)->GetWorkHours(), 8);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Unable to generate timesheet period for date."), std::string::npos)
        << log.lines[0];
    EXPECT_EQ(dynamic_cast<TimesheetWeekRange&>(data.GetWeeks()).GetNeighbours().size(), 1u);
    EXPECT_EQ(PeriodsStarting(owner, u"2026-04-16"), 1);
}

// Kinds of day by the owner's holiday calendar and weekly days off (Sundays and Saturdays).
TEST_P(DbTimesheetRuleData, KindsOfDay) {
    UsePeriods(1, 0);
    const uint32_t owner = MakeOwner(u"Walker", u"2026-01-01", MakeCalendar({D(2026, 3, 16)}));
    VBLUserPreferences preferences(tdb, Ref(owner));
    preferences.SetPreference(u"Timesheet.DayOfWeekHoliday0", u"1");
    preferences.SetPreference(u"Timesheet.DayOfWeekHoliday6", u"1");
    auto sheet = SheetOn(owner, D(2026, 3, 16));
    TimesheetRuleData data(tdb, *sheet, preferences);
    const TimesheetDayList& days = data.GetPeriod().GetDays();
    ASSERT_EQ(days.GetCount(), 7u);

    auto weekday = [](int d) {
        DayTypes types;
        types.SetWeekday(d, true);
        return types;
    };
    DayTypes all;
    all.SetAllDays(true);
    DayTypes holidayOrMonday(true, false, false);
    holidayOrMonday.SetWeekday(2, true);
    struct Case {
        const char* name;
        DayTypes types;
        // Sunday 15 (day off) to Saturday 21 (day off); Monday 16 a holiday.
        std::vector<bool> days;
    } cases[] = {
        {"Holidays", DayTypes(true, false, false), {0, 1, 0, 0, 0, 0, 0}},
        {"WorkDays", DayTypes(false, true, false), {0, 0, 1, 1, 1, 1, 0}},
        {"WeeklyDaysOff", DayTypes(false, false, true), {1, 0, 0, 0, 0, 0, 1}},
        {"Monday, holiday or not", weekday(1), {0, 1, 0, 0, 0, 0, 0}},
        {"AllDays", all, {1, 1, 1, 1, 1, 1, 1}},
        {"None", DayTypes(), {0, 0, 0, 0, 0, 0, 0}},
        {"HolidaysThenTuesday", holidayOrMonday, {0, 1, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> found;
        for (unsigned int i = 0; i < 7; ++i)
            found.push_back(days.Get(i)->IsOfDayType(c.types));
        EXPECT_EQ(found, c.days);
    }
}

INSTANTIATE_BUSINESS_DB(DbTimesheetRuleData);
