/*
 * Keeps the day kinds in one flag array, weekday n at SUNDAY + n: Wednesday (3) is slot 7, and 7
 * would overrun it.
 */
#include "business/rules/DayTypes.h"

DayTypes::DayTypes(bool holidays, bool workDays, bool weeklyDaysOff) {
    m_flags[HOLIDAYS] = holidays;
    m_flags[WORK_DAYS] = workDays;
    m_flags[WEEKLY_DAYS_OFF] = weeklyDaysOff;
}

bool DayTypes::GetWeekday(int weekday) const {
    return weekday >= 0 && weekday <= 6 && m_flags[SUNDAY + weekday] != 0;
}

void DayTypes::SetWeekday(int weekday, bool value) {
    if (weekday >= 0 && weekday <= 6)
        m_flags[SUNDAY + weekday] = value;
}
