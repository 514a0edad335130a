/*
 * Turns the posted fields of one overtime rule into the parameter object of its template type and
 * stores that object. The entry point loads the set for the rule's id and type, hands it with the
 * matching field group to one reader per template shape, and saves it after the reader returns.
 * Readers change the object in memory and throw on the first bad entry, so a refused form never
 * reaches the save. Apart from the Daily template and the day-type flags, a field that is not
 * posted keeps the value already in the set.
 */
#include "pages/admin/rules/VOvertimeTemplateReader.h"

#include "base/TextUtil.h"
#include "business/base/EntryBounds.h"
#include "business/base/VBLObjectException.h"
#include "business/rules/OvertimeRuleTemplateParameters.h"
#include "business/rules/VBLOvertimeRule.h"
#include "pages/admin/rules/VRulePages.h"
#include "pages/host/QueryProcessException.h"
#include "server/http/VFormFieldGroup.h"

#include <cstdint>
#include <string>

using Vantrel::String;

namespace VRulePages {

namespace {

// Applies a posted flag or number to a parameter through its getter and setter.
template <class Set, class Get, class Setter>
void Flag(const Set& group, const char16_t* name, Get get, Setter set) {
    // The getter's value is just a starting point: an absent field makes ReadFlag return false and
    // the setter is not called, so the set keeps its flag.
    bool value = get();
    if (ReadFlag(group.FindField(String(name)), value))
        set(value);
}
// A posted number outside 0..max is an invalid entry of its field.
template <class Set, class Get, class Setter>
void SetNumber(const Set& group, const char16_t* name, double max, Get get, Setter set) {
    double value = get();
    const VFormField& field = group.FindField(String(name));
    if (!ReadNumber(field, value))
        return;
    // The range is tested before the setter runs, so an out-of-range number never enters the set.
    // Text that is not a number has already thrown 1300 inside ReadNumber.
    if (!EntryBounds::InRange(value, max))
        throw QueryProcessException(1300, field.GetFullName());
    set(value);
}

using EntryBounds::kMaxHoursPerDay;
using EntryBounds::kMaxHoursPerPeriod;
using EntryBounds::kMaxHoursPerWeek;
using EntryBounds::kMaxOvertimeRate;

// A day-type flag: absent is false.
bool DayType(const VFormFieldGroup& group, const char16_t* name) {
    // Unlike Flag, this does not look at the stored value: a day type missing from the form is
    // cleared, so a form must post every day type that is to stay on.
    bool value = false;
    ReadFlag(group.FindField(String(name)), value);
    return value;
}

// A count: the leading signed decimal number of the text (no digits: 0; absent: 0). A
// negative count or one above max is refused, so that no reading loop runs over it.
int ReadCount(const VFormField& field, int max) {
    if (!field.IsPresent())
        return 0;
    // Blanks and one sign are skipped, then digits are read up to the first other character: "
    // 12abc" gives 12 and "+7" gives 7, provided max allows them. Trailing text is ignored, not
    // refused.
    const String value = field.GetValue();
    const std::u16string_view text = value.GetView();
    size_t at = 0;
    while (at < text.size() &&
           (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\r' || text[at] == u'\n'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        negative = text[at++] == u'-';
    long long count = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
        count = count * 10 + (text[at++] - u'0');
        // Tested after each digit, so the number is refused as soon as it passes max. A very long
        // run of digits therefore stops early and cannot overflow the count.
        if (count > max)
            throw QueryProcessException(1300, field.GetFullName());
    }
    // The sign is judged after the digits, so "-0" is accepted as 0 while "-3" is refused.
    if (negative && count != 0)
        throw QueryProcessException(1300, field.GetFullName());
    return static_cast<int>(count);
}

// The start of a "Between" group may not exceed its end.
void CheckStartNotAfterEnd(const VFormFieldGroup& group, const char16_t* start, const char16_t* end,
                           double startValue, double endValue) {
    // Equal values pass, which allows an empty span such as 8 to 8. With start 10 and end 8 the
    // code below throws 1306.
    if (startValue <= endValue)
        return;
    // The values compared may be a mix of posted and stored ones. The error goes to the start
    // field if it was posted, otherwise to the end field, so that it points at an entry the user
    // made.
    const VFormField& startField = group.FindField(String(start));
    throw QueryProcessException(1306, startField.IsPresent()
                                          ? startField.GetFullName()
                                          : group.FindField(String(end)).GetFullName());
}

// Pairs a form field with the Get and Set methods of one parameter name:
// DailyOvertimeGreaterEnabled becomes GetDailyOvertimeGreaterEnabled and
// SetDailyOvertimeGreaterEnabled. The lambdas capture by reference, which holds because Flag calls
// them before it returns.
#define ZQ_FLAG(group, p, Name, Field)                                                             \
    Flag(                                                                                          \
        group, Field, [&] { return p.Get##Name(); }, [&](bool v) { p.Set##Name(v); })
// The number form of the same pairing, with the upper bound added. Name and Field are separate
// because they can differ: a C++ name cannot begin with a digit, as the "7th..." fields do.
#define ZQ_NUMBER(group, p, Name, Field, Max)                                                      \
    SetNumber(                                                                                     \
        group, Field, Max, [&] { return p.Get##Name(); }, [&](double v) { p.Set##Name(v); })

// Reads five conditions, each switched by its own Enabled flag. The flag is applied first and then
// read back from the set, so a flag that was not posted counts with its stored value. The numbers
// of a condition that is off are neither read nor checked, and what the set holds for them stays.
void ReadCalifornia(const VFormFieldGroup& g,
                    Vantrel::CaliforniaOvertimeRuleTemplateParameters& p) {
    // Records whether one of the first four conditions is on; the fifth is tested directly in the
    // last branch.
    bool inUse = false;
    ZQ_FLAG(g, p, DailyOvertimeBetweenEnabled, u"DailyOvertimeBetweenEnabled");
    if (p.GetDailyOvertimeBetweenEnabled()) {
        ZQ_NUMBER(g, p, DailyOvertimeBetweenStart, u"DailyOvertimeBetweenStart", kMaxHoursPerDay);
        ZQ_NUMBER(g, p, DailyOvertimeBetweenEnd, u"DailyOvertimeBetweenEnd", kMaxHoursPerDay);
        ZQ_NUMBER(g, p, DailyOvertimeBetweenRate, u"DailyOvertimeBetweenRate", kMaxOvertimeRate);
        // Runs after both numbers are in the set, so that a posted start is also checked against a
        // stored end. With a stored end of 10 and only a start of 12 posted, the result is 1306 on
        // the start field.
        CheckStartNotAfterEnd(g, u"DailyOvertimeBetweenStart", u"DailyOvertimeBetweenEnd",
                              p.GetDailyOvertimeBetweenStart(), p.GetDailyOvertimeBetweenEnd());
        inUse = true;
    }
    ZQ_FLAG(g, p, DailyOvertimeGreaterEnabled, u"DailyOvertimeGreaterEnabled");
    if (p.GetDailyOvertimeGreaterEnabled()) {
        ZQ_NUMBER(g, p, DailyOvertimeGreaterStart, u"DailyOvertimeGreaterStart", kMaxHoursPerDay);
        ZQ_NUMBER(g, p, DailyOvertimeGreaterRate, u"DailyOvertimeGreaterRate", kMaxOvertimeRate);
        inUse = true;
    }
    ZQ_FLAG(g, p, WeeklyOvertimeGreaterEnabled, u"WeeklyOvertimeGreaterEnabled");
    if (p.GetWeeklyOvertimeGreaterEnabled()) {
        ZQ_NUMBER(g, p, WeeklyOvertimeGreaterStart, u"WeeklyOvertimeGreaterStart",
                  kMaxHoursPerWeek);
        ZQ_NUMBER(g, p, WeeklyOvertimeGreaterRate, u"WeeklyOvertimeGreaterRate", kMaxOvertimeRate);
        // The threshold belongs to the weekly condition and is read only while that condition is
        // on. Its form field has a shorter name than the parameter.
        ZQ_NUMBER(g, p, CaliforniaStraightHourThreshold, u"StraightHourThreshold",
                  kMaxHoursPerWeek);
        inUse = true;
    }
    ZQ_FLAG(g, p, SeventhConsecutiveOvertimeBetweenEnabled,
            u"7thConsecutiveOvertimeBetweenEnabled");
    if (p.GetSeventhConsecutiveOvertimeBetweenEnabled()) {
        ZQ_NUMBER(g, p, SeventhConsecutiveOvertimeBetweenStart,
                  u"7thConsecutiveOvertimeBetweenStart", kMaxHoursPerDay);
        ZQ_NUMBER(g, p, SeventhConsecutiveOvertimeBetweenEnd, u"7thConsecutiveOvertimeBetweenEnd",
                  kMaxHoursPerDay);
        ZQ_NUMBER(g, p, SeventhConsecutiveOvertimeBetweenRate, u"7thConsecutiveOvertimeBetweenRate",
                  kMaxOvertimeRate);
        CheckStartNotAfterEnd(g, u"7thConsecutiveOvertimeBetweenStart",
                              u"7thConsecutiveOvertimeBetweenEnd",
                              p.GetSeventhConsecutiveOvertimeBetweenStart(),
                              p.GetSeventhConsecutiveOvertimeBetweenEnd());
        inUse = true;
    }
    ZQ_FLAG(g, p, SeventhConsecutiveOvertimeGreaterEnabled,
            u"7thConsecutiveOvertimeGreaterEnabled");
    if (p.GetSeventhConsecutiveOvertimeGreaterEnabled()) {
        ZQ_NUMBER(g, p, SeventhConsecutiveOvertimeGreaterStart,
                  u"7thConsecutiveOvertimeGreaterStart", kMaxHoursPerDay);
        ZQ_NUMBER(g, p, SeventhConsecutiveOvertimeGreaterRate, u"7thConsecutiveOvertimeGreaterRate",
                  kMaxOvertimeRate);
    } else if (!inUse) {
        // Reached when all five conditions are off. The page's failure report turns this refusal
        // into the error for an empty required parameter, without naming a field.
        ThrowBLSoft(651, u"CaliforniaOvertimeRuleTemplate", u"ReadParameters",
                    u"Cannot Define an Empty California Overtime Rule.");
    }
}

// This template has no Enabled flags and so no check for an empty rule. Period type, hours and
// rate keep their held values when not posted, while the four day types are set anew on each save.
void ReadSingleCondition(const VFormFieldGroup& g,
                         Vantrel::SingleConditionOvertimeRuleTemplateParameters& p) {
    int period = p.GetPeriodType();
    if (ReadInteger(g.FindField(String(u"PeriodType")), period))
        p.SetPeriodType(period);
    p.SetAllDays(DayType(g, u"DayTypes.All"));
    p.SetWorkDays(DayType(g, u"DayTypes.WorkDays"));
    p.SetWeeklyDaysOff(DayType(g, u"DayTypes.WeeklyDaysOff"));
    p.SetHolidays(DayType(g, u"DayTypes.Holidays"));
    ZQ_NUMBER(g, p, Hours, u"Hours", kMaxHoursPerPeriod);
    ZQ_NUMBER(g, p, Rate, u"Rate", kMaxOvertimeRate);
}

// Types 3 and 4; only type 3 has the straight-hour threshold.
void ReadEitherCondition(const VFormFieldGroup& g,
                         Vantrel::BiConditionalOvertimeRuleTemplateParameters& p,
                         bool straightHours, const char16_t* emptyMessage) {
    // Same scheme as the California reader with two conditions: this remembers the daily one, and
    // the weekly one is tested in the final branch.
    bool inUse = false;
    ZQ_FLAG(g, p, DailyOvertimeGreaterEnabled, u"DailyOvertimeGreaterEnabled");
    if (p.GetDailyOvertimeGreaterEnabled()) {
        ZQ_NUMBER(g, p, DailyOvertimeGreaterStart, u"DailyOvertimeGreaterStart", kMaxHoursPerDay);
        ZQ_NUMBER(g, p, DailyOvertimeGreaterRate, u"DailyOvertimeGreaterRate", kMaxOvertimeRate);
        inUse = true;
    }
    ZQ_FLAG(g, p, WeeklyOvertimeGreaterEnabled, u"WeeklyOvertimeGreaterEnabled");
    if (p.GetWeeklyOvertimeGreaterEnabled()) {
        ZQ_NUMBER(g, p, WeeklyOvertimeGreaterStart, u"WeeklyOvertimeGreaterStart",
                  kMaxHoursPerWeek);
        ZQ_NUMBER(g, p, WeeklyOvertimeGreaterRate, u"WeeklyOvertimeGreaterRate", kMaxOvertimeRate);
        // For type 4 a posted StraightHourThreshold is ignored and the set keeps the value it
        // holds.
        if (straightHours)
            ZQ_NUMBER(g, p, StraightHourThreshold, u"StraightHourThreshold", kMaxHoursPerWeek);
    } else if (!inUse) {
        // Both conditions are off. The caller passes the message because types 3 and 4 share this
        // function but word the refusal differently.
        ThrowBLSoft(651, u"BiConditionalOvertimeRuleTemplate", u"ReadParameters", emptyMessage);
    }
}

// Both limits always apply together and share one rate, so there are no flags to read and no empty
// case to refuse. Each number is optional in the form and bounded on its own.
void ReadBothConditions(const VFormFieldGroup& g,
                        Vantrel::BiConditionalAndOvertimeRuleTemplateParameters& p) {
    ZQ_NUMBER(g, p, DailyOvertimeGreaterStart, u"DailyOvertimeGreaterStart", kMaxHoursPerDay);
    ZQ_NUMBER(g, p, OvertimeGreaterRate, u"OvertimeGreaterRate", kMaxOvertimeRate);
    ZQ_NUMBER(g, p, WeeklyOvertimeGreaterStart, u"WeeklyOvertimeGreaterStart", kMaxHoursPerWeek);
}

#undef ZQ_FLAG
#undef ZQ_NUMBER

template <class Parameters>
Parameters& As(Vantrel::IOvertimeRuleTemplateParameters& parameters) {
    // A cast to a reference throws std::bad_cast when the object is of another class, so a type
    // number paired with the wrong reader fails here instead of writing through a wrong type.
    return dynamic_cast<Parameters&>(parameters);
}

} // namespace

// ReadNumber reports an empty or malformed number as 1300. The catch turns that into 1304, so that
// a missing and an unreadable number give the same error.
double ReadTemplateNumberRequired(const VFormField& field) {
    double value = 0;
    try {
        if (!ReadNumber(field, value))
            throw QueryProcessException(1304, field.GetFullName());
    } catch (const QueryProcessException&) {
        throw QueryProcessException(1304, field.GetFullName());
    }
    return value;
}

void ReadDailyTemplateParameters(const VFormFieldGroup& daily,
                                 Vantrel::DailyOvertimeRuleTemplateParameters& parameters) {
    // The set is emptied first because the loop below adds days; without this the posted days
    // would follow the stored ones. An omitted day is thereby removed.
    parameters = Vantrel::DailyOvertimeRuleTemplateParameters();
    const VFormField& dayCountField = daily.FindField(String(u"DayCount"));
    const int dayCount = ReadCount(dayCountField, EntryBounds::kMaxOvertimeDays);
    parameters.SetDayCount(dayCount);
    // An absent or zero DayCount is refused, so this template cannot be saved without days.
    if (dayCount == 0)
        throw QueryProcessException(1300, dayCountField.GetFullName());
    for (int i = 0; i < dayCount; ++i) {
        // Indexes start at 0. The second threshold of the first day is read from
        // "Day0.Threshold1.Operator", "Day0.Threshold1.StartHours" and "Day0.Threshold1.Rate".
        const String dayPrefix = u"Day" + Vantrel::DecimalText(i) + u".";
        Vantrel::DailyOvertimeDay day;
        day.SetDay(daily.FindField(dayPrefix + u"Day").GetValue());
        // An absent count reads as 0, so a day without thresholds is accepted and still added.
        const int thresholdCount = ReadCount(daily.FindField(dayPrefix + u"ThresholdCount"),
                                             EntryBounds::kMaxOvertimeThresholdsPerDay);
        for (int j = 0; j < thresholdCount; ++j) {
            const String prefix = dayPrefix + u"Threshold" + Vantrel::DecimalText(j);
            Vantrel::DailyOvertimeThreshold threshold;
            const VFormField& op = daily.FindField(prefix + u".Operator");
            // "Greater Than" is the only operator; any other text is a wrong entry.
            if (!Vantrel::IsGreaterThanOperator(op.GetValue()))
                throw QueryProcessException(1300, op.GetFullName());
            threshold.SetOperator(op.GetValue());
            const VFormField& start = daily.FindField(prefix + u".StartHours");
            threshold.SetStartHours(ReadTemplateNumberRequired(start));
            if (!EntryBounds::InRange(threshold.GetStartHours(), kMaxHoursPerDay))
                throw QueryProcessException(1300, start.GetFullName());
            // The day holds only the thresholds accepted so far, so each new one is compared with
            // its predecessors. Two thresholds starting at 8 give 1308 on the second one's
            // StartHours; different days may repeat a start.
            for (unsigned int k = 0; k < day.GetThresholdsHeld(); ++k)
                if (day.GetThreshold(k).GetStartHours() == threshold.GetStartHours())
                    throw QueryProcessException(1308, start.GetFullName());
            const VFormField& rate = daily.FindField(prefix + u".Rate");
            threshold.SetRate(ReadTemplateNumberRequired(rate));
            if (!EntryBounds::InRange(threshold.GetRate(), kMaxOvertimeRate))
                throw QueryProcessException(1300, rate.GetFullName());
            day.AddThreshold(threshold);
        }
        // Set once all the posted thresholds have been added, so the count agrees with the loop
        // that filled the day.
        day.SetThresholdCount(thresholdCount);
        parameters.AddDay(day);
    }
}

// The rule must already be saved, since its id and type choose the set that is loaded here and
// stored again at the end.
void ReadOvertimeTemplateParameters(const VFormFieldGroup& rule, VBLOvertimeRule& overtimeRule) {
    ISQLDatabase* database = overtimeRule.GetDatabase();
    const VSQLDatum id = overtimeRule.GetId();
    const int type = overtimeRule.GetTemplateType();
    auto parameters =
        Vantrel::OvertimeRuleTemplateParametersFactory(database).GetOvertimeRuleTemplateParameters(
            id, type);
    switch (type) {
    case 1:
        ReadCalifornia(rule.GetSubGroup(String(u"California.")),
                       As<Vantrel::CaliforniaOvertimeRuleTemplateParameters>(*parameters));
        break;
    case 2:
        ReadSingleCondition(
            rule.GetSubGroup(String(u"SingleCondition.")),
            As<Vantrel::SingleConditionOvertimeRuleTemplateParameters>(*parameters));
        break;
    case 3:
        ReadEitherCondition(rule.GetSubGroup(String(u"BiConditionalOr.")),
                            As<Vantrel::BiConditionalOvertimeRuleTemplateParameters>(*parameters),
                            true, u"Cannot Define an Empty BiCondtioal_Or_Both Overtime Rule.");
        break;
    case 4:
        // Type 4 shares the field prefix and the parameter class of type 3; the two differ in the
        // straight-hour flag and the message.
        ReadEitherCondition(rule.GetSubGroup(String(u"BiConditionalOr.")),
                            As<Vantrel::BiConditionalOvertimeRuleTemplateParameters>(*parameters),
                            false,
                            u"Cannot Define an Empty BiConditional_Or_Greater Overtime Rule.");
        break;
    case 5:
        ReadBothConditions(
            rule.GetSubGroup(String(u"BiConditionalAnd.")),
            As<Vantrel::BiConditionalAndOvertimeRuleTemplateParameters>(*parameters));
        break;
    case 6:
        ReadDailyTemplateParameters(rule.GetSubGroup(String(u"Daily.")),
                                    As<Vantrel::DailyOvertimeRuleTemplateParameters>(*parameters));
        break;
    default:
        Vantrel::ThrowNeverHere(); // the factory refuses other types
    }
    // Reached only when the reader has returned normally, so a set is stored complete or not at
    // all.
    Vantrel::OvertimeRuleTemplateParametersFactory(database).SaveOvertimeRuleTemplateParameters(
        id, type, parameters.get());
}

} // namespace VRulePages
