// What the rules applied to a saved timesheet read of it: hours by day, by week and by range,
// for the timesheet's own period and for the Sunday-to-Saturday weeks that cover it.
//
// Lists returned belong to the object that returns them and delete their elements with it;
// an index past a list's end raises Vantrel::Exception ERROR_OUTOFRANGE. Lists may be built on
// first use, hence the non-const readers.
#pragma once

#include "base/VPointerArray.h"
#include "business/rules/DayTypes.h"
#include "data/VSQLDatum.h"

class ITimesheetDay;
class ITimesheetDays;
using TimesheetDayList = VOwnedPointerArray<ITimesheetDay>;
using TimesheetWeekList = VOwnedPointerArray<ITimesheetDays>;

class ITimesheetHours {
public:
    // Hours of task rows.
    virtual double GetWorkHours() = 0;
    // Hours of time-off rows.
    virtual double GetTimeOffHours() = 0;
    virtual ~ITimesheetHours();
};

class ITimesheetDay : public virtual ITimesheetHours {
public:
    // Whether the day is of one of the kinds the record names (see TimesheetDay).
    virtual bool IsOfDayType(const DayTypes& types) = 0;
    // A DATE datum.
    virtual VSQLDatum GetDate() = 0;
};

// A week: seven days, Sunday first.
class ITimesheetDays : public virtual ITimesheetHours {
public:
    virtual const TimesheetDayList& GetDays() = 0;
};

// Consecutive days, earliest first.
class ITimesheetRange : public virtual ITimesheetHours {
public:
    virtual const TimesheetDayList& GetDays() = 0;
    virtual VSQLDatum GetStartDate() = 0;
    virtual VSQLDatum GetEndDate() = 0;
};

// Whole weeks; walking the weeks' days visits the range's days in the same order.
class ITimesheetWeeks : public virtual ITimesheetRange {
public:
    virtual const TimesheetWeekList& GetWeeks() = 0;
};

class ITimesheetData {
public:
    // The timesheet's own days.
    virtual ITimesheetRange& GetPeriod() = 0;
    // The weeks from the Sunday on or before the period's start to the Saturday on or after
    // its end.
    virtual ITimesheetWeeks& GetWeeks() = 0;
    virtual ~ITimesheetData();
};
