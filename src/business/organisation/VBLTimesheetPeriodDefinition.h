// How time is cut into timesheet periods from an effective date on: a kind and an offset whose
// meaning depends on the kind.
//
//   kind              offset                                                  valid
//   1 Weekly          weekday periods begin on (0 = Sunday)                   0-6
//   2 BiWeekly        weekday periods begin on                                0-6
//   3 SemiMonthly     day of the month the first half begins; the second      1-13
//                     half begins 15 days later
//   4 Monthly         day of the month periods begin on                       1-28
//   5 Quarterly       months quarters begin in: 0 Jan/Apr/Jul/Oct,            0-2
//                     1 Feb/May/Aug/Nov, 2 Mar/Jun/Sep/Dec
//   6 Manual          length of each period in days, counted from the         above 0
//                     effective date
//
// The kinds are the Ids of table ReportPeriodType. A definition is a value; the kind classes
// only check their offsets when they make one. An offset outside its range is refused with 618
// "<kind class>::SetOffset - Invalid offset.", an unknown kind with 618
// "VBLTimesheetPeriodDefinition::VBLTimesheetPeriodDefinition - Invalid type.".
#pragma once

#include "data/VSQLDatum.h"

class VBLDateRange;

class VBLTimesheetPeriodDefinition {
public:
    enum Kind { Weekly = 1, BiWeekly = 2, SemiMonthly = 3, Monthly = 4, Quarterly = 5, Manual = 6 };

    // Any kind: kinds 1-5 check their offsets; kind 6 is a manual definition whose periods are
    // offset days long.
    VBLTimesheetPeriodDefinition(const VSQLDatum& effectiveDate, int kind, int offset);
    VBLTimesheetPeriodDefinition(const VBLTimesheetPeriodDefinition& other) = default;
    VBLTimesheetPeriodDefinition& operator=(const VBLTimesheetPeriodDefinition& other) = default;
    virtual ~VBLTimesheetPeriodDefinition();

    const VSQLDatum& GetEffectiveDate() const { return m_effectiveDate; }
    int GetKind() const { return m_kind; }
    int GetOffset() const { return m_offset; }

    // The last day of the period that this definition makes begin on the day. From a period's
    // first day it is the end of that one period, so that calls with the day after each end
    // give consecutive periods. From another day (an effective date that is not a period
    // start) weekly, bi-weekly and monthly periods run on to the end of the first whole period
    // that begins after it, semi-monthly ones end at the next half-month boundary, manual ones
    // at the end of their block, and quarterly ones at the end of a later quarter.
    VSQLDatum GetPeriodEndDate(const VSQLDatum& day) const;

protected:
    // Checks the offset against the kind's range (618 "<className>::SetOffset - Invalid
    // offset.") and stores the three values.
    VBLTimesheetPeriodDefinition(const VSQLDatum& effectiveDate, int kind, int offset,
                                 const char16_t* className, int lowest, int highest);

private:
    VSQLDatum m_effectiveDate;
    int m_kind;
    int m_offset;
};

class VBLTimesheetPeriodDefinitionWeekly : public VBLTimesheetPeriodDefinition {
public:
    VBLTimesheetPeriodDefinitionWeekly(const VSQLDatum& effectiveDate, int weekday);
};

class VBLTimesheetPeriodDefinitionBiWeekly : public VBLTimesheetPeriodDefinition {
public:
    VBLTimesheetPeriodDefinitionBiWeekly(const VSQLDatum& effectiveDate, int weekday);
};

class VBLTimesheetPeriodDefinitionSemiMonthly : public VBLTimesheetPeriodDefinition {
public:
    VBLTimesheetPeriodDefinitionSemiMonthly(const VSQLDatum& effectiveDate, int day);
};

class VBLTimesheetPeriodDefinitionMonthly : public VBLTimesheetPeriodDefinition {
public:
    VBLTimesheetPeriodDefinitionMonthly(const VSQLDatum& effectiveDate, int day);
};

class VBLTimesheetPeriodDefinitionQuarterly : public VBLTimesheetPeriodDefinition {
public:
    VBLTimesheetPeriodDefinitionQuarterly(const VSQLDatum& effectiveDate, int startMonth);
};

class VBLTimesheetPeriodDefinitionManual : public VBLTimesheetPeriodDefinition {
public:
    // Effective from the range's start, with periods of as many days as the range's end is
    // after its start (the general constructor passes [date, date + length]); an open range
    // is refused with 615 by the range.
    explicit VBLTimesheetPeriodDefinitionManual(const VBLDateRange& range);
};
