// Date ranges with open ends, time ranges from a start and hours, and durations.
#include "business/base/VBLDateRange.h"
#include "business/RefusalCheck.h"
#include "business/base/VBLObjectException.h"
#include "data/VSQLException.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Pins down the boundary rules of the date, time and duration types. Date ranges include both end
// days and treat the minimum and maximum dates as open ends; their checked setters refuse a start
// after the end. Time ranges derive an end time from a start and a VBLDuration, dropping whole
// days. Null input is handled differently by each type, so the tests check construction,
// assignment and reading separately.
VSQLDate D(int year, int month, int day) {
    return VSQLDate(year, month, day);
}

std::string Text(const VSQLDatum& date) {
    return Vantrel::WideToUtf8(date.ToString()).GetText();
}

} // namespace

TEST(VBLDateRange, InclusiveEndsOverlapAndContainment) {
    const VBLDateRange march(D(2026, 3, 1), D(2026, 3, 31));
    struct Case {
        VBLDateRange other;
        bool overlaps;
        bool contains;
    };
    // Sharing a single day is enough to overlap, while ranges on adjacent days do not. Containment
    // needs both ends inside March, so a range with an open end overlaps March without being
    // contained in it.
    const Case cases[] = {
        {VBLDateRange(D(2026, 3, 31), D(2026, 4, 30)), true, false}, // share the last day
        {VBLDateRange(D(2026, 2, 1), D(2026, 3, 1)), true, false},   // share the first day
        {VBLDateRange(D(2026, 4, 1), D(2026, 4, 30)), false, false}, // meets at the end
        {VBLDateRange(D(2026, 2, 1), D(2026, 2, 28)), false, false}, // meets at the start
        {VBLDateRange(D(2026, 3, 10), D(2026, 3, 10)), true, true},  // one day inside
        {VBLDateRange(D(2026, 3, 1), D(2026, 3, 31)), true, true},   // the same days
        {VBLDateRange(), true, false},                               // open at both ends
        {VBLDateRange(D(2026, 3, 31)), true, false},                 // open end from the last day
    };
    for (const Case& c : cases) {
        const std::string where = Text(c.other.GetStartDate()) + ".." + Text(c.other.GetEndDate());
        EXPECT_EQ(c.overlaps, march.Overlaps(c.other)) << where;
        // Overlap must not depend on which range is asked; containment has a direction and is
        // checked one way here.
        EXPECT_EQ(c.overlaps, c.other.Overlaps(march)) << where << " (symmetric)";
        EXPECT_EQ(c.contains, march.ContainsRange(c.other)) << where;
    }
    EXPECT_TRUE(VBLDateRange().ContainsRange(march));

    // The element type of the list is deduced from the entry that names std::pair, so one entry
    // has to keep the name.
    for (auto [date, inside] : {std::pair{D(2026, 2, 28), false},
                                {D(2026, 3, 1), true},
                                {D(2026, 3, 31), true},
                                {D(2026, 4, 1), false}})
        EXPECT_EQ(inside, march.ContainsDate(date)) << Text(date);
    EXPECT_TRUE(march.StartsBefore(VBLDateRange(D(2026, 3, 2), D(2026, 3, 5))));
    // Both comparisons are strict: a range neither starts before nor ends after itself.
    EXPECT_FALSE(march.StartsBefore(march));
    EXPECT_TRUE(march.EndsAfter(VBLDateRange(D(2026, 3, 2), D(2026, 3, 30))));
    EXPECT_FALSE(march.EndsAfter(march));
}

TEST(VBLDateRange, OpenEndsAndDifference) {
    const VBLDateRange open;
    EXPECT_TRUE(open.IsStartOpen());
    EXPECT_TRUE(open.IsEndOpen());
    for (const VSQLDatum& date :
         {VSQLDatum(D(1899, 12, 31)), VSQLDatum(D(1970, 1, 1)), VSQLDatum(D(2100, 1, 1))})
        EXPECT_TRUE(open.ContainsDate(date));
    // Open ends given as plain dates are open all the same, and equal to the bounds.
    const VBLDateRange plain(D(1899, 12, 31), D(2100, 1, 1));
    // Openness is decided by the date itself, not by which constructor was used.
    EXPECT_TRUE(plain.IsStartOpen() && plain.IsEndOpen());
    EXPECT_TRUE(plain == open);

    // Covers both ends open, only the end open, and only the start open; one open end is enough
    // for the refusal.
    for (const VBLDateRange& range :
         {open, VBLDateRange(D(2026, 1, 1)), VBLDateRange(VSQLDatum::MinDate(), D(2026, 1, 1))})
        ExpectRefused([&] { range.GetDifference(); }, 615,
                      u"VBLDateRange::GetDifference - Start date and end date cannot be infinite.");

    // The difference is end minus start, not the number of days covered. A single day gives 0, and
    // the 366 days of 2024 give 365.
    EXPECT_EQ(0, VBLDateRange(D(2026, 3, 5), D(2026, 3, 5)).GetDifference());
    EXPECT_EQ(365, VBLDateRange(D(2024, 1, 1), D(2024, 12, 31)).GetDifference()) << "leap year";
    EXPECT_FALSE(VBLDateRange(D(2026, 3, 5)) == VBLDateRange(D(2026, 3, 6)));
    EXPECT_TRUE(VBLDateRange(D(2026, 3, 5)) != VBLDateRange(D(2026, 3, 6)));
}

TEST(VBLDateRange, CheckedSettersRefuseAStartAfterTheEndAndChangeNothing) {
    ExpectRefused([] { VBLDateRange(D(2026, 3, 2), D(2026, 3, 1)); }, 604,
                  u"VBLDateRange::VBLDateRange - Start Date After End Date.");

    VBLDateRange range(D(2026, 3, 1), D(2026, 3, 31));
    // A copy taken before the refused calls shows that none of them changed the range part of the
    // way.
    const VBLDateRange before = range;
    ExpectRefused([&] { range.SetStartDate(D(2026, 4, 1)); }, 604,
                  u"VBLDateRange::SetStartDate - Start Date After End Date.");
    ExpectRefused([&] { range.SetEndDate(D(2026, 2, 28)); }, 604,
                  u"VBLDateRange::SetEndDate - Start Date After End Date.");
    ExpectRefused([&] { range.SetStartDateAndEndDate(D(2026, 5, 2), D(2026, 5, 1)); }, 604,
                  u"VBLDateRange::SetStartDateAndEndDate - Start Date After End Date.");
    EXPECT_TRUE(range == before);

    range.SetStartDate(D(2026, 3, 31)); // equal ends are allowed
    range.SetEndDate(D(2026, 3, 31));
    EXPECT_EQ(0, range.GetDifference());
    // Moving to June needs both dates at once: the end is still 31 March, so setting the start to
    // 1 June alone would be refused. The result is 30 - 1 = 29.
    range.SetStartDateAndEndDate(D(2026, 6, 1), D(2026, 6, 30));
    EXPECT_EQ(29, range.GetDifference());
    // The unchecked setters take what they are given.
    range.AssignStartDate(D(2026, 7, 1));
    // The start is now 1 July and the end still 30 June, an order that the checked setters would
    // have refused with code 604.
    EXPECT_EQ(0, CompareDates(range.GetStartDate(), D(2026, 7, 1)));

    // A null date is the datum's null error, not a comparison.
    EXPECT_THROW(range.SetEndDate(VSQLDatum::VSQLDatumOfType(TYPE_DATE | SQL_NULLABLE)),
                 VSQLHardException);
}

TEST(VBLTimeRange, EndFromStartAndHoursWithinTheDay) {
    struct Case {
        sql_time start;
        double hours;
        sql_time end;
    };
    // The end is start plus hours, taken within 24 hours. For example, 0.125 hours is 7 minutes 30
    // seconds, so 10:00:50 becomes 10:08:20. The 49.75 hours are two days and 1:45, which takes
    // 8:15 to 10:00.
    const Case cases[] = {
        {{23, 30, 0}, 1.0, {0, 30, 0}},    // past midnight, the day is not carried
        {{10, 59, 50}, 0.5, {11, 29, 50}}, // minutes carry into the hour
        {{10, 45, 40}, 0.25, {11, 0, 40}},
        {{10, 0, 50}, 0.125, {10, 8, 20}}, // the 30 seconds carry into the minute
        {{8, 0, 0}, 0.0, {8, 0, 0}},
        {{8, 15, 0}, 49.75, {10, 0, 0}}, // whole days drop out
    };
    for (const Case& c : cases) {
        const VBLTimeRange range(VSQLTime::VSQLTimeFromValue(c.start), VBLDuration(c.hours));
        EXPECT_EQ(c.end, range.GetEndTime().ValueTime())
            << c.start.hour << ":" << c.start.minute << ":" << c.start.second << " + " << c.hours;
        // Working out the end must leave the start as given.
        EXPECT_EQ(c.start, range.GetStartTime().ValueTime());
    }
    // Hours cannot be added to a null start, so this constructor refuses it.
    ExpectRefused([] { VBLTimeRange(VSQLTime(SQL_NULLABLE), VBLDuration(1.0)); }, 637,
                  u"VBLTimeRange::VBLTimeRange - Start time is null.");
    const VBLTimeRange empty;
    EXPECT_TRUE(empty.IsStartTimeNull() && empty.IsEndTimeNull());
    // With start and end both given, a null end is accepted and stays null.
    const VBLTimeRange given(VSQLTime::VSQLTimeFromValue({9, 0, 0}), VSQLTime(SQL_NULLABLE));
    EXPECT_FALSE(given.IsStartTimeNull());
    EXPECT_TRUE(given.IsEndTimeNull());
}

TEST(VBLDuration, HoursAddSubtractAndNullCountsAsZero) {
    // Constructing from a null number gives 0 hours, so adding it leaves 7.5 unchanged.
    const VBLDuration fromNull{VSQLNumeric(SQL_NULLABLE)};
    EXPECT_EQ(0.0, fromNull.GetHours());
    VBLDuration total(7.5);
    total += fromNull;
    EXPECT_EQ(7.5, total.GetHours());
    total += VBLDuration(VSQLNumeric::VSQLNumericFromValue(sql_numeric(1.25)));
    total -= VBLDuration(0.75);
    // 7.5 + 1.25 - 0.75 = 8. These fractions are exact in binary, so plain equality holds.
    EXPECT_EQ(8.0, total.GetHours());
    EXPECT_TRUE(total == VBLDuration(8.0));
    EXPECT_EQ(0.0, VBLDuration().GetHours());

    // Assigning a null datum makes the duration null; reading it is the datum's null error.
    total = VSQLNumeric(SQL_NULLABLE);
    // Unlike construction, assignment keeps the null, and the error comes only when the hours are
    // read.
    EXPECT_THROW(total.GetHours(), VSQLHardException);
    // Setting a number makes the duration readable again.
    total.SetHours(2.0);
    EXPECT_EQ(2.0, total.GetHours());
}
