// When an allowance's reset or accrual schedule comes due: the due points of each schedule
// code against the run time and the type's last run.
#include "business/timeoff/VBLTimeOffAccrual.h"

#include <gtest/gtest.h>

namespace {

// Builds the last-run time of a case. Without an hour it is midnight, the very start of the day,
// so At(2026, 3, 15) lies before a run at 00:05 on that day.
VSQLDatum At(int year, int month, int day, int hour = 0, int minute = 0) {
    return VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(year, month, day, hour, minute, 0));
}

} // namespace

// Checks IsDue with one table of cases. A schedule is due when one of its due points has been
// reached by the run and lies after the last run, so a second run after the same point must answer
// false.
TEST(VBLTimeOffAccrual, SchedulesComeDueOnceAfterTheirDay) {
    using namespace VBLTimeOffAccrual;
    struct Case {
        // Printed when a case fails, as the loop shares one expectation.
        const char* what;
        // A plain int, so that a code without a name, such as 2, can be tried as well.
        int frequency;
        // Its day number sets the weekly due day, not its own weekday: 9 January 2026 is a Friday,
        // yet 9 mod 7 = 2 makes Monday the due day. The yearly cases use its month and day, and
        // its year does not matter there.
        sql_date anchor;
        // Mostly five minutes past midnight, so a due point that falls on the run's own day
        // already counts.
        sql_datetime run;
        // A datum because it can be null. Null means the type never ran, and the monthly case is
        // then due on 2 March although its day is the 15th.
        VSQLDatum last;
        // For example, with anchor day 31 a run on 30 April finds no point after 29 April, but a
        // run on 1 May finds that day itself, after 30 April.
        bool due;
    };
    // 16 March 2026 is a Monday.
    const Case cases[] = {
        {"never run",
         MONTHLY,
         {2026, 1, 15},
         {2026, 3, 2, 0, 5, 0},
         VSQLDateTime(SQL_NULLABLE),
         true},
        {"no schedule", NONE, {2026, 1, 15}, {2026, 3, 15, 0, 5, 0}, At(2026, 1, 1), false},
        {"code 2 schedules nothing",
         2,
         {2026, 1, 15},
         {2026, 3, 15, 0, 5, 0},
         At(2026, 1, 1),
         false},
        // Weekly: day 9 gives 9 mod 7 = 2, Monday; day 7 gives Saturday, day 8 Sunday.
        {"weekly on its Monday",
         WEEKLY,
         {2026, 1, 9},
         {2026, 3, 16, 0, 5, 0},
         At(2026, 3, 15),
         true},
        {"weekly later that week",
         WEEKLY,
         {2026, 1, 9},
         {2026, 3, 18, 0, 5, 0},
         At(2026, 3, 15),
         true},
        {"weekly the day after",
         WEEKLY,
         {2026, 1, 9},
         {2026, 3, 17, 0, 5, 0},
         At(2026, 3, 16, 0, 5),
         false},
        {"weekly Saturday not yet",
         WEEKLY,
         {2026, 1, 7},
         {2026, 3, 20, 0, 5, 0},
         At(2026, 3, 19, 0, 5),
         false},
        {"weekly Sunday passed",
         WEEKLY,
         {2026, 1, 8},
         {2026, 3, 16, 0, 5, 0},
         At(2026, 3, 14, 0, 5),
         true},
        {"weekly missed a week",
         WEEKLY,
         {2026, 1, 7},
         {2026, 3, 20, 0, 5, 0},
         At(2026, 3, 9),
         true},
        // Semi-monthly: 13 and 26 both give the 13th and the 28th.
        {"semi-monthly 13th",
         SEMI_MONTHLY,
         {2026, 1, 13},
         {2026, 3, 13, 0, 5, 0},
         At(2026, 3, 12),
         true},
        {"semi-monthly 26 on the 28th",
         SEMI_MONTHLY,
         {2026, 1, 26},
         {2026, 3, 28, 0, 5, 0},
         At(2026, 3, 27),
         true},
        {"semi-monthly between",
         SEMI_MONTHLY,
         {2026, 1, 26},
         {2026, 3, 20, 0, 5, 0},
         At(2026, 3, 14),
         false},
        {"semi-monthly last month's second",
         SEMI_MONTHLY,
         {2026, 1, 13},
         {2026, 1, 5, 0, 5, 0},
         At(2025, 12, 20),
         true},
        // Monthly: the 31st of a 30-day month is the 1st of the next.
        {"monthly on its day",
         MONTHLY,
         {2026, 1, 15},
         {2026, 3, 15, 0, 5, 0},
         At(2026, 3, 14),
         true},
        {"monthly run again",
         MONTHLY,
         {2026, 1, 15},
         {2026, 3, 15, 0, 6, 0},
         At(2026, 3, 15, 0, 5),
         false},
        {"monthly 31 in April",
         MONTHLY,
         {2026, 1, 31},
         {2026, 5, 1, 0, 5, 0},
         At(2026, 4, 30),
         true},
        {"monthly 31 not on 30 April",
         MONTHLY,
         {2026, 1, 31},
         {2026, 4, 30, 0, 5, 0},
         At(2026, 4, 29),
         false},
        // Yearly: 29 February is the 28th in a common year.
        {"yearly leap day in a common year",
         YEARLY,
         {2024, 2, 29},
         {2026, 2, 28, 0, 5, 0},
         At(2026, 2, 27),
         true},
        {"yearly leap day in a leap year",
         YEARLY,
         {2024, 2, 29},
         {2028, 2, 28, 0, 5, 0},
         At(2028, 2, 27),
         false},
        {"yearly on its day", YEARLY, {2020, 7, 1}, {2026, 7, 1, 0, 5, 0}, At(2026, 6, 30), true},
        {"yearly a year late", YEARLY, {2020, 7, 1}, {2026, 3, 1, 0, 5, 0}, At(2025, 6, 30), true},
    };
    // The answer is a single yes or no, so a late run still catches a missed point: the yearly
    // point of 1 July 2025 lies between the last run on 30 June 2025 and the run on 1 March 2026.
    // The run time goes before the last run in the call.
    for (const Case& c : cases)
        EXPECT_EQ(IsDue(c.frequency, c.anchor, c.run, c.last), c.due) << c.what;
}
