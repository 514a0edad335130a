// When a dashboard object is due: its schedule as stored in its DashboardObject row and the
// rules that compare it with the clock.
#pragma once

#include "base/StringT.h"
#include "data/sql_date.h"

#include <optional>

class Row;

struct KestrixSchedule {
    enum Frequency { kNow = 1, kDaily = 2, kWeekly = 3, kMonthly = 4 };
    enum State { kIdle = 0, kRunning = 1, kRequested = 2 };

    int frequency = 0;
    // Weekly: 1 = Sunday to 7 = Saturday; monthly: the day of the month.
    int dayExecute = 0;
    // On a 12-hour clock, 1 to 12, before noon when isAM.
    int hourExecute = 0;
    int minuteExecute = 0;
    bool isAM = true;
    int occursEvery = kIdle;
    Vantrel::String status;
    std::optional<sql_datetime> lastExecuted;

    // The schedule of a DashboardObject row (nulls read as 0 and empty).
    static KestrixSchedule FromRow(const Row& row);

    // The hour of day the 12-hour clock names: 12 is 0, and 12 more after noon.
    int HourOfDay() const;
    // The scheduled moment of the period (day, week or month) that holds now; none for a
    // frequency without a schedule.
    std::optional<sql_datetime> ScheduledTime(const sql_datetime& now) const;
    // Whether the object is to be refreshed now.
    bool IsDue(const sql_datetime& now) const;
};
