// Period definitions: where a period that begins on a day ends, for each kind, and the checks
// of kinds and offsets.
#include "business/organisation/VBLTimesheetPeriodDefinition.h"
#include "business/RefusalCheck.h"
#include "business/base/VBLDateRange.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Definition = VBLTimesheetPeriodDefinition;

VSQLDate D(int year, int month, int day) {
    return VSQLDate(year, month, day);
}

// Dates are compared as text so that a failed check prints them readably.
std::string Text(const VSQLDatum& date) {
    return Vantrel::WideToUtf8(date.ToString()).GetText();
}

} // namespace

// Checks GetPeriodEndDate for a period that begins on the given day, which need not be a regular
// start. The end is the last day inside the period, not the first day after it.
TEST(VBLTimesheetPeriodDefinition, PeriodEndDates) {
    struct Case {
        int kind;
        // Its meaning depends on the kind: a weekday from Sunday = 0 for weekly and biweekly, a
        // day of the month for semi-monthly and monthly, the month within the quarter from 0 for
        // quarterly, and a length in days for manual.
        int offset;
        VSQLDate day;
        // Weekly to quarterly kinds other than semi-monthly add an irregular start to the next
        // whole period. Biweekly from Monday 2 January with offset 3 runs to Wednesday the 4th and
        // then 14 days more, so it ends on the 17th. Semi-monthly and manual periods just stop at
        // the end of the current half or block.
        VSQLDate end;
        // Manual blocks are counted from this date: 2 to 15 January, 16 to 29 January, then from
        // the 30th. That is why 20 January ends on the 29th. Rows that leave it out get this
        // default.
        VSQLDate effective = D(2006, 1, 2);
    };
    const Case cases[] = {
        // Weekly from Monday: a Monday ends the same week, a Wednesday the next whole week.
        {Definition::Weekly, 1, D(2006, 1, 2), D(2006, 1, 8)},
        {Definition::Weekly, 1, D(2006, 1, 4), D(2006, 1, 15)},
        {Definition::Weekly, 6, D(2006, 1, 7), D(2006, 1, 13)},
        {Definition::BiWeekly, 0, D(2006, 1, 1), D(2006, 1, 14)},
        {Definition::BiWeekly, 3, D(2006, 1, 2), D(2006, 1, 17)},
        // Semi-monthly: halves from day 1 and 16, and from day 13 and 28.
        {Definition::SemiMonthly, 1, D(2006, 3, 1), D(2006, 3, 15)},
        {Definition::SemiMonthly, 1, D(2006, 3, 16), D(2006, 3, 31)},
        {Definition::SemiMonthly, 1, D(2006, 3, 20), D(2006, 3, 31)},
        {Definition::SemiMonthly, 13, D(2006, 12, 5), D(2006, 12, 12)},
        {Definition::SemiMonthly, 13, D(2006, 12, 13), D(2006, 12, 27)},
        {Definition::SemiMonthly, 13, D(2006, 12, 28), D(2007, 1, 12)},
        // Monthly: leap February, a start past the offset, a year end.
        {Definition::Monthly, 1, D(2008, 2, 1), D(2008, 2, 29)},
        {Definition::Monthly, 1, D(2008, 1, 15), D(2008, 2, 29)},
        {Definition::Monthly, 1, D(2006, 12, 15), D(2007, 1, 31)},
        {Definition::Monthly, 28, D(2007, 2, 28), D(2007, 3, 27)},
        {Definition::Monthly, 28, D(2007, 2, 10), D(2007, 3, 27)},
        // Quarterly.
        {Definition::Quarterly, 0, D(2006, 1, 1), D(2006, 3, 31)},
        {Definition::Quarterly, 0, D(2006, 1, 15), D(2006, 6, 30)},
        {Definition::Quarterly, 2, D(2006, 3, 1), D(2006, 5, 31)},
        {Definition::Quarterly, 2, D(2006, 12, 1), D(2007, 2, 28)},
        {Definition::Quarterly, 1, D(2006, 11, 1), D(2007, 1, 31)},
        // Manual blocks of 14 days from 2 January 2006.
        {Definition::Manual, 14, D(2006, 1, 2), D(2006, 1, 15)},
        {Definition::Manual, 14, D(2006, 1, 20), D(2006, 1, 29)},
        {Definition::Manual, 14, D(2006, 1, 29), D(2006, 1, 29)},
        {Definition::Manual, 14, D(2006, 1, 30), D(2006, 2, 12)},
    };
    for (const Case& c : cases) {
        const Definition definition(c.effective, c.kind, c.offset);
        EXPECT_EQ(Text(c.end), Text(definition.GetPeriodEndDate(c.day)))
            << "kind " << c.kind << " offset " << c.offset << " from " << Text(c.day);
    }
}

// From a period's first day, each next call from the day after the last end gives the next
// regular period: the starts fall on the kind's days and the lengths are the kind's.
TEST(VBLTimesheetPeriodDefinition, ChainsGiveRegularPeriods) {
    struct Case {
        int kind;
        int offset;
        // Must be a regular start of its kind, as it is also the effective date and the first pass
        // already checks it.
        VSQLDate first;
        // Shortest and longest regular period, both ends counted. Semi-monthly has 13 for 16 to 28
        // February and 16 for 16 to 31 January; quarterly with offset 1 has 89 for February to
        // April of a common year.
        int minDays;
        int maxDays;
    };
    const Case cases[] = {
        {Definition::Weekly, 3, D(2026, 1, 7), 7, 7},
        {Definition::BiWeekly, 0, D(2026, 1, 4), 14, 14},
        {Definition::SemiMonthly, 1, D(2026, 1, 1), 13, 16},
        {Definition::SemiMonthly, 13, D(2026, 1, 13), 13, 16},
        {Definition::Monthly, 28, D(2026, 1, 28), 28, 31},
        {Definition::Quarterly, 1, D(2026, 2, 1), 89, 92},
        {Definition::Manual, 10, D(2026, 1, 5), 10, 10},
    };
    for (const Case& c : cases) {
        const Definition definition(c.first, c.kind, c.offset);
        VSQLDatum start = c.first;
        // Sixty periods take the semi-monthly, monthly and quarterly chains through February 2028,
        // a leap month.
        for (int period = 0; period < 60; ++period) {
            const sql_date first = start.ValueDate();
            switch (c.kind) {
            case Definition::Weekly:
            case Definition::BiWeekly:
                EXPECT_EQ(c.offset, first.DayOfWeek()) << Text(start);
                break;
            case Definition::SemiMonthly:
                // The second half starts 15 days after the first, so offset 13 gives the 13th and
                // the 28th.
                EXPECT_TRUE(first.Day() == c.offset || first.Day() == c.offset + 15) << Text(start);
                break;
            case Definition::Monthly:
                EXPECT_EQ(c.offset, first.Day()) << Text(start);
                break;
            case Definition::Quarterly:
                EXPECT_EQ(1, first.Day()) << Text(start);
                // Months are counted from 0 here, so offset 1 allows February, May, August and
                // November.
                EXPECT_EQ(c.offset, (first.Month() - 1) % 3) << Text(start);
                break;
            // Manual blocks may start on any weekday or date, so only their length is checked.
            default:
                break;
            }
            const VSQLDatum end = definition.GetPeriodEndDate(start);
            // One is added because both ends belong to the period: 7 to 13 January are 6 days
            // apart but 7 days long.
            const int days = end.DaysBetween(start) + 1;
            EXPECT_GE(days, c.minDays) << "kind " << c.kind << " from " << Text(start);
            EXPECT_LE(days, c.maxDays) << "kind " << c.kind << " from " << Text(start);
            // The next start comes from the computed end, so one wrong end would also show in the
            // passes after it.
            start = end.NextDay();
        }
    }
}

TEST(VBLTimesheetPeriodDefinition, KindsAndOffsetsAreChecked) {
    const VSQLDate day = D(2026, 3, 16);
    struct Case {
        int kind;
        int offset;
        const char16_t* kindClass;
    };
    // Offsets just outside the ranges, plus a negative length. The limits 28 for monthly and 13
    // for semi-monthly (13 + 15 = 28) keep the start days within every February.
    const Case refused[] = {
        {1, -1, u"VBLTimesheetPeriodDefinitionWeekly"},
        {1, 7, u"VBLTimesheetPeriodDefinitionWeekly"},
        {2, 7, u"VBLTimesheetPeriodDefinitionBiWeekly"},
        {3, 0, u"VBLTimesheetPeriodDefinitionSemiMonthly"},
        {3, 14, u"VBLTimesheetPeriodDefinitionSemiMonthly"},
        {4, 0, u"VBLTimesheetPeriodDefinitionMonthly"},
        {4, 29, u"VBLTimesheetPeriodDefinitionMonthly"},
        {5, 3, u"VBLTimesheetPeriodDefinitionQuarterly"},
        {6, 0, u"VBLTimesheetPeriodDefinitionManual"},
        {6, -14, u"VBLTimesheetPeriodDefinitionManual"},
    };
    // The general class is built here, yet the message names the class of the kind.
    for (const Case& c : refused)
        ExpectRefused([&] { Definition(day, c.kind, c.offset); }, 618,
                      std::u16string(c.kindClass) + u"::SetOffset - Invalid offset.");
    // The kinds run from 1 to 6, so these are the nearest codes on either side.
    for (int kind : {0, 7})
        ExpectRefused(
            [&] { Definition(day, kind, 1); }, 618,
            u"VBLTimesheetPeriodDefinition::VBLTimesheetPeriodDefinition - Invalid type.");

    // The kind classes check the same ranges.
    ExpectRefused([&] { VBLTimesheetPeriodDefinitionWeekly(day, 7); }, 618,
                  u"VBLTimesheetPeriodDefinitionWeekly::SetOffset - Invalid offset.");
    ExpectRefused([&] { VBLTimesheetPeriodDefinitionMonthly(day, 29); }, 618,
                  u"VBLTimesheetPeriodDefinitionMonthly::SetOffset - Invalid offset.");
    const VBLTimesheetPeriodDefinitionQuarterly quarterly(day, 2);
    EXPECT_EQ(Definition::Quarterly, quarterly.GetKind());
    EXPECT_EQ(2, quarterly.GetOffset());
    // The effective date is kept as given and not moved to the start of a quarter.
    EXPECT_EQ(Text(D(2026, 3, 16)), Text(quarterly.GetEffectiveDate()));

    // A manual definition takes its length from a range; a one-day or open range has none.
    const VBLTimesheetPeriodDefinitionManual manual(VBLDateRange(D(2026, 1, 5), D(2026, 1, 19)));
    EXPECT_EQ(Definition::Manual, manual.GetKind());
    // The length is the difference of the two dates, 19 - 5 = 14, so the range's end day is not
    // counted.
    EXPECT_EQ(14, manual.GetOffset());
    EXPECT_EQ(Text(D(2026, 1, 5)), Text(manual.GetEffectiveDate()));
    EXPECT_EQ(14, Definition(D(2026, 1, 5), Definition::Manual, 14).GetOffset());
    // Equal dates differ by 0, which the offset check then refuses.
    ExpectRefused(
        [&] { VBLTimesheetPeriodDefinitionManual(VBLDateRange(D(2026, 1, 5), D(2026, 1, 5))); },
        618, u"VBLTimesheetPeriodDefinitionManual::SetOffset - Invalid offset.");
    // An open range already fails while the difference is taken, so the error is the range's 615
    // and not the offset's 618.
    ExpectRefused([&] { VBLTimesheetPeriodDefinitionManual(VBLDateRange(D(2026, 1, 5))); }, 615,
                  u"VBLDateRange::GetDifference - Start date and end date cannot be infinite.");
}
