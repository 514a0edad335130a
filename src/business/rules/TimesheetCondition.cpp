/*
 * Decides whether the hours of a timesheet range meet one validation condition, and words that
 * condition for the user. Evaluate reads the named texts anew on each call and either compares the
 * sum of the whole period or hands over to the routine for days or for blocks of seven days. These
 * share Compare, where the tolerance is applied, and stop at the first day or block that fails.
 * ValidationOutcome turns a reported condition into its message during the call and does not keep
 * the condition itself.
 */
#include "business/rules/TimesheetCondition.h"

#include "business/base/VBLDateRange.h"
#include "business/base/VBLObjectException.h"
#include "business/language/VLanguage.h"
#include "business/rules/ITimesheetData.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// Hours within this much of each other are taken as equal.
constexpr double tolerance = 0.005;

// A plain substring search whose found position is dropped, so "WorkDays,Holidays" contains both
// words whatever stands between them.
bool Contains(const Vantrel::String& text, const char16_t* word) {
    unsigned int position = 0;
    return text.Find(word, position);
}

// The value text as the C library reads a number: leading blanks skipped, the longest numeric
// prefix, 0 without one.
double NumberOf(const Vantrel::String& text) {
    const auto narrow = Vantrel::WideToUtf8(text);
    // No end pointer is asked for, so text after the number goes unnoticed: "8h" gives 8.
    return std::strtod(narrow.GetText(), nullptr);
}

// Work and time off weigh the same in conditions: 6 hours worked and 2 hours off are compared as
// 8.
double HoursOf(ITimesheetHours& hours) {
    return hours.GetWorkHours() + hours.GetTimeOffHours();
}

// The date moved by days, as a DATE datum.
VSQLDate AddDays(const VSQLDatum& date, int days) {
    // The arithmetic is done on a local copy, so the caller's datum keeps its date.
    sql_date day = date.ValueDate();
    day.AddDays(days);
    return VSQLDate::VSQLDateFromValue(day);
}

Vantrel::String Text(const VLanguage& language, const char16_t* key) {
    Vantrel::String text;
    return language.GetText(text, Vantrel::String(key));
}

} // namespace

ITimesheetCondition::~ITimesheetCondition() = default;

bool ITimesheetCondition::operator==(const ITimesheetCondition& other) const {
    return GetType() == other.GetType() && GetVariables().Equals(other.GetVariables());
}

void ITimesheetCondition::AssignFrom(const ITimesheetCondition& source) {
    // Without this return, Clear would empty the very list that is about to be copied.
    if (&source == this)
        return;
    // Checked before Clear, so a refused assignment leaves this condition as it was.
    if (source.GetType() != GetType())
        throw VBLObjectSoftException(2, u"Cannot assign to a condition of a different type");
    Clear();
    const VVariableList& variables = source.GetVariables();
    for (unsigned int i = 0; i < variables.GetCount(); ++i)
        SetValue(variables.GetName(i), variables.GetValueAt(i));
}

IValidationOutcome::~IValidationOutcome() = default;

// The language is held by pointer and used at each report, so it must outlive the outcome.
void ValidationOutcome::OnPass(const ITimesheetCondition& condition) {
    m_passed.AddStringCopy(condition.GetMessage(*m_language));
}

void ValidationOutcome::OnFail(const ITimesheetCondition& condition) {
    m_failed.AddStringCopy(condition.GetMessage(*m_language));
}

namespace Vantrel {

// The tolerance widens the operators that include equality and narrows the strict ones. With a
// limit of 8, 8.003 hours meet "=", ">=" and "<=" but neither ">" nor "<". Thus ">" and "<=" stay
// exact opposites, as do ">=" and "<".
bool TimesheetCondition::Compare(const String& op, double hours, double limit) const {
    if (op == u">")
        return hours > limit + tolerance;
    if (op == u">=")
        return hours + tolerance >= limit;
    if (op == u"=")
        return std::abs(hours - limit) < tolerance;
    if (op == u"<=")
        return hours <= limit + tolerance;
    if (op == u"<")
        return hours + tolerance < limit;
    return false;
}

bool TimesheetCondition::Evaluate(ITimesheetRange& days, const VBLDateRange& assignment,
                                  const VBLDateRange& user) {
    const String range = m_variables.GetValue(u"range");
    const String op = m_variables.GetValue(u"operator");
    const double limit = NumberOf(m_variables.GetValue(u"value"));
    if (range.CompareIgnoringCase(String(u"day")) == 0)
        return EvaluateDays(days, assignment, user, op, limit);
    if (range.CompareIgnoringCase(String(u"week")) == 0)
        return EvaluateWeeks(days, assignment, user, op, limit);
    // Both exemptions are strict: a user who starts on the period's first day, or an assignment
    // that ends on its last, is still compared.
    if (range.CompareIgnoringCase(String(u"period")) == 0) {
        // A user who starts, or an assignment that ends, within the period is not held to a
        // whole period's hours.
        if (CompareDates(user.GetStartDate(), days.GetStartDate()) > 0 ||
            CompareDates(assignment.GetEndDate(), days.GetEndDate()) < 0)
            return true;
        return Compare(op, HoursOf(days), limit);
    }
    // A range text that is none of the three fails the condition instead of passing it.
    return false;
}

bool TimesheetCondition::EvaluateDays(ITimesheetRange& days, const VBLDateRange& assignment,
                                      const VBLDateRange& user, const String& op,
                                      double limit) const {
    // Without dayTypes none of the words below is found, and types keeps its default flags.
    const String names =
        m_variables.Contains(u"dayTypes") ? m_variables.GetValue(u"dayTypes") : String();
    DayTypes types;
    // With these three flags TimesheetDay accepts every date: a holiday or weekly day off by its
    // own flag, and the rest as work days.
    if (Contains(names, u"All")) {
        types.SetHolidays(true);
        types.SetWorkDays(true);
        types.SetWeeklyDaysOff(true);
    }
    if (Contains(names, u"WorkDays"))
        types.SetWorkDays(true);
    if (Contains(names, u"WeeklyDaysOff"))
        types.SetWeeklyDaysOff(true);
    if (Contains(names, u"Holidays"))
        types.SetHolidays(true);
    const TimesheetDayList& list = days.GetDays();
    for (unsigned int i = 0; i < list.GetCount(); ++i) {
        ITimesheetDay& day = *list.Get(i);
        const VSQLDatum date = day.GetDate();
        if (!day.IsOfDayType(types) || !assignment.ContainsDate(date) || !user.ContainsDate(date))
            continue;
        // The limit applies to each examined day by itself: with "> 8", days of 9, 9 and 7 hours
        // fail at the third.
        if (!Compare(op, HoursOf(day), limit))
            return false;
    }
    // Also reached when no day was examined, so such a condition holds.
    return true;
}

bool TimesheetCondition::EvaluateWeeks(ITimesheetRange& days, const VBLDateRange& assignment,
                                       const VBLDateRange& user, const String& op,
                                       double limit) const {
    // For a period from the 1st to the 14th, a user starting on the 8th gives 8 + 6 = 14, not past
    // the end, and evaluation goes on; a start on the 9th gives 15 and the condition holds.
    const VSQLDatum start = days.GetStartDate();
    const VSQLDatum end = days.GetEndDate();
    // A user who starts in the period's last six days has no whole block to be held to.
    if (CompareDates(user.GetStartDate(), start) > 0 &&
        CompareDates(AddDays(user.GetStartDate(), 6), end) > 0)
        return true;
    // Needed for a short last block, whose computed end lies past the period. In a ten-day period
    // the second block ends on day 14; an assignment ending on day 10 is not early, so that block
    // is still compared.
    const bool assignmentEndsEarly = CompareDates(assignment.GetEndDate(), end) < 0;
    const TimesheetDayList& list = days.GetDays();
    const unsigned int count = list.GetCount();
    // Blocks of seven days follow the period, not the calendar week; a short last block is
    // compared too.
    for (unsigned int first = 0; first < count; first += 7) {
        // Computed from the index, so the list must hold one entry per date beginning at start:
        // with a start on the 1st, first = 7 gives 1 + 7 + 6 = 14.
        const VSQLDate blockEnd = AddDays(start, static_cast<int>(first) + 6);
        // Returns instead of skipping, because the later blocks end later still and would be
        // exempt too.
        if (assignmentEndsEarly && CompareDates(assignment.GetEndDate(), blockEnd) < 0)
            return true;
        // Skips only blocks that end before the assignment starts. The block it starts in is
        // compared with the sum of all its days.
        if (CompareDates(assignment.GetStartDate(), blockEnd) > 0)
            continue;
        double sum = 0;
        for (unsigned int i = first; i < count && i < first + 7; ++i)
            sum += HoursOf(*list.Get(i));
        if (!Compare(op, sum, limit))
            return false;
    }
    return true;
}

String TimesheetCondition::GetMessage(const VLanguage& language) const {
    const String range = m_variables.GetValue(u"range");
    const bool isDay = range.CompareIgnoringCase(String(u"day")) == 0;
    String rangeText;
    if (isDay) {
        const String names =
            m_variables.Contains(u"dayTypes") ? m_variables.GetValue(u"dayTypes") : String();
        const std::pair<const char16_t*, const char16_t*> kinds[] = {
            {u"All", u"AllDays"},
            {u"WorkDays", u"WorkDays"},
            {u"WeeklyDaysOff", u"WeeklyDaysOff"},
            {u"Holidays", u"Holidays"}};
        // The table's order, not the order in dayTypes, decides the wording: "Holidays,WorkDays"
        // names the work days first.
        for (const auto& [word, key] : kinds) {
            if (!Contains(names, word))
                continue;
            if (!rangeText.IsEmpty())
                rangeText += u"/";
            rangeText += Text(language, key);
        }
    } else if (range.CompareIgnoringCase(String(u"week")) == 0) {
        rangeText = Text(language, u"Week");
    } else if (range.CompareIgnoringCase(String(u"period")) == 0) {
        rangeText = Text(language, u"TimesheetPeriod");
    }
    const String op = m_variables.GetValue(u"operator");
    // The last arm serves "=" and any text not listed before it.
    const char16_t* opKey = op == u">="   ? u"GreaterThanEqualTo"
                            : op == u">"  ? u"GreaterThan"
                            : op == u"<=" ? u"LessThanEqualTo"
                            : op == u"<"  ? u"LessThan"
                                          : u"EqualTo";
    const String opText = Text(language, opKey).ToLower();
    String message;
    // The value goes in as its stored text, not as the parsed number.
    return language.GetText(message,
                            String(isDay ? u"Error.ValidationDays" : u"Error.ValidationWeekPeriod"),
                            rangeText, opText, m_variables.GetValue(u"value"));
}

String TimesheetCondition::ToString() const {
    String text = m_variables.GetValue(u"range");
    // Depends on the name being present, not on the range, so a default condition changed to a
    // week range shows as week[All] > 8.
    if (m_variables.Contains(u"dayTypes"))
        text += String(u"[") + m_variables.GetValue(u"dayTypes") + u"]";
    return text + u" " + m_variables.GetValue(u"operator") + u" " + m_variables.GetValue(u"value");
}

} // namespace Vantrel
