#include "reporting/dashboard/KestrixSchedule.h"

#include "data/Row.h"
#include "data/VSQLDatum.h"

#include <algorithm>

namespace {

int IntOrZero(const VSQLDatum& value) {
    return value.IsNull() ? 0 : value.ValueInt();
}

constexpr int64_t kDaySeconds = 86400;

} // namespace

KestrixSchedule KestrixSchedule::FromRow(const Row& row) {
    KestrixSchedule schedule;
    schedule.frequency = IntOrZero(row.GetField(u"DashboardFrequencyId"));
    schedule.dayExecute = IntOrZero(row.GetField(u"DayExecute"));
    schedule.hourExecute = IntOrZero(row.GetField(u"HourExecute"));
    schedule.minuteExecute = IntOrZero(row.GetField(u"MinuteExecute"));
    schedule.occursEvery = IntOrZero(row.GetField(u"OccursEvery"));
    const VSQLDatum& isAM = row.GetField(u"IsAM");
    schedule.isAM = !isAM.IsNull() && isAM.ValueBit() != 0;
    schedule.status = row.GetField(u"Status").ToString();
    const VSQLDatum& last = row.GetField(u"LastTimeExecuted");
    if (!last.IsNull())
        schedule.lastExecuted = last.ValueDateTime();
    return schedule;
}

int KestrixSchedule::HourOfDay() const {
    const int hour = hourExecute == 12 ? 0 : hourExecute;
    return isAM ? hour : hour + 12;
}

std::optional<sql_datetime> KestrixSchedule::ScheduledTime(const sql_datetime& now) const {
    sql_date day = now.Date();
    switch (frequency) {
    case kDaily:
        break;
    case kWeekly:
        day.AddDays(dayExecute - 1 - day.DayOfWeek());
        break;
    case kMonthly:
        // A day past the month's end is its last day; a missing day is the first.
        day.SetDay(std::clamp(dayExecute, 1, day.DaysInMonth()));
        break;
    default:
        return std::nullopt;
    }
    sql_datetime scheduled(day);
    scheduled.SetHour(HourOfDay());
    scheduled.SetMinute(minuteExecute);
    return scheduled;
}

bool KestrixSchedule::IsDue(const sql_datetime& now) const {
    if (occursEvery == kRequested)
        return now.Hour() < 8;
    const std::optional<sql_datetime> scheduled = ScheduledTime(now);
    if (!scheduled)
        return false;
    if (status.Trim().CompareIgnoringCase(Vantrel::String(u"Failed")) == 0)
        return true;
    // An object never refreshed is due at once.
    if (!lastExecuted)
        return true;
    const int64_t sinceScheduled = now.SecondsBetween(*scheduled);
    const int64_t lastBefore = scheduled->SecondsBetween(*lastExecuted);
    if (sinceScheduled > 0)
        return frequency == kDaily ? lastBefore >= 0 : lastBefore > 0;
    if (sinceScheduled < 0) {
        switch (frequency) {
        case kDaily:
            return lastBefore >= kDaySeconds;
        case kWeekly:
            return lastBefore > 7 * kDaySeconds;
        default:
            return lastBefore > lastExecuted->DaysInMonth() * kDaySeconds;
        }
    }
    return false;
}
