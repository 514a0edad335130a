// The worked examples of the overtime templates: a parameter set, the work hours of the
// covering weeks (Sunday first) and the entries expected. Run on fake rule input and on
// stored timesheets alike.
#pragma once

#include "business/FakeTimesheetData.h"
#include "business/rules/OvertimeRuleTemplateParameters.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One case for a template type. The length of the hours gives the covering weeks, 7 values for one
// week and 14 for two, and the expected entries are compared in order, so a template that yields
// the same entries in another order fails.
struct OvertimeExample {
    std::string name;
    int type;
    // A function instead of a stored object, so that each run builds its own parameter set and
    // cannot see changes made by another.
    std::function<std::shared_ptr<Vantrel::IOvertimeRuleTemplateParameters>()> parameters;
    std::vector<double> hours;
    std::vector<RecordedEntry> expected;
};

namespace overtime_examples {

using namespace Vantrel;

// Both limits must be passed: hours above the daily start are paid only in a week whose total is
// above the weekly start. A weekly start of 0 lets a week with any work through.
inline std::shared_ptr<IOvertimeRuleTemplateParameters> And(double daily, double weekly,
                                                            double rate) {
    auto p = std::make_shared<BiConditionalAndOvertimeRuleTemplateParameters>();
    p->SetDailyOvertimeGreaterStart(daily);
    p->SetWeeklyOvertimeGreaterStart(weekly);
    p->SetOvertimeGreaterRate(rate);
    return p;
}

// Types 3 and 4; a group is on when its start or rate is set.
inline std::shared_ptr<IOvertimeRuleTemplateParameters> Bi(double dailyStart, double dailyRate,
                                                           double weeklyStart, double weeklyRate,
                                                           double straight = 8.0) {
    auto p = std::make_shared<BiConditionalOvertimeRuleTemplateParameters>();
    // Passing 0 for both start and rate is how an example switches a group off; Bi(8, 1.5, 0, 0)
    // has no weekly group.
    p->SetDailyOvertimeGreaterEnabled(dailyStart != 0 || dailyRate != 0);
    p->SetDailyOvertimeGreaterStart(dailyStart);
    p->SetDailyOvertimeGreaterRate(dailyRate);
    p->SetWeeklyOvertimeGreaterEnabled(weeklyStart != 0 || weeklyRate != 0);
    p->SetWeeklyOvertimeGreaterStart(weeklyStart);
    p->SetWeeklyOvertimeGreaterRate(weeklyRate);
    // Caps the hours of a day that count towards the weekly limit in type 3. With 8, six 10-hour
    // days reach 40 on Friday, so the weekly overtime falls on Saturday; with 10 they reach it on
    // Thursday and Friday is already paid weekly.
    p->SetStraightHourThreshold(straight);
    return p;
}

inline DailyOvertimeDay DayRule(const char16_t* day,
                                std::vector<std::pair<double, double>> thresholds) {
    DailyOvertimeDay rule;
    rule.SetDay(day);
    // The count is kept apart from the thresholds themselves, so it is taken from the same list
    // that is added below to keep the two in step.
    rule.SetThresholdCount(static_cast<int>(thresholds.size()));
    for (auto [start, rate] : thresholds) {
        DailyOvertimeThreshold threshold;
        threshold.SetOperator(u"Greater Than");
        threshold.SetStartHours(start);
        threshold.SetRate(rate);
        rule.AddThreshold(threshold);
    }
    return rule;
}

inline std::shared_ptr<IOvertimeRuleTemplateParameters> Daily(std::vector<DailyOvertimeDay> days) {
    auto p = std::make_shared<DailyOvertimeRuleTemplateParameters>();
    // The count must equal the number of days added, because the template reads by count and a
    // rule that is counted but not held raises a range error.
    p->SetDayCount(static_cast<int>(days.size()));
    for (const DailyOvertimeDay& day : days)
        p->AddDay(day);
    return p;
}

// Period type 0 tests each day, 1 each week and 2 the whole period, and the entries carry the same
// number as their kind. Another value, such as 3, gives no entries.
inline std::shared_ptr<IOvertimeRuleTemplateParameters> Single(int periodType, double hours,
                                                               double rate) {
    auto p = std::make_shared<SingleConditionOvertimeRuleTemplateParameters>();
    p->SetPeriodType(periodType);
    p->SetHours(hours);
    p->SetRate(rate);
    // Without a day flag the template selects no days, so this has to be set for the hours to
    // count at all.
    p->SetAllDays(true);
    return p;
}

// Type 1: between 8 and 12 at 1.5 and above 12 at 2.0 daily; weekly above 40 at 1.5 on the
// first `straight` hours of each day; on the seventh day of a fully worked week, between 0 and
// 8 at 1.5 and above 8 at 2.0.
inline std::shared_ptr<IOvertimeRuleTemplateParameters> California(bool daily, double straight,
                                                                   bool seventh) {
    // The between groups end where the greater groups start, so no hour is paid twice or missed: a
    // 13-hour day gives 4 hours at 1.5 from 8 to 12 and 1 hour at 2.0 above 12.
    auto p = std::make_shared<CaliforniaOvertimeRuleTemplateParameters>();
    p->SetDailyOvertimeBetweenEnabled(daily);
    p->SetDailyOvertimeBetweenStart(8);
    p->SetDailyOvertimeBetweenEnd(12);
    p->SetDailyOvertimeBetweenRate(1.5);
    p->SetDailyOvertimeGreaterEnabled(daily);
    p->SetDailyOvertimeGreaterStart(12);
    p->SetDailyOvertimeGreaterRate(2.0);
    // The weekly group is on in each California example; one that wants no weekly overtime passes
    // 0 straight hours, so that nothing counts towards the 40.
    p->SetWeeklyOvertimeGreaterEnabled(true);
    p->SetWeeklyOvertimeGreaterStart(40);
    p->SetWeeklyOvertimeGreaterRate(1.5);
    p->SetCaliforniaStraightHourThreshold(straight);
    p->SetSeventhConsecutiveOvertimeBetweenEnabled(seventh);
    p->SetSeventhConsecutiveOvertimeBetweenStart(0);
    p->SetSeventhConsecutiveOvertimeBetweenEnd(8);
    p->SetSeventhConsecutiveOvertimeBetweenRate(1.5);
    p->SetSeventhConsecutiveOvertimeGreaterEnabled(seventh);
    p->SetSeventhConsecutiveOvertimeGreaterStart(8);
    p->SetSeventhConsecutiveOvertimeGreaterRate(2.0);
    return p;
}

} // namespace overtime_examples

// Type 4 picks the group worth more for each week, on full hours. For four 10-hour days, daily
// overtime is worth 4 times 2 hours at 1.5, or 12. A weekly start of 40 leaves nothing, so daily
// wins; a start of 30 leaves 10 hours worth 15, so weekly wins and falls on Thursday.
inline std::vector<OvertimeExample> OvertimeExamples() {
    using namespace overtime_examples;
    // Single Condition books a week's excess from the last worked day backwards: 45 hours against
    // 40 leave 5, of which Saturday takes its 3 and Friday the other 2. In the California full
    // week, 8 straight hours a day reach 40 on Thursday, so Friday gets 8 weekly hours; on
    // Saturday the weekly and seventh-day slices overlap and the 8 hours at 1.5 are paid once.
    return {
        {"AndFiveLongDaysReachTheWeek",
         5,
         [] { return And(8, 40, 1.5); },
         {0, 9, 9, 9, 9, 9, 0},
         {{1, 1.5, 0, 1}, {1, 1.5, 0, 2}, {1, 1.5, 0, 3}, {1, 1.5, 0, 4}, {1, 1.5, 0, 5}}},
        {"AndFourLongDaysMissTheWeek",
         5,
         [] { return And(8, 40, 1.5); },
         {0, 9, 9, 9, 9, 0, 0},
         {}},
        {"OrGreaterDailyIsWorthMore",
         4,
         [] { return Bi(8, 1.5, 40, 1.5); },
         {0, 10, 10, 10, 10, 0, 0},
         {{2, 1.5, 0, 1}, {2, 1.5, 0, 2}, {2, 1.5, 0, 3}, {2, 1.5, 0, 4}}},
        {"OrGreaterWeeklyIsWorthMore",
         4,
         [] { return Bi(8, 1.5, 30, 1.5); },
         {0, 10, 10, 10, 10, 0, 0},
         {{10, 1.5, 0, 4}}},
        {"OrGreaterEachWeekOnItsOwnHours",
         4,
         [] { return Bi(8, 1.5, 30, 1.5); },
         {0, 10, 10, 10, 10, 0, 0, 0, 8, 8, 8, 0, 0, 0},
         {{10, 1.5, 0, 4}}},
        // With the weekly group off, a week without daily overtime gives nothing (no entries
        // at rate 0); a week with some still takes the daily branch.
        {"OrGreaterWeeklyOffNoDailyOvertime",
         4,
         [] { return Bi(8, 1.5, 0, 0); },
         {0, 7, 8, 6, 0, 0, 0},
         {}},
        {"OrGreaterWeeklyOffDailyOvertime",
         4,
         [] { return Bi(8, 1.5, 0, 0); },
         {0, 7, 9, 6, 0, 0, 0},
         {{1, 1.5, 0, 2}}},
        {"OrBothSaturdayTakesWeeklyAndDaily",
         3,
         [] { return Bi(8, 1.5, 40, 1.5); },
         {0, 10, 10, 10, 10, 10, 10},
         {{2, 1.5, 0, 1},
          {2, 1.5, 0, 2},
          {2, 1.5, 0, 3},
          {2, 1.5, 0, 4},
          {2, 1.5, 0, 5},
          {10, 1.5, 0, 6}}},
        // Ten straight hours a day: from Friday on the weekly slice covers the daily one and
        // its higher rate keeps the overlap.
        {"OrBothWeeklyPaysMoreInTheOverlap",
         3,
         [] { return Bi(8, 1.5, 40, 2.0, 10); },
         {0, 10, 10, 10, 10, 10, 10},
         {{2, 1.5, 0, 1},
          {2, 1.5, 0, 2},
          {2, 1.5, 0, 3},
          {2, 1.5, 0, 4},
          {10, 2.0, 0, 5},
          {10, 2.0, 0, 6}}},
        {"DailySaturdayRuleWorthMore",
         6,
         [] {
             // Both rules match Saturday and the one worth more is taken whole. Of 14 hours, All
             // Days pays 6 at 1.5, worth 9; the Saturday rule pays 4 at 1.5 and 2 at 2.0, worth
             // 10. Monday matches All Days alone.
             return Daily(
                 {DayRule(u"All Days", {{8, 1.5}}), DayRule(u"Saturday", {{8, 1.5}, {12, 2.0}})});
         },
         {0, 14, 0, 0, 0, 0, 14},
         {{6, 1.5, 0, 1}, {4, 1.5, 0, 6}, {2, 2.0, 0, 6}}},
        {"DailyEqualWorthKeepsTheEarlierRule",
         6,
         [] {
             // On a 10-hour Monday the first rule is worth 2 times 1.5 and the second 1 times 3.0,
             // both 3, so a later rule must be worth strictly more to replace an earlier one.
             return Daily({DayRule(u"All Days", {{8, 1.5}}), DayRule(u"monday", {{9, 3.0}})});
         },
         {0, 10, 0, 0, 0, 0, 0},
         {{2, 1.5, 0, 1}}},
        {"SingleWeekExcessOnTheLastWorkedDay",
         2,
         [] { return Single(1, 40, 1.5); },
         {8, 8, 8, 8, 8, 6, 0},
         {{6, 1.5, 1, 5}}},
        {"SingleWeekExcessFromTheSeventhDayBack",
         2,
         [] { return Single(1, 40, 1.5); },
         {8, 8, 8, 8, 8, 2, 3},
         {{3, 1.5, 1, 6}, {2, 1.5, 1, 5}}},
        {"SinglePerDay",
         2,
         [] { return Single(0, 8, 1.5); },
         {0, 9, 8, 12, 0, 0, 0},
         {{1, 1.5, 0, 1}, {4, 1.5, 0, 3}}},
        {"SingleWholePeriod",
         2,
         [] { return Single(2, 30, 2.0); },
         {0, 9, 9, 9, 9, 0, 0},
         {{6, 2.0, 2, 4}}},
        {"CaliforniaDailyBetweenAndGreater",
         1,
         [] { return California(true, 8, false); },
         {0, 13, 0, 0, 0, 0, 0},
         {{4, 1.5, 0, 1}, {1, 2.0, 0, 1}}},
        {"CaliforniaWeeklyWithoutStraightHoursGivesNothing",
         1,
         [] { return California(false, 0, false); },
         {0, 8, 8, 8, 8, 8, 8},
         {}},
        {"CaliforniaWeeklyOnStraightHours",
         1,
         [] { return California(false, 8, false); },
         {0, 8, 8, 8, 8, 8, 8},
         {{8, 1.5, 0, 6}}},
        {"CaliforniaSeventhDayOfAFullWeek",
         1,
         [] { return California(false, 8, true); },
         {10, 10, 10, 10, 10, 10, 10},
         {{8, 1.5, 0, 5}, {8, 1.5, 0, 6}, {2, 2.0, 0, 6}}},
        {"CaliforniaSeventhDayQuarterHours",
         1,
         [] { return California(false, 0, true); },
         {0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25},
         {{0.25, 1.5, 0, 6}}},
        {"CaliforniaNoSeventhDayAfterAFreeWednesday",
         1,
         [] { return California(false, 0, true); },
         {10, 10, 10, 0, 10, 10, 10},
         {}},
    };
}
