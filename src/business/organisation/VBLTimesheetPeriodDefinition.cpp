#include "business/organisation/VBLTimesheetPeriodDefinition.h"

#include "business/base/VBLDateRange.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "data/sql_date.h"

namespace {

// The offsets each of kinds 1-5 takes, and the class that checks them.
struct KindRange {
    const char16_t* className;
    int lowest;
    int highest;
};

constexpr KindRange KIND_RANGES[] = {
    {u"VBLTimesheetPeriodDefinitionWeekly", 0, 6},
    {u"VBLTimesheetPeriodDefinitionBiWeekly", 0, 6},
    {u"VBLTimesheetPeriodDefinitionSemiMonthly", 1, 13},
    {u"VBLTimesheetPeriodDefinitionMonthly", 1, 28},
    {u"VBLTimesheetPeriodDefinitionQuarterly", 0, 2},
};

constexpr const char16_t* MANUAL = u"VBLTimesheetPeriodDefinitionManual";

const KindRange& RangeOf(int kind) {
    if (kind < VBLTimesheetPeriodDefinition::Weekly || kind > VBLTimesheetPeriodDefinition::Manual)
        ThrowBLSoft(VBLErrorCode::INVALID_ARGUMENT, u"VBLTimesheetPeriodDefinition",
                    u"VBLTimesheetPeriodDefinition", u"Invalid type.");
    static constexpr KindRange manual{MANUAL, 1, 0x7fffffff};
    return kind == VBLTimesheetPeriodDefinition::Manual ? manual : KIND_RANGES[kind - 1];
}

VSQLDatum DateOf(const VSQLDatum& date) {
    return VSQLDate::VSQLDateFromValue(date.ValueDate());
}

// The day before day d of the month (a month above 12 runs into the next year).
sql_date DayBefore(int year, int month, int day) {
    if (month > 12) {
        month -= 12;
        ++year;
    }
    sql_date date(year, month, day);
    date.PreviousDay();
    return date;
}

// The modulus in 0..divisor-1 whatever the sign of the value.
int Modulo(int value, int divisor) {
    return ((value % divisor) + divisor) % divisor;
}

} // namespace

VBLTimesheetPeriodDefinition::VBLTimesheetPeriodDefinition(const VSQLDatum& effectiveDate, int kind,
                                                           int offset)
    : VBLTimesheetPeriodDefinition(effectiveDate, kind, offset, RangeOf(kind).className,
                                   RangeOf(kind).lowest, RangeOf(kind).highest) {}

VBLTimesheetPeriodDefinition::VBLTimesheetPeriodDefinition(const VSQLDatum& effectiveDate, int kind,
                                                           int offset, const char16_t* className,
                                                           int lowest, int highest)
    : m_effectiveDate(DateOf(effectiveDate)), m_kind(kind), m_offset(offset) {
    if (offset < lowest || offset > highest)
        ThrowBLSoft(VBLErrorCode::INVALID_ARGUMENT, className, u"SetOffset", u"Invalid offset.");
}

VBLTimesheetPeriodDefinition::~VBLTimesheetPeriodDefinition() = default;

VSQLDatum VBLTimesheetPeriodDefinition::GetPeriodEndDate(const VSQLDatum& day) const {
    const sql_date m = day.ValueDate();
    const int a = m_offset;
    const int y = m.Year();
    const int mo = m.Month();
    const int d = m.Day();
    sql_date end = m;
    switch (m_kind) {
    case Weekly:
        end.AddDays(Modulo(a - m.DayOfWeek(), 7) + 6);
        break;
    case BiWeekly:
        end.AddDays(Modulo(a - m.DayOfWeek(), 7) + 13);
        break;
    case SemiMonthly:
        if (d < a)
            end = DayBefore(y, mo, a);
        else if (d < a + 15)
            end = DayBefore(y, mo, a + 15);
        else
            end = DayBefore(y, mo + 1, a);
        break;
    case Monthly:
        end = DayBefore(y, mo + 1 + (d > a ? 1 : 0), a);
        break;
    case Quarterly: {
        const int next =
            (Modulo(mo - 1, 3) == a && d == 1) ? mo + 3 : 3 * ((mo + 2) / 3) + 3 + (a + 1) % 3;
        end = DayBefore(y, next, 1);
        break;
    }
    default: { // Manual: the end of the block of a days, counted from the effective date, that
               // holds the day.
        end = m_effectiveDate.ValueDate();
        const int n = m.DaysBetween(end);
        end.AddDays(a * (n / a + 1) - 1);
        break;
    }
    }
    return VSQLDate::VSQLDateFromValue(end);
}

// The general constructor checks each kind's range.
VBLTimesheetPeriodDefinitionWeekly::VBLTimesheetPeriodDefinitionWeekly(
    const VSQLDatum& effectiveDate, int weekday)
    : VBLTimesheetPeriodDefinition(effectiveDate, Weekly, weekday) {}

VBLTimesheetPeriodDefinitionBiWeekly::VBLTimesheetPeriodDefinitionBiWeekly(
    const VSQLDatum& effectiveDate, int weekday)
    : VBLTimesheetPeriodDefinition(effectiveDate, BiWeekly, weekday) {}

VBLTimesheetPeriodDefinitionSemiMonthly::VBLTimesheetPeriodDefinitionSemiMonthly(
    const VSQLDatum& effectiveDate, int day)
    : VBLTimesheetPeriodDefinition(effectiveDate, SemiMonthly, day) {}

VBLTimesheetPeriodDefinitionMonthly::VBLTimesheetPeriodDefinitionMonthly(
    const VSQLDatum& effectiveDate, int day)
    : VBLTimesheetPeriodDefinition(effectiveDate, Monthly, day) {}

VBLTimesheetPeriodDefinitionQuarterly::VBLTimesheetPeriodDefinitionQuarterly(
    const VSQLDatum& effectiveDate, int startMonth)
    : VBLTimesheetPeriodDefinition(effectiveDate, Quarterly, startMonth) {}

VBLTimesheetPeriodDefinitionManual::VBLTimesheetPeriodDefinitionManual(const VBLDateRange& range)
    : VBLTimesheetPeriodDefinition(range.GetStartDate(), Manual, range.GetDifference(), MANUAL, 1,
                                   0x7fffffff) {}
