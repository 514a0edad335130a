// The kinds of day a rule applies to: holidays of the owner's calendar, work days, the
// owner's weekly days off, every day, and the seven weekdays (0 Sunday to 6 Saturday).
// Timesheet days answer whether they are of given kinds (ITimesheetDay::IsOfDayType).
#pragma once

#include <cstdint>

class DayTypes {
public:
    // Every flag clear.
    DayTypes() = default;
    // The first three flags; the others clear.
    DayTypes(bool holidays, bool workDays, bool weeklyDaysOff);

    bool GetHolidays() const { return m_flags[HOLIDAYS] != 0; }
    bool GetWorkDays() const { return m_flags[WORK_DAYS] != 0; }
    bool GetWeeklyDaysOff() const { return m_flags[WEEKLY_DAYS_OFF] != 0; }
    bool GetAllDays() const { return m_flags[ALL_DAYS] != 0; }
    void SetHolidays(bool value) { m_flags[HOLIDAYS] = value; }
    void SetWorkDays(bool value) { m_flags[WORK_DAYS] = value; }
    void SetWeeklyDaysOff(bool value) { m_flags[WEEKLY_DAYS_OFF] = value; }
    void SetAllDays(bool value) { m_flags[ALL_DAYS] = value; }
    // Weekday 0 (Sunday) to 6 (Saturday); any other number reads false and sets nothing.
    bool GetWeekday(int weekday) const;
    void SetWeekday(int weekday, bool value);

private:
    enum { HOLIDAYS, WORK_DAYS, WEEKLY_DAYS_OFF, ALL_DAYS, SUNDAY, FLAG_COUNT = SUNDAY + 7 };
    uint8_t m_flags[FLAG_COUNT] = {};
};
