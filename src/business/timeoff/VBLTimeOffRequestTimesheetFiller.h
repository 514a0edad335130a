// Writes the hours of an approved time-off request into the owner's timesheets (one cell per
// requested day on the time-off row of the request's type) and empties those cells again when
// the request is cancelled. Holidays of the owner's calendar, the owner's weekly days off and
// cells the user edited by hand are left alone; the request's total hours leave out the
// holidays and weekly days off.
//
// Each timesheet is opened in administrator mode on the owner's behalf, one period at a time.
// Filling is all or nothing: it runs as one action, so when a timesheet cannot take the hours
// (650) or cannot be saved, no timesheet keeps anything of this fill. Nothing is saved after
// an error.
#pragma once

#include "business/organisation/VBLHolidayCalendar.h"
#include "data/VSQLDatum.h"

#include <functional>
#include <memory>
#include <set>

class VBLTimeOff;
class VBLTimeOffRequest;
class VBLTimeOffRequestEntry;
class VBLTimesheet;
class VBLTimesheetColumn;
class VBLTimesheetTimeOffCell;

class VBLTimeOffRequestTimesheetFiller {
public:
    explicit VBLTimeOffRequestTimesheetFiller(VBLTimeOffRequest& request);
    ~VBLTimeOffRequestTimesheetFiller();

    // 650 "VBLTimeOffRequestTimesheetFiller::FillTimesheets - Timesheet cannot be changed."
    // when a timesheet of the request's days waits for approval or is approved.
    void FillTimesheets();
    // Empties the cells the fill writes; timesheets that wait or are approved are passed over.
    void RemoveFromTimesheets();
    double GetTotalHours();

    // The owner's timesheet of the entry's day (its period stored first when new).
    VBLTimesheet& GetTimesheet(VBLTimeOffRequestEntry& entry);
    // Saves the open timesheet, if any, and closes it.
    void SaveTimesheet();
    // The index of the first time-off row of the type, or -1.
    static int FindTimeOffRow(VBLTimesheet& timesheet, VBLTimeOff& timeOff);
    // Adds a time-off row of the type and returns its index.
    static int AddTimeOffRow(VBLTimesheet& timesheet, const VBLTimeOff& timeOff);
    bool IsHoliday(VBLTimeOffRequestEntry& entry);
    bool IsWeeklyDayOff(VBLTimeOffRequestEntry& entry);
    bool ShouldFill(VBLTimesheetColumn& column, int row, VBLTimeOffRequestEntry& entry);
    void FillCell(VBLTimesheetColumn& column, int row, VBLTimeOffRequestEntry& entry);
    void ClearCell(VBLTimesheetColumn& column, int row, VBLTimeOffRequestEntry& entry);

private:
    // Runs the work on each requested day with its open timesheet (locked: waiting or
    // approved), as one action, and saves the last timesheet.
    using DayWork =
        std::function<void(VBLTimesheet&, bool locked, VBLTimeOff&, VBLTimeOffRequestEntry&)>;
    void ForEachDay(const DayWork& work);
    void LoadWeeklyDaysOff();
    // The open timesheet's cell of the time-off row at the index in the column.
    VBLTimesheetTimeOffCell& Cell(VBLTimesheetColumn& column, int row);

    VBLTimeOffRequest& m_request;
    std::unique_ptr<VBLTimesheet> m_timesheet;
    VBLHolidayCalendar m_calendar;
    bool m_weeklyDaysOffLoaded = false;
    std::set<int> m_weeklyDaysOff; // 0 Sunday ... 6 Saturday
};
