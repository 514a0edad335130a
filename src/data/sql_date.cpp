#include "data/sql_date.h"

#include "base/LocalTime.h"
#include "data/VSQLException.h"

#include <chrono>

namespace chr = std::chrono;

namespace {

// Day number of 1970-01-01, the epoch of std::chrono::sys_days.
constexpr int32_t epochDayNumber = 719528;

bool IsCalendarMonth(int month) {
    return month >= 1 && month <= 12;
}

int Sign(int difference) {
    return difference < 0 ? -1 : difference > 0 ? 1 : 0;
}

sql_date FromDayNumber(int32_t number) {
    chr::year_month_day ymd{chr::sys_days{chr::days{number - epochDayNumber}}};
    return sql_date(static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                    static_cast<unsigned>(ymd.day()));
}

// Local date and time of a moment, fraction 0. localtime_r fills the caller's structure, so
// no lock is needed around it.
sql_datetime LocalDateTime(time_t moment) {
    struct tm local;
    if (localtime_r(&moment, &local) == nullptr)
        throw VSQLHardException(SQL_ERROR_CLOCK, u"sql_datetime::Now: cannot get time");
    return sql_datetime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec);
}

} // namespace

int DaysInMonth(int month, int year) {
    if (!IsCalendarMonth(month))
        return 0;
    return static_cast<int>(static_cast<unsigned>(
        chr::year_month_day_last(chr::year(year), chr::month_day_last(chr::month(month))).day()));
}

bool IsValidDate(int month, int day, int year) {
    return IsCalendarMonth(month) && day >= 1 && day <= DaysInMonth(month, year);
}

int32_t DayNumber(int month, int day, int year) {
    // Every month before January counts as January; every month after December adds the
    // whole year, that is January of the next year.
    if (month < 1) {
        month = 1;
    } else if (month > 12) {
        month = 1;
        ++year;
    }
    // year/month/1 is a valid date, and a day outside the month is simply an offset from it.
    chr::sys_days first{chr::year(year) / chr::month(month) / chr::day(1)};
    return static_cast<int32_t>(first.time_since_epoch().count()) + epochDayNumber + day - 1;
}

int QuarterOfMonth(int month) {
    return IsCalendarMonth(month) ? (month + 2) / 3 : 0;
}

int DaysInQuarter(int quarter, int year) {
    switch (quarter) {
    case 1:
        return chr::year(year).is_leap() ? 91 : 90;
    case 2:
        return 91;
    case 3:
    case 4:
        return 92;
    default:
        return 0;
    }
}

// --- sql_date ---

sql_date sql_date::Today() {
    return sql_datetime::Now().Date();
}

int sql_date::DayOfWeek() const {
    // Day 0 (0000-01-01) is a Saturday.
    int weekday = (GetDayNumber() + 6) % 7;
    return weekday < 0 ? weekday + 7 : weekday;
}

void sql_date::NextDay() {
    if (day + 1 > DaysInMonth()) {
        day = 1;
        if (month == 12) {
            month = 1;
            ++year;
        } else {
            ++month;
        }
    } else {
        ++day;
    }
}

void sql_date::PreviousDay() {
    if (day == 1) {
        if (month == 1) {
            month = 12;
            --year;
        } else {
            --month;
        }
        day = static_cast<uint16_t>(DaysInMonth());
    } else {
        --day;
    }
}

void sql_date::AddDays(int32_t n) {
    // A real date moves through the calendar at once; an invalid one is stepped a day at a
    // time, which is what defines the move for it.
    if (IsValid()) {
        *this = FromDayNumber(GetDayNumber() + n);
        return;
    }
    for (; n > 0; --n)
        NextDay();
    for (; n < 0; ++n)
        PreviousDay();
}

void sql_date::SubtractDays(int32_t n) {
    AddDays(-n);
}

int32_t sql_date::DaysBetween(const sql_date& other) const {
    return GetDayNumber() - other.GetDayNumber();
}

int sql_date::Compare(const sql_date& other) const {
    if (year != other.year)
        return Sign(year - other.year);
    if (month != other.month)
        return Sign(month - other.month);
    return Sign(day - other.day);
}

// --- sql_time ---

sql_time::sql_time(const sql_datetime& dt) : hour(dt.hour), minute(dt.minute), second(dt.second) {}

sql_time sql_time::CurrentTime() {
    return sql_datetime::Now().Time();
}

int sql_time::Compare(const sql_time& other) const {
    if (hour != other.hour)
        return Sign(hour - other.hour);
    if (minute != other.minute)
        return Sign(minute - other.minute);
    return Sign(second - other.second);
}

// --- sql_datetime ---

sql_datetime::sql_datetime(time_t moment) : sql_datetime(LocalDateTime(moment)) {}

sql_datetime sql_datetime::Now() {
    return LocalDateTime(time(nullptr));
}

time_t sql_datetime::ToTimeT() const {
    struct tm local = {};
    local.tm_sec = second;
    local.tm_min = minute;
    local.tm_hour = hour;
    local.tm_mday = day;
    local.tm_mon = month - 1;
    local.tm_year = year - 1900;
    local.tm_isdst = -1; // the library decides from the local zone
    time_t result;
    {
        // mktime reads the time zone settings again on every call: one thread at a time.
        VScopedLock lock(GetTimeMutex());
        result = mktime(&local);
    }
    if (result == static_cast<time_t>(-1))
        throw VSQLHardException(SQL_ERROR_CLOCK, u"sql_datetime::ToTimeT: cannot convert time");
    return result;
}

int sql_datetime::Compare(const sql_datetime& other) const {
    if (int c = sql_date::Compare(other))
        return c;
    if (hour != other.hour)
        return Sign(hour - other.hour);
    if (minute != other.minute)
        return Sign(minute - other.minute);
    if (second != other.second)
        return Sign(second - other.second);
    if (fraction != other.fraction)
        return fraction < other.fraction ? -1 : 1;
    return 0;
}

int64_t sql_datetime::SecondsBetween(const sql_datetime& other) const {
    int64_t days = DaysBetween(other);
    int64_t hours = days * 24 + (int64_t(hour) - other.hour);
    int64_t minutes = hours * 60 + (int64_t(minute) - other.minute);
    return minutes * 60 + (int64_t(second) - other.second);
}

void sql_datetime::AddSeconds(int64_t n) {
    if (n < 0) {
        SubtractSeconds(-n);
        return;
    }
    int64_t s = second + n;
    if (s < 60) {
        second = static_cast<uint16_t>(s);
        return;
    }
    int64_t m = minute + s / 60;
    second = static_cast<uint16_t>(s % 60);
    if (m < 60) {
        minute = static_cast<uint16_t>(m);
        return;
    }
    int64_t h = hour + m / 60;
    minute = static_cast<uint16_t>(m % 60);
    if (h > 23) {
        AddDays(static_cast<int32_t>(h / 24));
        h %= 24;
    }
    hour = static_cast<uint16_t>(h);
}

void sql_datetime::SubtractSeconds(int64_t n) {
    if (n < 0) {
        AddSeconds(-n);
        return;
    }
    // Borrowing works on floor division: the unit above changes by floor(value / base) and the
    // value becomes value mod base in 0 .. base-1.
    auto borrow = [](int64_t value, int64_t base, int64_t& rest) {
        int64_t quotient = value / base;
        rest = value % base;
        if (rest < 0) {
            rest += base;
            --quotient;
        }
        return quotient;
    };
    int64_t s = int64_t(second) - n;
    if (s >= 0) {
        second = static_cast<uint16_t>(s);
        return;
    }
    int64_t rest;
    int64_t m = minute + borrow(s, 60, rest);
    second = static_cast<uint16_t>(rest);
    if (m >= 0) {
        minute = static_cast<uint16_t>(m);
        return;
    }
    int64_t h = hour + borrow(m, 60, rest);
    minute = static_cast<uint16_t>(rest);
    if (h < 0) {
        AddDays(static_cast<int32_t>(borrow(h, 24, rest)));
        h = rest;
    }
    hour = static_cast<uint16_t>(h);
}
