// The overtime templates and time slices on fake rule input.
#include "business/FakeTimesheetData.h"
#include "business/OvertimeWorkedExamples.h"
#include "business/RefusalCheck.h"
#include "business/base/VBLDateRange.h"
#include "business/rules/OvertimeRuleTemplate.h"

#include "base/Exception.h"

#include <gtest/gtest.h>

using namespace Vantrel;

// Found by argument lookup from the standard containers' comparisons.
static bool operator==(const OvertimeSlice& a, const OvertimeSlice& b) {
    // Exact equality on doubles works here because the bounds and rates in these tests are whole
    // numbers or halves, which binary floating point holds without rounding.
    return a.Start == b.Start && a.End == b.End && a.Rate == b.Rate;
}

namespace {

// Sunday 15 March 2026.
VSQLDate FirstSunday() {
    return VSQLDate(2026, 3, 15);
}

// Returns a copy of the recorded entries and leaves the caller's result filled, so a test can
// compare the entries and still check the start and end dates the template set.
std::vector<RecordedEntry> ApplyTemplate(int type,
                                         const IOvertimeRuleTemplateParameters& parameters,
                                         ITimesheetData& data, RecordingResult& result) {
    OvertimeRuleTemplateFactory().GetOvertimeRuleTemplate(type)->Apply(data, parameters, result);
    return result.entries;
}

// Used as the failure message of a comparison, where it shows hours, rate, kind and day index in
// the order the expected entries are written.
std::string Describe(const std::vector<RecordedEntry>& entries) {
    std::string text;
    for (const RecordedEntry& e : entries)
        text += "(" + std::to_string(e.hours) + "h @" + std::to_string(e.rate) + " kind " +
                std::to_string(e.kind) + " day " + std::to_string(e.dayIndex) + ") ";
    return text;
}

// Adds the slices in the order given and sorts nothing, so a test can hand over an unsorted list
// on purpose.
OvertimeSliceList Slices(std::vector<OvertimeSlice> slices) {
    OvertimeSliceList list;
    for (const OvertimeSlice& slice : slices)
        list.Add(slice);
    return list;
}

std::vector<OvertimeSlice> Contents(const OvertimeSliceList& list) {
    std::vector<OvertimeSlice> slices;
    for (unsigned int i = 0; i < list.GetCount(); ++i)
        slices.push_back(list.Get(i));
    return slices;
}

} // namespace

TEST(OvertimeTemplate, WorkedExamples) {
    for (const OvertimeExample& example : OvertimeExamples()) {
        SCOPED_TRACE(example.name);
        // One fake day per hours value, starting on the Sunday, so a day index of 1 in the
        // expected entries is a Monday and 6 a Saturday.
        FakeTimesheetData data(FirstSunday(), WorkHours(example.hours));
        RecordingResult result;
        const std::vector<RecordedEntry> entries =
            ApplyTemplate(example.type, *example.parameters(), data, result);
        EXPECT_EQ(entries, example.expected) << Describe(entries);
        // Every template dates its entries from the covering weeks (or the period, which is
        // the same here).
        EXPECT_EQ(CompareDates(result.start, FirstSunday()), 0);
        // The end date is inclusive, hence the minus one: 7 values end on 21 March, 14 values on
        // 28 March.
        EXPECT_EQ(CompareDates(result.end,
                               FirstSunday().PlusDays(static_cast<int>(example.hours.size()) - 1)),
                  0);
    }
}

// Entries of the slice-based templates count days from the first Sunday of the covering
// weeks; Single Condition per day and per period counts from the period's first day.
TEST(OvertimeTemplate, DayIndexesOfWeeksAndOfThePeriod) {
    using namespace overtime_examples;
    // A period from Wednesday 18 to Thursday 26 March in weeks from Sunday 15 to Saturday 28.
    const std::vector<double> hours{0, 0, 0, 9, 9, 0, 0, 0, 9, 9, 9, 9, 0, 0};
    // The 3 and the 9 place the period inside the two weeks: it starts 3 days after the Sunday, on
    // 18 March, and runs for 9 days, to 26 March.
    FakeTimesheetData data(FirstSunday(), WorkHours(hours), 3, 9);

    RecordingResult weekly;
    // A weekly start of 0 is passed by both weeks, so the daily limit alone decides and a 9-hour
    // day leaves 1 hour. Index 3 is Wednesday 18 March and index 11 is Thursday 26 March.
    EXPECT_EQ(ApplyTemplate(5, *And(8, 0, 1.5), data, weekly),
              (std::vector<RecordedEntry>{{1, 1.5, 0, 3},
                                          {1, 1.5, 0, 4},
                                          {1, 1.5, 0, 8},
                                          {1, 1.5, 0, 9},
                                          {1, 1.5, 0, 10},
                                          {1, 1.5, 0, 11}}));
    EXPECT_EQ(CompareDates(weekly.start, FirstSunday()), 0);

    RecordingResult daily;
    // The same six days as above, each index lower by 3 because counting starts on 18 March: 3
    // becomes 0, 8 becomes 5 and 11 becomes 8.
    EXPECT_EQ(ApplyTemplate(2, *Single(0, 8, 1.5), data, daily),
              (std::vector<RecordedEntry>{{1, 1.5, 0, 0},
                                          {1, 1.5, 0, 1},
                                          {1, 1.5, 0, 5},
                                          {1, 1.5, 0, 6},
                                          {1, 1.5, 0, 7},
                                          {1, 1.5, 0, 8}}));
    EXPECT_EQ(CompareDates(daily.start, VSQLDate(2026, 3, 18)), 0);
    EXPECT_EQ(CompareDates(daily.end, VSQLDate(2026, 3, 26)), 0);
}

TEST(OvertimeTemplate, SingleConditionDayKinds) {
    // Monday a holiday, Tuesday a weekly day off, Wednesday and Thursday work days; 10 hours
    // each.
    std::vector<FakeDayValues> days{{0}, {10, 0, true}, {10, 0, false, true}, {10}, {10}, {0}, {0}};
    struct Case {
        const char* name;
        bool all, work, off, holidays;
        std::vector<int> daysWithOvertime;
    } cases[] = {
        {"AllDays", true, false, false, false, {1, 2, 3, 4}},
        {"WorkDays", false, true, false, false, {3, 4}},
        {"WeeklyDaysOff", false, false, true, false, {2}},
        {"Holidays", false, false, false, true, {1}},
        {"HolidaysAndDaysOff", false, false, true, true, {1, 2}},
        {"None", false, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The period type is left at its default, which has to be the per-day one for these
        // results: each selected 10-hour day then gives its own entry, in date order. With no flag
        // set, no day is selected and the list stays empty.
        SingleConditionOvertimeRuleTemplateParameters p;
        p.SetHours(8);
        p.SetRate(1.5);
        p.SetAllDays(c.all);
        p.SetWorkDays(c.work);
        p.SetWeeklyDaysOff(c.off);
        p.SetHolidays(c.holidays);
        FakeTimesheetData data(FirstSunday(), days);
        RecordingResult result;
        std::vector<int> found;
        for (const RecordedEntry& e : ApplyTemplate(2, p, data, result))
            found.push_back(e.dayIndex);
        EXPECT_EQ(found, c.daysWithOvertime);
    }
}

TEST(OvertimeTemplate, DailyDayRulesByKindOfDay) {
    using namespace overtime_examples;
    // Sunday and Saturday carry no flag and therefore count as work days. The holiday is a Monday
    // and the day off a Tuesday, so a rule for "Monday" must still match by weekday although that
    // day is a holiday.
    std::vector<FakeDayValues> days{{10}, {10, 0, true}, {10, 0, false, true}, {10}, {0},
                                    {0},  {10}};
    struct Case {
        const char16_t* day;
        std::vector<int> daysWithOvertime;
    } cases[] = {
        {u"All Days", {0, 1, 2, 3, 6}},
        {u"Work Days", {0, 3, 6}},
        {u"Weekly Days Off", {2}},
        {u"HOLIDAYS", {1}},
        {u"Sunday", {0}},
        {u"Monday", {1}},
        {u"Saturday", {6}},
    };
    for (const Case& c : cases) {
        // The day text is converted only for the trace. "HOLIDAYS" in capitals also checks that
        // day texts match without regard to case.
        SCOPED_TRACE(WideToUtf8(c.day).GetText());
        FakeTimesheetData data(FirstSunday(), days);
        RecordingResult result;
        std::vector<int> found;
        for (const RecordedEntry& e :
             ApplyTemplate(6, *Daily({DayRule(c.day, {{8, 1.5}})}), data, result))
            found.push_back(e.dayIndex);
        EXPECT_EQ(found, c.daysWithOvertime);
    }
}

// A failing pass leaves the result as it was: no dates, no entries.
TEST(OvertimeTemplate, RefusalsLeaveTheResultUntouched) {
    using namespace overtime_examples;
    FakeTimesheetData data(FirstSunday(), WorkHours({0, 10, 0, 0, 0, 0, 0}));
    RecordingResult result;
    try {
        // "Payday" is neither a kind of day nor a weekday name. The 10 hours on Monday give the
        // rule something to work on, so an ignored day text could not go unnoticed as an empty
        // week.
        ApplyTemplate(6, *Daily({DayRule(u"Payday", {{8, 1.5}})}), data, result);
        FAIL() << "an unknown day text was accepted";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(e.GetCode(), ERROR_NEVERHERE);
    }
    // A day rule counted but not held.
    auto missing = std::make_shared<DailyOvertimeRuleTemplateParameters>();
    // The count is set without an AddDay, so reading the first day rule goes past the end of the
    // held rules and raises the range error.
    missing->SetDayCount(1);
    try {
        ApplyTemplate(6, *missing, data, result);
        FAIL() << "a missing day rule was read";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(e.GetCode(), ERROR_OUTOFRANGE);
    }
    // Both failed calls above shared this one result, so these checks cover the two of them
    // together.
    EXPECT_TRUE(result.start.IsNull());
    EXPECT_TRUE(result.end.IsNull());
    EXPECT_TRUE(result.entries.empty());

    // Single Condition with a period type it does not know sets nothing.
    EXPECT_TRUE(ApplyTemplate(2, *Single(3, 0, 1.5), data, result).empty());
    EXPECT_TRUE(result.start.IsNull());
}

TEST(OvertimeTemplate, FactoryKnowsSixTypes) {
    const char* names[] = {"California Overtime",          "Single Condition Overtime",
                           "BiConditionalOrBoth Overtime", "BiConditionalOrGreaterNumber Overtime",
                           "BiConditionalAnd Overtime",    "Daily Overtime"};
    OvertimeRuleTemplateFactory factory;
    for (int type = 1; type <= 6; ++type) {
        // The factory hands out the template by its applying interface; the name and type belong
        // to a second interface, reached by a cast that gives null when a template lacks it. The
        // assertion stops the test before the pointer is used.
        auto info = std::dynamic_pointer_cast<IOvertimeRuleTemplateInfo>(
            factory.GetOvertimeRuleTemplate(type));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetTemplateType().Value(), static_cast<uint32_t>(type));
        EXPECT_EQ(WideToUtf8(info->GetName()).GetText(), std::string(names[type - 1]));
    }
    // The values just outside 1 to 6 and a negative one must be refused, not mapped to a
    // neighbouring template.
    for (int type : {0, 7, -1})
        ExpectRefused([&] { factory.GetOvertimeRuleTemplate(type); }, 618,
                      u"OvertimeRuleTemplateFactory::GetOvertimeRuleTemplate - Unknown Template "
                      u"Type.");
}

// Where two slices overlap, the higher rate keeps the shared hours and the lower one is shortened,
// split or removed. In HigherRateInside, 8 to 14 at 1.5 around 10 to 12 at 2.0 becomes three
// slices: 8 to 10, 10 to 12 and 12 to 14.
TEST(OvertimeSliceList, ResolveOverlaps) {
    struct Case {
        const char* name;
        std::vector<OvertimeSlice> in, out;
    } cases[] = {
        {"HigherRateLater", {{8, 12, 1.5}, {10, 14, 2.0}}, {{8, 10, 1.5}, {10, 14, 2.0}}},
        {"HigherRateFirst", {{8, 12, 2.0}, {10, 14, 1.5}}, {{8, 12, 2.0}, {12, 14, 1.5}}},
        {"HigherRateInside",
         {{8, 14, 1.5}, {10, 12, 2.0}},
         {{8, 10, 1.5}, {10, 12, 2.0}, {12, 14, 1.5}}},
        {"LowerRateInside", {{8, 14, 2.0}, {10, 12, 1.5}}, {{8, 14, 2.0}}},
        {"SameSliceTwice", {{8, 12, 1.5}, {8, 12, 1.5}}, {{8, 12, 1.5}}},
        {"HigherRateToTheEnd", {{8, 14, 1.5}, {10, 14, 2.0}}, {{8, 10, 1.5}, {10, 14, 2.0}}},
        {"Unsorted",
         {{10, 14, 2.0}, {0, 4, 1.0}, {8, 12, 1.5}},
         {{0, 4, 1.0}, {8, 10, 1.5}, {10, 14, 2.0}}},
        {"Apart", {{0, 2, 1.5}, {3, 4, 2.0}}, {{0, 2, 1.5}, {3, 4, 2.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OvertimeSliceList list = Slices(c.in);
        list.ResolveOverlaps();
        // The comparison includes order, so the list must also come out sorted by start, as the
        // Unsorted case shows.
        EXPECT_EQ(Contents(list), c.out);
    }
}

TEST(OvertimeSliceList, CutOverlapsLetsTheLaterStartWin) {
    OvertimeSliceList list = Slices({{10, 14, 1.5}, {8, 14, 2.0}});
    // Rates play no part here: the slice from 8 ends at 10, where the next one starts, although it
    // pays 2.0 against 1.5. ResolveOverlaps would have kept it whole.
    list.CutOverlaps();
    EXPECT_EQ(Contents(list), (std::vector<OvertimeSlice>{{8, 10, 2.0}, {10, 14, 1.5}}));

    // Equal starts keep their order; the first is cut to nothing.
    list = Slices({{8, 12, 1.5}, {8, 14, 2.0}});
    list.CutOverlaps();
    // The slice cut to nothing stays in the list as 8 to 8, so code that walks the list has to
    // cope with slices of zero length.
    EXPECT_EQ(Contents(list), (std::vector<OvertimeSlice>{{8, 8, 1.5}, {8, 14, 2.0}}));
}

TEST(OvertimeSliceList, ValueAndEntries) {
    OvertimeSliceList list = Slices({{12, 14, 2.0}, {8, 12, 1.5}});
    // Hours times rate, summed: 8 to 12 at 1.5 gives 6 and 12 to 14 at 2.0 gives 4, together 10,
    // whatever the order of the slices.
    EXPECT_DOUBLE_EQ(list.Value(14), 4 * 1.5 + 2 * 2.0);
    EXPECT_DOUBLE_EQ(Slices({{8, 14, 1.5}}).Value(14), 9);
    EXPECT_DOUBLE_EQ(OvertimeSliceList().Value(14), 0);

    RecordingResult result;
    // Slices of one rate are merged into one entry even with a gap between them: 2 hours and 1
    // hour at 1.5 become 3. The second argument is the day index of the entries.
    Slices({{0, 2, 1.5}, {3, 4, 1.5}, {4, 6, 2.0}}).AddToResult(result, 3);
    EXPECT_EQ(result.entries, (std::vector<RecordedEntry>{{3, 1.5, 0, 3}, {2, 2.0, 0, 3}}));

    // A rate whose slices add up to nothing, and a rate of 0, give no entry.
    result.entries.clear();
    Slices({{8, 8, 1.5}, {0, 5, 0}, {8, 9, 2.0}}).AddToResult(result, 1);
    EXPECT_EQ(result.entries, (std::vector<RecordedEntry>{{1, 2.0, 0, 1}}));

    OvertimeSliceList copy = Slices({{1, 2, 3}});
    // Assigning a list to itself must not clear the source before copying it; the count of 1 below
    // shows that the slice survived.
    copy.Assign(copy);
    EXPECT_EQ(copy.GetCount(), 1u);
    // With one slice held, index 1 is the first one past the end.
    EXPECT_THROW(copy.Get(1), Vantrel::Exception);
}
