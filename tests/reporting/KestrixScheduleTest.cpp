/*
 * Checks the time arithmetic of the dashboard without a database: when an object is due for a
 * refresh, which months a window covers and how accrued hours compare with a target. The due rules
 * run from a table in which each case fills a new schedule and passes the current time in, so
 * nothing depends on the real clock. The scheduled time and the 12-hour clock that the rules build
 * on have tests of their own.
 */
#include "reporting/dashboard/KestrixSchedule.h"
#include "reporting/dashboard/KestrixRefresh.h"
#include "reporting/dashboard/KestrixRefreshers.h"

#include <gtest/gtest.h>

namespace {

constexpr int kDaily = KestrixSchedule::kDaily;
constexpr int kWeekly = KestrixSchedule::kWeekly;
constexpr int kMonthly = KestrixSchedule::kMonthly;

// One schedule, the moment it is looked at and the expected answer. Many cases come in pairs that
// differ mainly in the last refresh, to pin down a limit from both sides.
struct DueCase {
    const char* name;
    int frequency;
    // For weekly cases the weekday, from 1 for Sunday to 7 for Saturday; for monthly cases the day
    // of the month. Daily cases leave it at 0.
    int day;
    // An hour of the 12-hour clock, so 12 with am set is midnight and 11 without it is 23:00.
    int hour;
    bool am;
    int occursEvery;
    // Compared without regard to case: "FAILED" makes a daily object due at once, just as "Failed"
    // does. It does not help an object that is on no schedule.
    const char16_t* status;
    sql_datetime last;
    sql_datetime now;
    bool due;
};

// 16 March 2026 is a Monday.
const DueCase kDueCases[] = {
    {"daily at midnight, last refresh before it",
     kDaily,
     0,
     12,
     true,
     0,
     u"Successful",
     {2026, 3, 15, 0, 30, 0},
     {2026, 3, 16, 0, 10, 0},
     true},
    {"daily at midnight, refreshed after it today",
     kDaily,
     0,
     12,
     true,
     0,
     u"Successful",
     {2026, 3, 16, 0, 10, 0},
     {2026, 3, 16, 0, 20, 0},
     false},
    {"daily at midnight, refreshed exactly at it",
     kDaily,
     0,
     12,
     true,
     0,
     u"Successful",
     {2026, 3, 16, 0, 0, 0},
     {2026, 3, 16, 9, 0, 0},
     true},
    {"daily at 23:00, catch-up of the day before yesterday",
     kDaily,
     0,
     11,
     false,
     0,
     u"Successful",
     {2026, 3, 14, 10, 0, 0},
     {2026, 3, 16, 9, 0, 0},
     true},
    {"daily at 23:00, refreshed last night",
     kDaily,
     0,
     11,
     false,
     0,
     u"Successful",
     {2026, 3, 15, 23, 30, 0},
     {2026, 3, 16, 9, 0, 0},
     false},
    {"daily, exactly at the scheduled second",
     kDaily,
     0,
     12,
     true,
     0,
     u"Successful",
     {2026, 3, 10, 0, 0, 0},
     {2026, 3, 16, 0, 0, 0},
     false},
    {"daily, failed a moment ago",
     kDaily,
     0,
     11,
     false,
     0,
     u"Failed",
     {2026, 3, 16, 9, 0, 0},
     {2026, 3, 16, 9, 0, 1},
     true},
    {"failed in capitals",
     kDaily,
     0,
     11,
     false,
     0,
     u"FAILED",
     {2026, 3, 16, 9, 0, 0},
     {2026, 3, 16, 9, 0, 1},
     true},
    {"failed, but on no schedule",
     KestrixSchedule::kNow,
     0,
     12,
     true,
     0,
     u"Failed",
     {2026, 3, 1, 0, 0, 0},
     {2026, 3, 16, 9, 0, 0},
     false},
    {"weekly on Sunday, seen on Wednesday, last refresh on Saturday",
     kWeekly,
     1,
     12,
     true,
     0,
     u"Successful",
     {2026, 3, 14, 10, 0, 0},
     {2026, 3, 18, 9, 0, 0},
     true},
    {"weekly on Sunday, refreshed on Sunday",
     kWeekly,
     1,
     12,
     true,
     0,
     u"Successful",
     {2026, 3, 15, 0, 5, 0},
     {2026, 3, 18, 9, 0, 0},
     false},
    {"weekly on Saturday, catch-up after more than a week",
     kWeekly,
     7,
     12,
     true,
     0,
     u"Successful",
     {2026, 3, 13, 0, 0, 0},
     {2026, 3, 18, 9, 0, 0},
     true},
    {"weekly on Saturday, refreshed six days before",
     kWeekly,
     7,
     12,
     true,
     0,
     u"Successful",
     {2026, 3, 15, 0, 0, 0},
     {2026, 3, 18, 9, 0, 0},
     false},
    {"monthly on the 31st in February runs on the 28th",
     kMonthly,
     31,
     12,
     true,
     0,
     u"Successful",
     {2026, 1, 31, 0, 0, 0},
     {2026, 2, 28, 10, 0, 0},
     true},
    {"monthly on the 20th, catch-up past the days of the last month",
     kMonthly,
     20,
     12,
     true,
     0,
     u"Successful",
     {2026, 2, 10, 0, 0, 0},
     {2026, 3, 16, 9, 0, 0},
     true},
    {"monthly on the 20th, refreshed within the last month",
     kMonthly,
     20,
     12,
     true,
     0,
     u"Successful",
     {2026, 2, 25, 0, 0, 0},
     {2026, 3, 16, 9, 0, 0},
     false},
    {"requested at start, seen at 09:00",
     kDaily,
     0,
     12,
     true,
     2,
     u"Successful",
     {2026, 3, 15, 0, 30, 0},
     {2026, 3, 16, 9, 0, 0},
     false},
    {"requested at start, seen at 07:59",
     kDaily,
     0,
     12,
     true,
     2,
     u"Successful",
     {2026, 3, 16, 0, 30, 0},
     {2026, 3, 16, 7, 59, 0},
     true},
};

} // namespace

// A refresh exactly at the scheduled time does not count as done, yet at that very second nothing
// is due. While the scheduled time is still ahead, the one before it decides: weekly on Saturday,
// seen on Wednesday 18 March, looks back to 14 March, so a refresh on the 13th is too old and one
// on the 15th is not.
TEST(KestrixSchedule, DueRules) {
    for (const DueCase& c : kDueCases) {
        // A new object for each case, so no field is carried over. The minute keeps its default,
        // and the cases count on the full hour.
        KestrixSchedule schedule;
        schedule.frequency = c.frequency;
        schedule.dayExecute = c.day;
        schedule.hourExecute = c.hour;
        schedule.isAM = c.am;
        // With the value 2 the hour of the day decides: due at 07:59 though refreshed after
        // midnight, not due at 09:00 though last refreshed the day before.
        schedule.occursEvery = c.occursEvery;
        schedule.status = c.status;
        schedule.lastExecuted = c.last;
        EXPECT_EQ(schedule.IsDue(c.now), c.due) << c.name;
    }
}

// Only 12 is special: 12 AM is hour 0 and 12 PM stays 12. Other PM hours add 12, so 7 PM is 19.
TEST(KestrixSchedule, TwelveHourClock) {
    const struct {
        int hour;
        bool am;
        int hourOfDay;
    } cases[] = {{12, true, 0}, {12, false, 12}, {7, false, 19}, {7, true, 7}, {1, true, 1}};
    for (const auto& c : cases) {
        KestrixSchedule schedule;
        schedule.hourExecute = c.hour;
        schedule.isAM = c.am;
        EXPECT_EQ(schedule.HourOfDay(), c.hourOfDay) << c.hour << (c.am ? " AM" : " PM");
    }
}

// One schedule is changed step by step, so 7:15 PM holds throughout as 19:15.
TEST(KestrixSchedule, ScheduledTimeOfEachFrequency) {
    KestrixSchedule schedule;
    schedule.hourExecute = 7;
    schedule.minuteExecute = 15;
    schedule.isAM = false;
    schedule.frequency = kMonthly;
    schedule.dayExecute = 31;
    // February 2026 has 28 days, so day 31 is cut to the 28th.
    EXPECT_EQ(*schedule.ScheduledTime({2026, 2, 3, 1, 0, 0}), sql_datetime(2026, 2, 28, 19, 15, 0));
    schedule.frequency = kWeekly;
    schedule.dayExecute = 1;
    // The time may lie in the past: for Wednesday 18 March, Sunday is the 15th, the start of the
    // same week.
    EXPECT_EQ(*schedule.ScheduledTime({2026, 3, 18, 1, 0, 0}),
              sql_datetime(2026, 3, 15, 19, 15, 0));
    schedule.frequency = kDaily;
    EXPECT_EQ(*schedule.ScheduledTime({2026, 3, 18, 1, 0, 0}),
              sql_datetime(2026, 3, 18, 19, 15, 0));
    schedule.frequency = 0;
    // An unknown frequency gives no value, so a caller must test the result before reading it.
    EXPECT_FALSE(schedule.ScheduledTime({2026, 3, 18, 1, 0, 0}));
}

// The last refresh is left at its default. The half of the day is not set either, but Sunday's
// midnight and noon both lie before Wednesday 09:00.
TEST(KestrixSchedule, NeverRefreshedIsDue) {
    KestrixSchedule schedule;
    schedule.frequency = kWeekly;
    schedule.dayExecute = 1;
    schedule.hourExecute = 12;
    schedule.status = u"Successful";
    EXPECT_TRUE(schedule.IsDue({2026, 3, 18, 9, 0, 0}));
}

// The window ends with the given month and runs oldest first, so two months ending in January 2026
// begin with December 2025. A count of 0 gives an empty list.
TEST(KestrixMonthWindow, MonthsStayWithinTheYear) {
    auto text = [](const std::vector<KestrixMonth>& months) {
        std::string out;
        for (const KestrixMonth& m : months)
            out += std::to_string(m.month) + "/" + std::to_string(m.year) + " ";
        return out;
    };
    EXPECT_EQ(text(KestrixMonthWindow(5, 2026, 2)), "4/2026 5/2026 ");
    EXPECT_EQ(text(KestrixMonthWindow(1, 2026, 2)), "12/2025 1/2026 ");
    EXPECT_EQ(text(KestrixMonthWindow(3, 2026, 0)), "");
    // Going back 26 months from March 2026 crosses two year ends and arrives at January 2024.
    const std::vector<KestrixMonth> long_ = KestrixMonthWindow(3, 2026, 27);
    // Must stop the test on a wrong size, since front and back may not be called on an empty
    // vector.
    ASSERT_EQ(long_.size(), 27u);
    EXPECT_EQ(long_.front().month, 1);
    EXPECT_EQ(long_.front().year, 2024);
    EXPECT_EQ(long_.back().month, 3);
    EXPECT_EQ(long_.back().year, 2026);
    for (const KestrixMonth& m : long_) {
        EXPECT_GE(m.month, 1);
        EXPECT_LE(m.month, 12);
    }
}

TEST(KestrixUtilizationStatus, ToleranceBand) {
    // The 10th of a 30-day month with a target of 150 hours: on target at 50, band from 45.
    const struct {
        double accrued;
        int status;
    } cases[] = {{44, 1}, {45, 2}, {47, 2}, {50, 3}, {80, 3}};
    // The target so far is 150 * 10 / 30 = 50 hours, and a tolerance of 10 percent lowers the
    // limit to 45. So 44 gives 1, 45 and 47 give 2, and from 50 on it is 3.
    for (const auto& c : cases)
        EXPECT_EQ(KestrixUtilizationStatus(c.accrued, 150, 10, 10, 30), c.status) << c.accrued;
    // With a target of 0, no hours already reach it.
    EXPECT_EQ(KestrixUtilizationStatus(0, 0, 0, 10, 30), 3);
    // Without a tolerance there is no middle band: just under 50 falls straight to 1.
    EXPECT_EQ(KestrixUtilizationStatus(49.9, 150, 0, 10, 30), 1);
}
