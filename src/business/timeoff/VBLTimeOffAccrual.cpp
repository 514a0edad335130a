#include "business/timeoff/VBLTimeOffAccrual.h"

#include "business/base/VBLClock.h"
#include "business/base/VBLObject.h"
#include "business/base/VBLTransaction.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

#include <vector>

namespace VBLTimeOffAccrual {

namespace {

// Seconds since day 0, for comparing times to the second.
long long Seconds(const sql_datetime& t) {
    return static_cast<long long>(t.GetDayNumber()) * 86400 + t.hour * 3600 + t.minute * 60 +
           t.second;
}

// The day of the month, moved to the first of the next month when the month is shorter.
sql_date DayOrNextFirst(int year, int month, int day) {
    if (day <= DaysInMonth(month, year))
        return sql_date(year, month, day);
    return month == 12 ? sql_date(year + 1, 1, 1) : sql_date(year, month + 1, 1);
}

// The day of the month in a year; 29 February in a common year is the 28th.
sql_date YearlyDay(int year, int month, int day) {
    const int length = DaysInMonth(month, year);
    return sql_date(year, month, day > length ? length : day);
}

void PreviousMonth(int& year, int& month) {
    if (--month == 0) {
        month = 12;
        --year;
    }
}

// The anchor's value read as a number, as the schedule columns hold it (empty: 0).
int FrequencyOf(const VSQLDatum& code) {
    if (code.IsNull())
        return NONE;
    return code.Format().Trim().ToInt();
}

double HoursOf(const VSQLDatum& hours) {
    return hours.IsNull() ? 0.0 : hours.ValueReal();
}

VSQLDatum NumericOf(double value) {
    return VSQLNumeric::VSQLNumericFromValue(sql_numeric(value));
}

// Changes one allowance and records the change.
void UpdateUserTimeOff(ISQLDatabase* database, const sql_datetime& runTime, const VSQLDatum& userId,
                       const VSQLDatum& timeOffId, const VSQLDatum& hours, bool accrual) {
    VSQLRowSet allowances(database, u"UserTimeoff");
    allowances.Select(WhereAnd(WhereEqual(u"UserId", userId), WhereEqual(u"TimeoffId", timeOffId)));
    if (allowances.GetRowCount() == 0)
        return;
    Row& allowance = allowances.GetRow(0);
    const VSQLDatum runDate = VSQLDate::VSQLDateFromValue(runTime);
    int action = ACTION_RESET;
    VSQLDatum accrued;
    if (accrual) {
        const double add = HoursOf(hours);
        if (add == 0)
            return;
        AssignConverted(allowance.GetField(u"TotalHoursAllowed"),
                        NumericOf(HoursOf(allowance.GetField(u"TotalHoursAllowed")) + add));
        const VSQLDatum& reset = allowance.GetField(u"ResetDate");
        if (reset.IsNull() || reset.ValueDate() == sql_date::MinimumDate()) {
            AssignConverted(allowance.GetField(u"ResetDate"), runDate);
        } else {
            action = ACTION_ACCRUED;
            accrued = NumericOf(add);
        }
    } else {
        AssignConverted(allowance.GetField(u"TotalHoursAllowed"), NumericOf(HoursOf(hours)));
        AssignConverted(allowance.GetField(u"ResetDate"), runDate);
    }

    VSQLRowSet history(database, u"UserTimeOffHistory");
    Row& entry = *history.AddRow();
    AssignConverted(entry.GetField(u"UserId"), userId);
    AssignConverted(entry.GetField(u"TimeoffId"), timeOffId);
    AssignConverted(entry.GetField(u"ResetDate"), allowance.GetField(u"ResetDate"));
    AssignConverted(entry.GetField(u"TotalHoursAllowed"), allowance.GetField(u"TotalHoursAllowed"));
    AssignConverted(entry.GetField(u"ModifiedDate"), VSQLDateTime::VSQLDateTimeFromValue(runTime));
    entry.GetField(u"Action").SetValue(static_cast<int32_t>(action));
    if (!accrued.IsNull())
        AssignConverted(entry.GetField(u"HoursAccrued"), accrued);
    allowances.Update();
    history.Insert();
}

void ApplyIfDue(const VSQLDatum& anchor, int frequency, ISQLDatabase* database,
                const sql_datetime& runTime, const VSQLDatum& userId, const VSQLDatum& timeOffId,
                const VSQLDatum& lastRun, const VSQLDatum& hours, bool accrual) {
    // A schedule without its anchor date cannot be placed: the null-value error of the
    // data layer ends the run, and the type's transaction rolls back.
    const sql_date anchorDate = anchor.ValueDate();
    if (IsDue(frequency, anchorDate, runTime, lastRun))
        UpdateUserTimeOff(database, runTime, userId, timeOffId, hours, accrual);
}

void AccrueTimeOffType(ISQLDatabase* database, const sql_datetime& runTime,
                       const VSQLDatum& timeOffId, const VSQLDatum& resetLastRun,
                       const VSQLDatum& accrueLastRun) {
    VSQLRowSet rows(database, u"VacationByUser");
    rows.Select(WhereAnd(WhereEqual(u"TimeoffId", timeOffId),
                         WhereNotEqual(u"Disabled", VSQLBit::VSQLBitFromValue(true))));
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        const int reset = FrequencyOf(row.GetField(u"ResetFrequencyType"));
        if (reset == WEEKLY || reset == SEMI_MONTHLY || reset == MONTHLY || reset == YEARLY)
            ApplyIfDue(row.GetField(u"ResetExecuteDate"), reset, database, runTime,
                       row.GetField(u"UserId"), timeOffId, resetLastRun,
                       row.GetField(u"ResetHours"), false);
        const int accrue = FrequencyOf(row.GetField(u"AccrueFrequencyType"));
        if (accrue == WEEKLY || accrue == SEMI_MONTHLY || accrue == MONTHLY || accrue == YEARLY)
            ApplyIfDue(row.GetField(u"AccrueExecuteDate"), accrue, database, runTime,
                       row.GetField(u"UserId"), timeOffId, accrueLastRun,
                       row.GetField(u"AccrueHours"), true);
    }
}

} // namespace

bool IsDue(int frequency, const sql_date& anchor, const sql_datetime& runTime,
           const VSQLDatum& lastRun) {
    if (lastRun.IsNull())
        return true;
    const long long run = Seconds(runTime);
    const long long last = Seconds(lastRun.ValueDateTime());
    const auto passed = [&](const sql_date& point) {
        const long long p = Seconds(sql_datetime(point));
        return p <= run && p > last;
    };
    const int year = runTime.year;
    const int month = runTime.month;
    const int day = anchor.day;
    switch (frequency) {
    case WEEKLY: {
        int w = day % 7;
        if (w == 0)
            w = 7;
        sql_date point = runTime.Date();
        point.AddDays((w - 1) - runTime.DayOfWeek());
        const long long p = Seconds(sql_datetime(point));
        // The point of this week passed since the last run, or the last run is over a week
        // before a point still to come (last week's point was missed).
        return passed(point) || (p >= run && p - last > 604800);
    }
    case SEMI_MONTHLY: {
        int n = day % 13;
        if (n == 0)
            n = 13;
        int y = year;
        int m = month;
        PreviousMonth(y, m);
        return passed(sql_date(year, month, n)) || passed(sql_date(year, month, n + 15)) ||
               passed(sql_date(y, m, n + 15));
    }
    case MONTHLY: {
        int y = year;
        int m = month;
        PreviousMonth(y, m);
        return passed(DayOrNextFirst(year, month, day)) || passed(DayOrNextFirst(y, m, day));
    }
    case YEARLY:
        return passed(YearlyDay(year, anchor.month, day)) ||
               passed(YearlyDay(year - 1, anchor.month, day));
    default:
        return false;
    }
}

void AccrueTimeOff(ISQLDatabase* database) {
    const sql_datetime runTime = VBLClock::Now();
    const VSQLDatum runDatum = VSQLDateTime::VSQLDateTimeFromValue(runTime);

    // A type seen for the first time counts as run now: nothing is due for it in this run.
    RunBusinessAction(database, [&] {
        VSQLRowSet fresh(database, u"Timeoff");
        fresh.Select(
            WhereOr(WhereIsNull(u"ResetLastTimeExecuted"), WhereIsNull(u"AccrueLastTimeExecuted")));
        if (fresh.GetRowCount() == 0)
            return;
        for (int i = 0; i < fresh.GetRowCount(); ++i)
            for (const char16_t* column : {u"ResetLastTimeExecuted", u"AccrueLastTimeExecuted"})
                if (fresh.GetRow(i).GetField(column).IsNull())
                    AssignConverted(fresh.GetRow(i).GetField(column), runDatum);
        fresh.Update();
    });

    VSQLRowSet types(database, u"Timeoff");
    types.Select();
    std::vector<VSQLDatum> ids;
    for (int i = 0; i < types.GetRowCount(); ++i)
        ids.push_back(types.GetRow(i).GetField(u"Id"));
    for (const VSQLDatum& id : ids) {
        RunBusinessAction(database, [&] {
            // The type's row as it is now, under this transaction.
            VSQLRowSet type(database, u"Timeoff");
            type.Select(WhereEqual(u"Id", id));
            if (type.GetRowCount() == 0)
                return;
            Row& row = type.GetRow(0);
            const VSQLDatum& disabled = row.GetField(u"Disabled");
            if (disabled.IsNull() || disabled.ValueBit() != 1)
                AccrueTimeOffType(database, runTime, id, row.GetField(u"ResetLastTimeExecuted"),
                                  row.GetField(u"AccrueLastTimeExecuted"));
            AssignConverted(row.GetField(u"ResetLastTimeExecuted"), runDatum);
            AssignConverted(row.GetField(u"AccrueLastTimeExecuted"), runDatum);
            type.Update();
        });
    }
}

} // namespace VBLTimeOffAccrual
