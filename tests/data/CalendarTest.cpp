/*
 * Pins the arithmetic of the date, time and date-time types with fixed tables, a walk over each
 * day of years 0 to 2400, and seeded pseudo-random moves. Day numbers are the common scale: they
 * count from 0 at 0000-01-01, and the walk ties validity, weekdays and stepping to them. Moves are
 * checked in both directions and against the distance between their ends, so adding, subtracting
 * and measuring must agree. No test relies on state left by another.
 */
#include "data/sql_date.h"

#include "data/VSQLException.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

sql_datetime DT(int y, int mo, int d, int h, int mi, int s) {
    return sql_datetime(y, mo, d, h, mi, s);
}

::testing::AssertionResult SameDate(const sql_date& expected, const sql_date& actual) {
    // Equality here means Compare returns 0; the parts of both dates go into the failure text,
    // because a bare false would not show which date came out.
    if (expected.Compare(actual) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected " << expected.year << "-" << expected.month << "-" << expected.day
           << ", got " << actual.year << "-" << actual.month << "-" << actual.day;
}

} // namespace

// 1900 and 2100 divide by 100 but not by 400, so February has 28 days; 2000, 1600 and 0 divide by
// 400 and get 29. Months 0 and 13 yield 0 days instead of being moved into the calendar, as
// DayNumber does with them.
TEST(Calendar, MonthLengthsAndLeapYears) {
    struct Case {
        int month, year, days;
    } cases[] = {
        {2, 2000, 29}, {2, 1900, 28},  {2, 2004, 29},  {2, 2100, 28}, {2, 2005, 28}, {2, 0, 29},
        {2, 1600, 29}, {1, 2005, 31},  {4, 2005, 30},  {6, 2005, 30}, {7, 2005, 31}, {8, 2005, 31},
        {9, 2005, 30}, {11, 2005, 30}, {12, 2005, 31}, {13, 2004, 0}, {0, 2004, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.days, DaysInMonth(c.month, c.year)) << c.month << "/" << c.year;
    EXPECT_EQ(29, sql_date(2004, 2, 10).DaysInMonth());
}

TEST(Calendar, Validity) {
    struct Case {
        int y, m, d;
        bool valid;
    } cases[] = {
        {2005, 2, 29, false}, {2004, 2, 29, true},  {2004, 2, 30, false}, {2004, 4, 31, false},
        {2004, 12, 31, true}, {2004, 13, 1, false}, {2004, 0, 1, false},  {2004, 1, 0, false},
        {1899, 12, 31, true}, {2100, 1, 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.valid, sql_date(c.y, c.m, c.d).IsValid()) << c.y << "-" << c.m << "-" << c.d;
        // The free function takes month, day, year, while the constructor takes year, month, day;
        // swapping them would still compile.
        EXPECT_EQ(c.valid, IsValidDate(c.m, c.d, c.y));
    }
}

// Quarter lengths are sums of month lengths: 31 + 29 + 31 = 91 for the first quarter of 2004, 90
// in 2005. A quarter or month outside the calendar yields 0.
TEST(Calendar, QuartersAndDayNumbers) {
    EXPECT_EQ(91, DaysInQuarter(1, 2004));
    EXPECT_EQ(90, DaysInQuarter(1, 2005));
    EXPECT_EQ(91, DaysInQuarter(2, 2005));
    EXPECT_EQ(92, DaysInQuarter(3, 2005));
    EXPECT_EQ(92, DaysInQuarter(4, 2005));
    EXPECT_EQ(0, DaysInQuarter(5, 2005));
    EXPECT_EQ(91, sql_date(2004, 3, 31).DaysInQuarter());
    // Indexed by month; the zeros at both ends stand for months 0 and 13.
    const int quarters[] = {0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 0};
    for (int month = 0; month <= 13; ++month)
        EXPECT_EQ(quarters[month], QuarterOfMonth(month)) << month;

    EXPECT_EQ(0, DayNumber(1, 1, 0));
    EXPECT_EQ(366, DayNumber(1, 1, 1)); // year 0 is a leap year
    // 2000 years of 365 days make 730000, and years 0 to 1999 hold 500 - 20 + 5 = 485 leap days.
    EXPECT_EQ(730485, DayNumber(1, 1, 2000));
    EXPECT_EQ(730485 + 31 + 29, DayNumber(3, 1, 2000));
    EXPECT_EQ(693960, DayNumber(12, 31, 1899));
    // Month numbers outside the calendar: below 1 counts as January, above 12 as January of
    // the next year.
    EXPECT_EQ(DayNumber(1, 5, 2004), DayNumber(0, 5, 2004));
    EXPECT_EQ(DayNumber(1, 5, 2005), DayNumber(13, 5, 2004));
    // A day past the end of its month runs on: 30 February 2004 is one after the 29th, so it
    // shares its number with 1 March.
    EXPECT_EQ(DayNumber(3, 1, 2004), DayNumber(2, 30, 2004));
}

// Walking every day from 0000-01-01 to 2400-12-31 checks the day numbers, month ends, leap
// years and weekdays against each other: each step is one more day and one more weekday.
TEST(Calendar, DayNumbersCountEveryDay) {
    sql_date d(0, 1, 1);
    int32_t expected = 0;
    int weekday = 6; // 0000-01-01 is a Saturday
    while (d.year <= 2400) {
        // ASSERT ends the test at the first mismatch; with EXPECT one wrong step would be reported
        // again for each later day, out of some 877,000.
        ASSERT_TRUE(d.IsValid());
        ASSERT_EQ(expected, d.GetDayNumber()) << d.year << "-" << d.month << "-" << d.day;
        ASSERT_EQ(weekday, d.DayOfWeek());
        d.NextDay();
        ++expected;
        weekday = (weekday + 1) % 7;
    }
    EXPECT_TRUE(SameDate(sql_date(2401, 1, 1), d));
}

// Weekdays run from 0 for Sunday to 6 for Saturday, and the time of day has no influence.
TEST(Calendar, Weekdays) {
    EXPECT_EQ(6, sql_date(2000, 1, 1).DayOfWeek());
    EXPECT_EQ(0, sql_date(2000, 1, 2).DayOfWeek());
    EXPECT_EQ(5, sql_date(2004, 3, 5).DayOfWeek());
    EXPECT_EQ(0, sql_datetime(2000, 1, 2, 23, 0, 0).DayOfWeek());
}

TEST(Calendar, DayMoves) {
    struct Case {
        sql_date from;
        int32_t days;
        sql_date to;
    } cases[] = {
        {{2004, 3, 1}, -1, {2004, 2, 29}},     {{1999, 12, 31}, 1, {2000, 1, 1}},
        {{2000, 1, 1}, -1, {1999, 12, 31}},    {{2005, 2, 28}, 1, {2005, 3, 1}},
        {{2004, 2, 28}, 1, {2004, 2, 29}},     {{2100, 2, 28}, 1, {2100, 3, 1}},
        {{2000, 2, 28}, 1, {2000, 2, 29}},     {{2004, 1, 31}, 30, {2004, 3, 1}},
        {{2004, 3, 1}, 365, {2005, 3, 1}},     {{2005, 3, 1}, -365, {2004, 3, 1}},
        {{1899, 12, 31}, 73050, {2100, 1, 1}}, {{2004, 7, 15}, 0, {2004, 7, 15}},
    };
    for (const Case& c : cases) {
        sql_date d = c.from;
        d.AddDays(c.days);
        EXPECT_TRUE(SameDate(c.to, d)) << "AddDays " << c.days;
        d = c.from;
        // The negated count makes SubtractDays take negative amounts wherever AddDays took
        // positive ones, so both must accept either sign.
        d.SubtractDays(-c.days);
        EXPECT_TRUE(SameDate(c.to, d)) << "SubtractDays " << -c.days;
        // The distance is the receiver minus the argument: 1 March 2004 from 1 February is 29, the
        // other way round -29.
        EXPECT_EQ(c.days, c.to.DaysBetween(c.from));
    }
    sql_date a(2004, 3, 1), b(2004, 3, 1);
    a.PreviousDay();
    b.AddDays(-1);
    EXPECT_TRUE(SameDate(a, b));
    EXPECT_EQ(29, sql_date(2004, 3, 1).DaysBetween(sql_date(2004, 2, 1)));
    EXPECT_EQ(-29, sql_date(2004, 2, 1).DaysBetween(sql_date(2004, 3, 1)));
}

TEST(Calendar, InvalidDatesMoveDayByDay) {
    // 30 February is kept as given and steps into March.
    sql_date d(2004, 2, 30);
    d.NextDay();
    EXPECT_TRUE(SameDate(sql_date(2004, 3, 1), d));
    d = sql_date(2004, 2, 30);
    // The first step reaches 1 March and the second 2 March. Going through day numbers would land
    // on 3 March, since 30 February already has the number of 1 March.
    d.AddDays(2);
    EXPECT_TRUE(SameDate(sql_date(2004, 3, 2), d));
    d = sql_date(2004, 2, 30);
    d.AddDays(-1);
    EXPECT_TRUE(SameDate(sql_date(2004, 2, 29), d));
}

TEST(Calendar, FixedDates) {
    EXPECT_TRUE(SameDate(sql_date(1899, 12, 31), sql_date::MinimumDate()));
    EXPECT_TRUE(SameDate(sql_date(2100, 1, 1), sql_date::MaximumDate()));
    EXPECT_EQ(-1, sql_date::MinimumDate().Compare(sql_date::MaximumDate()));
}

TEST(Calendar, Comparisons) {
    EXPECT_EQ(0, sql_date(2004, 3, 5).Compare(sql_date(2004, 3, 5)));
    // The year decides before the month and the month before the day, so December 2003 sorts
    // before January 2004.
    EXPECT_EQ(-1, sql_date(2003, 12, 31).Compare(sql_date(2004, 1, 1)));
    EXPECT_EQ(1, sql_date(2004, 2, 1).Compare(sql_date(2004, 1, 31)));
    EXPECT_EQ(-1, sql_date(-1, 12, 31).Compare(sql_date(0, 1, 1))); // the year is signed
    EXPECT_EQ(1, sql_time(10, 0, 1).Compare(sql_time(10, 0, 0)));
    EXPECT_EQ(-1, sql_time(9, 59, 59).Compare(sql_time(10, 0, 0)));
    EXPECT_TRUE(sql_time(1, 2, 3) == sql_time(1, 2, 3));

    sql_datetime a = DT(2004, 3, 5, 10, 0, 0), b = a;
    b.fraction = 1;
    EXPECT_EQ(-1, a.Compare(b));
    EXPECT_FALSE(a == b);
    EXPECT_EQ(0, a.SecondsBetween(b)); // the fraction does not count here
    EXPECT_EQ(1, DT(2004, 3, 6, 0, 0, 0).Compare(DT(2004, 3, 5, 23, 59, 59)));
}

TEST(Calendar, TimeValidity) {
    EXPECT_TRUE(sql_time(23, 59, 59).IsValid());
    EXPECT_FALSE(sql_time(24, 0, 0).IsValid());
    EXPECT_FALSE(sql_time(0, 60, 0).IsValid());
    EXPECT_FALSE(sql_time(0, 0, 60).IsValid());
    EXPECT_TRUE(DT(2004, 2, 29, 23, 59, 59).IsValid());
    EXPECT_FALSE(DT(2005, 2, 29, 12, 0, 0).IsValid());
    EXPECT_FALSE(DT(2004, 2, 29, 24, 0, 0).IsValid());
}

// 2004 has 366 days, so 366 * 86400 + 3661 seconds from its first midnight end one year, one hour,
// one minute and one second later. Going back 61 seconds from midnight on 1 March crosses into 29
// February at 23:58:59.
TEST(Calendar, SecondMoves) {
    struct Case {
        sql_datetime from;
        int64_t seconds;
        sql_datetime to;
    } cases[] = {
        {DT(2004, 2, 28, 10, 0, 0), 3600 * 24, DT(2004, 2, 29, 10, 0, 0)},
        {DT(2004, 3, 1, 0, 0, 0), -61, DT(2004, 2, 29, 23, 58, 59)},
        {DT(2004, 3, 1, 0, 0, 0), -60, DT(2004, 2, 29, 23, 59, 0)},
        {DT(2004, 3, 1, 0, 0, 0), -3600, DT(2004, 2, 29, 23, 0, 0)},
        {DT(2004, 3, 1, 0, 0, 0), -86400, DT(2004, 2, 29, 0, 0, 0)},
        {DT(2004, 3, 1, 0, 0, 0), -86401, DT(2004, 2, 28, 23, 59, 59)},
        {DT(2004, 12, 31, 23, 59, 59), 1, DT(2005, 1, 1, 0, 0, 0)},
        {DT(2004, 12, 31, 23, 59, 30), 59, DT(2005, 1, 1, 0, 0, 29)},
        {DT(2004, 1, 1, 0, 0, 0), 366LL * 86400 + 3661, DT(2005, 1, 1, 1, 1, 1)},
        {DT(2005, 1, 1, 1, 1, 1), -(366LL * 86400 + 3661), DT(2004, 1, 1, 0, 0, 0)},
        {DT(2004, 6, 15, 12, 30, 30), 0, DT(2004, 6, 15, 12, 30, 30)},
    };
    for (const Case& c : cases) {
        sql_datetime d = c.from;
        d.AddSeconds(c.seconds);
        EXPECT_EQ(0, d.Compare(c.to)) << "AddSeconds " << c.seconds;
        d = c.from;
        d.SubtractSeconds(-c.seconds);
        EXPECT_EQ(0, d.Compare(c.to)) << "SubtractSeconds " << -c.seconds;
        EXPECT_EQ(c.seconds, c.to.SecondsBetween(c.from));
    }
}

// Moving forth and back by pseudo-random amounts always returns to the start, and the distance
// is what was moved.
TEST(Calendar, SecondMovesRoundTrip) {
    std::srand(7);
    sql_datetime start = DT(2003, 11, 30, 22, 45, 10);
    for (int i = 0; i < 2000; ++i) {
        // Widening before the shift keeps it from overflowing an int. The shift stretches the
        // range where RAND_MAX is only 32767, to about 97 days, and the remainder keeps moves
        // under three leap years.
        int64_t n = (static_cast<int64_t>(std::rand()) << 8) % (3LL * 366 * 86400);
        sql_datetime d = start;
        d.AddSeconds(n);
        ASSERT_TRUE(d.IsValid());
        ASSERT_EQ(n, d.SecondsBetween(start));
        d.SubtractSeconds(n);
        ASSERT_EQ(0, d.Compare(start)) << n;
    }
}

TEST(Calendar, TimeTRoundTrip) {
    sql_datetime d = DT(2004, 7, 15, 13, 45, 30);
    time_t moment = d.ToTimeT();
    EXPECT_EQ(0, sql_datetime(moment).Compare(d));
    sql_datetime later = d;
    later.AddSeconds(90061);
    // 90061 is 86400 + 3600 + 60 + 1: a day, an hour, a minute and a second.
    EXPECT_EQ(90061, later.ToTimeT() - moment);

    sql_datetime now = sql_datetime::Now();
    EXPECT_TRUE(now.IsValid());
    EXPECT_EQ(0u, now.fraction);
    // Today is read after Now, so at the turn of a year it may already be one year ahead; testing
    // for equality could then fail.
    EXPECT_LE(now.year, sql_date::Today().year);
}

TEST(Calendar, UnconvertibleMomentIsClockError) {
    // A moment whose year does not fit the C library's broken-down time.
    time_t huge = static_cast<time_t>(1) << 62;
    try {
        sql_datetime d(huge);
        FAIL() << "converted";
    } catch (const VSQLHardException& e) {
        EXPECT_EQ(272, e.GetCode());
        EXPECT_EQ(u"sql_datetime::Now: cannot get time", e.GetMessage());
    }
}
