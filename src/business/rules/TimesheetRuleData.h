// The rule input built for one saved timesheet: its period's days, and the Sunday-to-Saturday
// weeks that cover the period, whose days outside the period come from the owner's
// neighbouring timesheets (loaded once, on the first day asked for) or are empty.
//
// Building the weeks may store a neighbouring period that did not exist yet (its ReportPeriod
// row); nothing else is written. A soft business error while loading a neighbour ends the
// loading in that direction (the days not reached are empty) and is written to the log, when
// one is given.
#pragma once

#include "business/organisation/VBLHolidayCalendar.h"
#include "business/rules/ITimesheetData.h"

#include <memory>
#include <vector>

class ISQLDatabase;
class VBLPreferenceSource;
class VBLTimesheet;
class VBLTimesheetColumn;
class VLogger;

// Hours of a list of days, added in list order.
double SumWorkHours(const TimesheetDayList& days);
double SumTimeOffHours(const TimesheetDayList& days);

class TimesheetDay : public ITimesheetDay {
public:
    // A day of a timesheet: the column's date and the calendar of the sheet's owner.
    TimesheetDay(VBLTimesheetColumn* column, VBLPreferenceSource& preferences);
    // The same with the owner's calendar already at hand (days of one range share it).
    TimesheetDay(VBLTimesheetColumn* column, std::shared_ptr<VBLHolidayCalendar> calendar,
                 VBLPreferenceSource& preferences);
    // A day no timesheet covers: 0 hours of both kinds.
    TimesheetDay(std::shared_ptr<VBLHolidayCalendar> calendar, const VSQLDatum& date,
                 VBLPreferenceSource& preferences);

    double GetWorkHours() override;
    double GetTimeOffHours() override;
    // Holidays: a holiday of the calendar; WeeklyDaysOff: a weekly day off of the owner's
    // preferences; otherwise WorkDays: neither of the two; otherwise the weekday's flag, or
    // AllDays.
    bool IsOfDayType(const DayTypes& types) override;
    VSQLDatum GetDate() override { return m_date; }

private:
    double SumHours(int rowType);

    VBLTimesheetColumn* m_column;
    std::shared_ptr<VBLHolidayCalendar> m_calendar;
    VSQLDatum m_date;
    VBLPreferenceSource* m_preferences;
};

class TimesheetWeek : public ITimesheetDays {
public:
    // 618 "TimesheetWeek::TimesheetWeek - startDate is not the first day of a week." unless
    // the date is a Sunday. The days are added by the caller.
    TimesheetWeek(const VSQLDatum& startDate, VBLPreferenceSource& preferences);

    // Takes the day.
    void AddDay(ITimesheetDay* day) { m_days.Add(day); }
    const VSQLDatum& GetStartDate() const { return m_startDate; }

    const TimesheetDayList& GetDays() override { return m_days; }
    double GetWorkHours() override { return SumWorkHours(m_days); }
    double GetTimeOffHours() override { return SumTimeOffHours(m_days); }

private:
    VSQLDatum m_startDate;
    TimesheetDayList m_days;
};

class TimesheetPeriodRange : public ITimesheetRange {
public:
    TimesheetPeriodRange(ISQLDatabase* database, VBLTimesheet& timesheet,
                         VBLPreferenceSource& preferences);

    // One day per day column of the timesheet, in column order (built once).
    const TimesheetDayList& GetDays() override;
    VSQLDatum GetStartDate() override;
    VSQLDatum GetEndDate() override;
    double GetWorkHours() override { return SumWorkHours(GetDays()); }
    double GetTimeOffHours() override { return SumTimeOffHours(GetDays()); }

private:
    VBLTimesheet* m_timesheet;
    VBLPreferenceSource* m_preferences;
    std::unique_ptr<TimesheetDayList> m_days;
};

class TimesheetWeekRange : public ITimesheetWeeks {
public:
    // The range runs from the Sunday on or before the period's start to the Saturday on or
    // after its end.
    TimesheetWeekRange(ISQLDatabase* database, VBLTimesheet& timesheet,
                       VBLPreferenceSource& preferences, VLogger* log = nullptr);
    ~TimesheetWeekRange() override;

    VSQLDatum GetStartDate() override { return m_startDate; }
    VSQLDatum GetEndDate() override { return m_endDate; }
    // Every date of the range, in order (built once).
    const TimesheetDayList& GetDays() override;
    // The range's weeks of seven days (built once; separate day objects from GetDays).
    const TimesheetWeekList& GetWeeks() override;
    double GetWorkHours() override { return SumWorkHours(GetDays()); }
    double GetTimeOffHours() override { return SumTimeOffHours(GetDays()); }

    // A new day for the date, from the timesheet, a neighbour covering it, or empty.
    ITimesheetDay* GetDay(const VSQLDatum& date);
    // The neighbouring timesheets loaded so far, in date order.
    const std::vector<std::unique_ptr<VBLTimesheet>>& GetNeighbours() const { return m_neighbours; }

private:
    void LoadNeighbours();
    void LoadDirection(bool backwards);
    // The owner's timesheet covering the date, its period stored first when it is new.
    std::unique_ptr<VBLTimesheet> LoadTimesheet(VBLTimesheet& current, const VSQLDatum& date);
    std::shared_ptr<VBLHolidayCalendar> CalendarOf(VBLTimesheet& timesheet);

    VSQLDatum m_startDate;
    VSQLDatum m_endDate;
    std::unique_ptr<TimesheetDayList> m_days;
    std::unique_ptr<TimesheetWeekList> m_weeks;
    VBLTimesheet* m_timesheet;
    VBLPreferenceSource* m_preferences;
    VLogger* m_log;
    bool m_neighboursLoaded = false;
    std::vector<std::unique_ptr<VBLTimesheet>> m_neighbours;
    // The owners' calendars, by timesheet.
    std::vector<std::pair<VBLTimesheet*, std::shared_ptr<VBLHolidayCalendar>>> m_calendars;
};

class TimesheetRuleData : public ITimesheetData {
public:
    TimesheetRuleData(ISQLDatabase* database, VBLTimesheet& timesheet,
                      VBLPreferenceSource& preferences, VLogger* log = nullptr);

    ITimesheetRange& GetPeriod() override { return m_period; }
    ITimesheetWeeks& GetWeeks() override { return m_weeks; }

private:
    TimesheetPeriodRange m_period;
    TimesheetWeekRange m_weeks;
};
