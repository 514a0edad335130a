/*
 * Checks how the conditions of a timesheet rule judge the hours of a period, and how a rule
 * gathers their results. MakeCondition builds a condition from four text variables, and Holds
 * evaluates it on the period of a ValidationTestData. Tests change single days of that data
 * between evaluations, so the same condition is judged again on new hours. The later tests add
 * conditions to a VBLTimesheetRule and read the passed and failed messages from a
 * ValidationOutcome; with KeyLanguage a message shows as its key and arguments.
 */
#include "RefusalCheck.h"
#include "ValidationTestData.h"
#include "business/base/VBLDateRange.h"
#include "business/rules/TimesheetRuleStore.h"
#include "business/rules/ValidationRuleError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Narrow(const Vantrel::String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

VSQLDate Day(int year, int month, int day) {
    return VSQLDate::VSQLDateFromValue(sql_date(year, month, day));
}

// The values go in as plain text and nothing is refused at this point: an unknown operator or
// range, or a value that is no number, shows its effect only when the condition is evaluated or
// asked for its message.
std::shared_ptr<ITimesheetCondition> MakeCondition(const char16_t* range, const char16_t* dayTypes,
                                                   const char16_t* op, const char16_t* value) {
    // The store ends with this function, so the condition returned has to work without it.
    TimesheetRuleStore store(nullptr);
    auto condition = store.CreateCondition(0);
    condition->SetValue(u"range", range);
    condition->SetValue(u"dayTypes", dayTypes);
    condition->SetValue(u"operator", op);
    condition->SetValue(u"value", value);
    return condition;
}

// Ranges left at their default cut nothing off. Keep the order of the two: week and period
// conditions treat an assignment's dates differently from the user's own dates.
bool Holds(ITimesheetCondition& condition, ValidationTestData& data,
           const VBLDateRange& assignment = VBLDateRange(),
           const VBLDateRange& user = VBLDateRange()) {
    return condition.Evaluate(data.GetPeriod(), assignment, user);
}

// A day from the first of April 2026 (a Wednesday): 1 is the first.
VSQLDate April(int day) {
    return Day(2026, 4, day);
}

} // namespace

// The tolerance favours the operators that include equality and narrows the strict ones: 7.996 is
// 0.004 short of 8 and passes ">=", while 8.004 is not yet ">" 8. "=>" and "=<" are no operators,
// so they give false even for 9 against 8 and 7 against 8.
TEST(TimesheetConditionCompare, OperatorsAllowAToleranceOfFiveThousandthsOfAnHour) {
    const struct {
        const char16_t* op;
        double hours;
        double limit;
        bool expected;
    } cases[] = {
        {u">=", 7.996, 8, true}, {u">=", 7.99, 8, false}, {u"=", 7.996, 8, true},
        {u"=", 8.004, 8, true},  {u"=", 8.006, 8, false}, {u">", 8.004, 8, false},
        {u">", 8.006, 8, true},  {u"<=", 8.004, 8, true}, {u"<=", 8.006, 8, false},
        {u"<", 7.996, 8, false}, {u"<", 7.994, 8, true},  {u"=>", 9, 8, false},
        {u"=<", 7, 8, false},    {u"", 0, 0, false},
    };
    // No variables are set, because Compare takes the operator and both numbers as arguments; one
    // condition can serve every case.
    Vantrel::TimesheetCondition condition;
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, condition.Compare(c.op, c.hours, c.limit))
            << Narrow(c.op) << " " << c.hours << " " << c.limit;
}

TEST(TimesheetDayCondition, WorkDaysMustHaveEightHoursWithinTheTolerance) {
    // Monday 6 April to Sunday 12 April; the weekend is off and empty.
    ValidationTestData data(sql_date(2026, 4, 6), {7.996, 7.996, 7.996, 7.996, 7.996, 0, 0});
    auto condition = MakeCondition(u"day", u"WorkDays", u">=", u"8");
    EXPECT_TRUE(Holds(*condition, data));
    // Days count from 0, so this is Wednesday 8 April. It is 0.01 short, more than the tolerance,
    // and one such day fails the whole condition.
    data.day(2).work = 7.99;
    EXPECT_FALSE(Holds(*condition, data));
    // Time off counts with the work.
    data.day(2).work = 4;
    data.day(2).timeOff = 4;
    EXPECT_TRUE(Holds(*condition, data));
    // "All" takes in the empty weekend.
    EXPECT_FALSE(Holds(*MakeCondition(u"day", u"All", u">=", u"8"), data));
    // A holiday is not a work day; with "Holidays" named too it counts again.
    data.day(4).work = 0;
    // Friday's 0 hours would fail the condition; marked as a holiday, the day is no longer
    // examined.
    data.day(4).holiday = true;
    EXPECT_TRUE(Holds(*condition, data));
    EXPECT_FALSE(Holds(*MakeCondition(u"day", u"WorkDays,Holidays", u">=", u"8"), data));
}

TEST(TimesheetDayCondition, OnlyDaysWithinTheAssignmentAndTheUsersOwnDatesCount) {
    // Only Wednesday 8 April falls short, with 2 hours, so each range below passes exactly when it
    // leaves that day out.
    ValidationTestData data(sql_date(2026, 4, 6), {8, 8, 2, 8, 8, 0, 0});
    auto condition = MakeCondition(u"day", u"WorkDays", u">=", u"8");
    EXPECT_FALSE(Holds(*condition, data));
    EXPECT_TRUE(Holds(*condition, data, VBLDateRange(Day(2026, 4, 9))));
    EXPECT_TRUE(Holds(*condition, data, VBLDateRange(VSQLDatum::MinDate(), Day(2026, 4, 7))));
    EXPECT_TRUE(Holds(*condition, data, VBLDateRange(), VBLDateRange(Day(2026, 4, 9))));
    // The first day belongs to the range: from 8 April on, the 2 hours are examined again.
    EXPECT_FALSE(Holds(*condition, data, VBLDateRange(Day(2026, 4, 8))));
    // With no day counted the condition holds, whatever its operator.
    auto never = MakeCondition(u"day", u"WorkDays", u"=>", u"8");
    // "=>" is no operator, so every day that is examined fails. The next line holds only because
    // no day of this period lies on or after 1 May.
    EXPECT_FALSE(Holds(*never, data));
    EXPECT_TRUE(Holds(*never, data, VBLDateRange(Day(2026, 5, 1))));
}

TEST(TimesheetWeekCondition, BlocksOfSevenDaysRunFromThePeriodStartWithAShortLastBlock) {
    // Fifteen days from Wednesday 1 April: only blocks of days 1-7, 8-14 and 15 alone give 56
    // hours each (calendar weeks would not).
    ValidationTestData data(sql_date(2026, 4, 1), {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 56});
    EXPECT_TRUE(Holds(*MakeCondition(u"week", u"All", u"=", u"56"), data));
    // Index 14 is the fifteenth day, a block of its own. A short block is held to the full value,
    // not to a share of it, so 55 fails against 56.
    data.day(14).work = 55;
    EXPECT_FALSE(Holds(*MakeCondition(u"week", u"All", u"=", u"56"), data));
    // The day types do not matter to a week.
    EXPECT_TRUE(Holds(*MakeCondition(u"week", u"Holidays", u">=", u"55"), data));
    // Every block has more than 0 hours, yet an unknown operator holds for none of them.
    EXPECT_FALSE(Holds(*MakeCondition(u"week", u"All", u"=>", u"0"), data));
}

TEST(TimesheetWeekCondition, LateStartersAndPartialAssignmentsSkipWhatTheyCannotMeet) {
    ValidationTestData data(sql_date(2026, 4, 1), {8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    auto condition = MakeCondition(u"week", u"All", u">=", u"40");
    // The first block reaches 5 x 8 = 40 hours; the empty second block is what fails.
    EXPECT_FALSE(Holds(*condition, data));
    // A user who starts in the last six days is not examined at all; one who starts on the
    // ninth still is, his earlier days summed like any other.
    EXPECT_TRUE(Holds(*condition, data, VBLDateRange(), VBLDateRange(April(10))));
    EXPECT_FALSE(Holds(*condition, data, VBLDateRange(), VBLDateRange(April(9))));
    // An assignment that ends within the second block stops the examination there.
    EXPECT_TRUE(Holds(*condition, data, VBLDateRange(VSQLDatum::MinDate(), April(10))));
    // 14 April is the last day of the second block, so that block lies wholly within the
    // assignment and fails with its 0 hours.
    EXPECT_FALSE(Holds(*condition, data, VBLDateRange(VSQLDatum::MinDate(), April(14))));
    // An assignment that starts after a block skips it.
    ValidationTestData late(sql_date(2026, 4, 1), {0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 40});
    // The blocks hold 0, 40 and 40 hours, so the result depends on whether the first one is
    // examined.
    EXPECT_FALSE(Holds(*condition, late));
    EXPECT_TRUE(Holds(*condition, late, VBLDateRange(April(8))));
    // 7 April is the last day of the first block. Sharing that one day is enough for the block to
    // be judged on all its seven days.
    EXPECT_FALSE(Holds(*condition, late, VBLDateRange(April(7))));
}

TEST(TimesheetPeriodCondition, ComparesThePeriodTotalUnlessTheRangesCutThePeriod) {
    ValidationTestData data(sql_date(2026, 4, 1), {8, 8, 8, 0, 0, 8, 8});
    // Index 3 is 4 April, a day without work. The total becomes 5 x 8 + 4 = 44 hours, one short of
    // the limit of 45 used below.
    data.day(3).timeOff = 4;
    EXPECT_TRUE(Holds(*MakeCondition(u"period", u"All", u"=", u"44"), data));
    auto condition = MakeCondition(u"period", u"All", u">=", u"45");
    EXPECT_FALSE(Holds(*condition, data));
    // The period runs to 7 April, so an assignment ending on the 6th cuts it and the total is not
    // held against the limit.
    EXPECT_TRUE(Holds(*condition, data, VBLDateRange(VSQLDatum::MinDate(), April(6))));
    EXPECT_TRUE(Holds(*condition, data, VBLDateRange(), VBLDateRange(April(2))));
    // A late start excuses the period only when it is the user's own. Here the user is there from
    // the first day, so 44 is compared with 45 although the assignment starts on the 2nd.
    EXPECT_FALSE(Holds(*condition, data, VBLDateRange(April(2)), VBLDateRange(April(1))));
    // A range the condition does not know never holds.
    EXPECT_FALSE(Holds(*MakeCondition(u"month", u"All", u">=", u"0"), data));
}

TEST(TimesheetCondition, ValuesThatAreNotNumbersCountAsZeroAndMissingVariablesAreRefused) {
    ValidationTestData data(sql_date(2026, 4, 6), {1, 1});
    // "eight" is read as 0, and each day's 1 hour is more than that.
    EXPECT_TRUE(Holds(*MakeCondition(u"day", u"All", u">", u"eight"), data));
    // The number is read past leading blanks and up to the first text, giving 1.5. Read as 0, the
    // value would make this comparison fail.
    EXPECT_TRUE(Holds(*MakeCondition(u"day", u"All", u"<", u"  1.5 hours"), data));
    Vantrel::TimesheetCondition empty;
    // Only the range is set. A condition from CreateCondition starts out complete, as day[All] >
    // 8, but one built directly has to throw for what it lacks.
    empty.SetValue(u"range", u"day");
    EXPECT_ANY_THROW(Holds(empty, data));
}

// Day types are named in a fixed order, whatever order and separator the variable uses:
// "Holidays;WeeklyDaysOff" becomes WeeklyDaysOff/Holidays. Messages are more lenient than
// evaluation: "=>" reads as equalto although it never holds, and an unknown range leaves its name
// empty.
TEST(TimesheetCondition, MessagesNameTheDaysTheComparisonAndTheValue) {
    KeyLanguage language;
    const struct {
        const char16_t* range;
        const char16_t* dayTypes;
        const char16_t* op;
        const char* expected;
    } cases[] = {
        {u"day", u"All WorkDays", u">=",
         "Error.ValidationDays(AllDays/WorkDays|greaterthanequalto|8)"},
        {u"day", u"Holidays;WeeklyDaysOff", u"<",
         "Error.ValidationDays(WeeklyDaysOff/Holidays|lessthan|8)"},
        {u"week", u"All", u"<=", "Error.ValidationWeekPeriod(Week|lessthanequalto|8)"},
        {u"period", u"All", u">", "Error.ValidationWeekPeriod(TimesheetPeriod|greaterthan|8)"},
        {u"Period", u"All", u"=>", "Error.ValidationWeekPeriod(TimesheetPeriod|equalto|8)"},
        {u"month", u"All", u"=", "Error.ValidationWeekPeriod(|equalto|8)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected,
                  Narrow(MakeCondition(c.range, c.dayTypes, c.op, u"8")->GetMessage(language)));
}

TEST(VBLTimesheetRule, EvaluatesEveryConditionAndReportsEachInOrder) {
    // Monday has 6 hours and the week 6 + 4 x 8 = 38. So the day condition fails, the period limit
    // of 40 passes and the week minimum of 40 fails.
    ValidationTestData data(sql_date(2026, 4, 6), {6, 8, 8, 8, 8, 0, 0});
    KeyLanguage language;
    VBLTimesheetRule rule(nullptr);
    ValidationOutcome nothing(language);
    // A rule without conditions holds and reports nothing.
    EXPECT_TRUE(rule.Evaluate(data, nothing, VBLDateRange(), VBLDateRange()));
    EXPECT_EQ(0u, nothing.GetPassed().GetCount() + nothing.GetFailed().GetCount());

    rule.AddCondition(MakeCondition(u"day", u"WorkDays", u">=", u"8"));
    rule.AddCondition(MakeCondition(u"period", u"All", u"<=", u"40"));
    rule.AddCondition(MakeCondition(u"week", u"All", u">=", u"40"));
    ValidationOutcome outcome(language);
    EXPECT_FALSE(rule.Evaluate(data, outcome, VBLDateRange(), VBLDateRange()));
    // The first condition fails, yet the later ones are still evaluated. Failed and passed
    // messages are kept apart, each list in the order the conditions were added. The count is
    // asserted first because the next lines read the messages by index.
    ASSERT_EQ(2u, outcome.GetFailed().GetCount());
    EXPECT_EQ("Error.ValidationDays(WorkDays|greaterthanequalto|8)",
              Narrow(*outcome.GetFailed().Get(0)));
    EXPECT_EQ("Error.ValidationWeekPeriod(Week|greaterthanequalto|40)",
              Narrow(*outcome.GetFailed().Get(1)));
    ASSERT_EQ(1u, outcome.GetPassed().GetCount());
    EXPECT_EQ("Error.ValidationWeekPeriod(TimesheetPeriod|lessthanequalto|40)",
              Narrow(*outcome.GetPassed().Get(0)));
}

TEST(VBLTimesheetRule, DebugTextAndCopiesThatOwnTheirConditions) {
    VBLTimesheetRule rule(nullptr);
    rule.SetName(u"Max");
    rule.SetEnabled(1);
    rule.AddCondition(rule.CreateCondition(0));
    // The sign tells whether the rule is enabled, and "<empty>" stands in for a missing
    // description. The condition shows the values it has before any are set.
    EXPECT_EQ("VBLTimesheetRule: +Max <empty> 1 Conditions: day[All] > 8", Narrow(rule.ToString()));

    VBLTimesheetRule copy(rule);
    EXPECT_TRUE(copy == rule);
    // Variable names ignore case: "VALUE" changes the variable set elsewhere as "value". The rules
    // then differ by this condition alone, so equality has to look into the conditions.
    copy.GetCondition(0).SetValue(u"VALUE", u"9");
    EXPECT_TRUE(copy != rule);
    EXPECT_EQ("day[All] > 8", Narrow(rule.GetCondition(0).ToString()));
    EXPECT_EQ("day[All] > 9", Narrow(copy.GetCondition(0).ToString()));
    copy.RemoveCondition(0);
    copy.SetEnabled(0);
    copy.SetDescription(u"none");
    EXPECT_EQ("VBLTimesheetRule: -Max none 0 Conditions: ", Narrow(copy.ToString()));
    // Removing the copy's condition must leave the original's in place.
    EXPECT_EQ(1, rule.GetConditionCount());

    ExpectRefused([&] { rule.CreateCondition(1); }, 2, u"Unknown timesheet condition type: 1");
}

TEST(ValidationRuleError, IsAnErrorOnlyWithMessages) {
    // The text given here becomes the error's single argument and is kept even when empty. It does
    // not count as a message: IsError turns true only after AddMessage.
    ValidationRuleError error(Vantrel::String{});
    EXPECT_FALSE(error.IsError());
    EXPECT_EQ("Error.TSValidationRuleViolation", Narrow(error.GetLanguageKey()));
    ASSERT_EQ(1u, error.GetArguments().GetCount());
    EXPECT_TRUE(error.GetArguments().Get(0)->IsEmpty());
    error.AddMessage(u"first");
    error.AddMessage(u"second");
    EXPECT_TRUE(error.IsError());
    ASSERT_EQ(2u, error.GetSubMessages().GetCount());
    EXPECT_EQ("second", Narrow(*error.GetSubMessages().Get(1)));
    EXPECT_TRUE(error.GetField().IsEmpty());
}
