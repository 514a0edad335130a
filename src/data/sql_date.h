// Dates, times and date-times of the SQL layer, and the calendar arithmetic on them.
//
// The three types have the layout of the ODBC date, time and timestamp structures, so a data
// source hands them to the driver as they are. Any field values are accepted and kept: an
// invalid date (month 13, day 0, 30 February) is stored and moved without complaint, and the
// validity functions report it.
//
// Day numbers count days from 1 January of year 0 (day 0) on the Gregorian calendar extended
// backwards, year 0 being a leap year; 2000-01-01 is day 730485. Weekdays run from 0 = Sunday
// to 6 = Saturday.
#pragma once

#include <cstdint>
#include <ctime>

// Length of a month (1-12) in a year; 0 for any other month number.
int DaysInMonth(int month, int year);
// Month 1-12 and day between 1 and the month's length.
bool IsValidDate(int month, int day, int year);
// Day number of a date. A month above 12 counts as January of the next year, a month below 1
// as January; a day outside the month runs on into the neighbouring months.
int32_t DayNumber(int month, int day, int year);
// 1 for months 1-3 ... 4 for months 10-12; 0 otherwise.
int QuarterOfMonth(int month);
// 90 (91 in a leap year), 91, 92, 92 for quarters 1-4; 0 otherwise.
int DaysInQuarter(int quarter, int year);

struct sql_datetime;

struct sql_date {
    int16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;

    constexpr sql_date() = default;
    constexpr sql_date(int y, int m, int d)
        : year(static_cast<int16_t>(y)), month(static_cast<uint16_t>(m)),
          day(static_cast<uint16_t>(d)) {}

    // The open ends of effective-dated records.
    static constexpr sql_date MinimumDate() { return sql_date(1899, 12, 31); }
    static constexpr sql_date MaximumDate() { return sql_date(2100, 1, 1); }
    // The local date of sql_datetime::Now.
    static sql_date Today();

    int Year() const { return year; }
    int Month() const { return month; }
    int Day() const { return day; }
    void SetYear(int y) { year = static_cast<int16_t>(y); }
    void SetMonth(int m) { month = static_cast<uint16_t>(m); }
    void SetDay(int d) { day = static_cast<uint16_t>(d); }

    int DaysInMonth() const { return ::DaysInMonth(month, year); }
    int DaysInQuarter() const { return ::DaysInQuarter(QuarterOfMonth(month), year); }
    bool IsValid() const { return IsValidDate(month, day, year); }
    int32_t GetDayNumber() const { return DayNumber(month, day, year); }
    // 0 = Sunday ... 6 = Saturday.
    int DayOfWeek() const;

    void NextDay();
    void PreviousDay();
    // Forward for n > 0, back for n < 0; SubtractDays the reverse.
    void AddDays(int32_t n);
    void SubtractDays(int32_t n);
    // Day number of this date minus that of the other.
    int32_t DaysBetween(const sql_date& other) const;

    // -1, 0, 1 by year (signed), then month, then day.
    int Compare(const sql_date& other) const;
    bool operator==(const sql_date& other) const { return Compare(other) == 0; }
    bool operator!=(const sql_date& other) const { return Compare(other) != 0; }
    bool operator<(const sql_date& other) const { return Compare(other) < 0; }
};

struct sql_time {
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;

    constexpr sql_time() = default;
    constexpr sql_time(int h, int m, int s)
        : hour(static_cast<uint16_t>(h)), minute(static_cast<uint16_t>(m)),
          second(static_cast<uint16_t>(s)) {}
    explicit sql_time(const sql_datetime& dt);
    // The time of day of sql_datetime::Now.
    static sql_time CurrentTime();

    int Hour() const { return hour; }
    int Minute() const { return minute; }
    int Second() const { return second; }
    void SetHour(int h) { hour = static_cast<uint16_t>(h); }
    void SetMinute(int m) { minute = static_cast<uint16_t>(m); }
    void SetSecond(int s) { second = static_cast<uint16_t>(s); }

    bool IsValid() const { return hour <= 23 && minute <= 59 && second < 60; }
    int Compare(const sql_time& other) const;
    bool operator==(const sql_time& other) const { return Compare(other) == 0; }
    bool operator!=(const sql_time& other) const { return Compare(other) != 0; }
    bool operator<(const sql_time& other) const { return Compare(other) < 0; }
};

// The date part is the sql_date base, so the date setters and day moves apply to it.
struct sql_datetime : sql_date {
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    // Every value the system makes has fraction 0; one read from a database may carry one.
    uint32_t fraction = 0;

    constexpr sql_datetime() = default;
    constexpr sql_datetime(int y, int mo, int d, int h, int mi, int s)
        : sql_date(y, mo, d), hour(static_cast<uint16_t>(h)), minute(static_cast<uint16_t>(mi)),
          second(static_cast<uint16_t>(s)) {}
    // That day at 00:00:00.
    constexpr explicit sql_datetime(const sql_date& date) : sql_date(date) {}
    // The local date and time of the moment; VSQLHardException 272 when it cannot be converted.
    explicit sql_datetime(time_t moment);

    // The current local date and time; VSQLHardException 272 when the clock cannot be read.
    static sql_datetime Now();
    // The moment of this local date and time; VSQLHardException 272 when it has none.
    time_t ToTimeT() const;

    const sql_date& Date() const { return *this; }
    sql_time Time() const { return sql_time(hour, minute, second); }
    int Hour() const { return hour; }
    int Minute() const { return minute; }
    int Second() const { return second; }
    void SetHour(int h) { hour = static_cast<uint16_t>(h); }
    void SetMinute(int m) { minute = static_cast<uint16_t>(m); }
    void SetSecond(int s) { second = static_cast<uint16_t>(s); }

    bool IsValid() const {
        return hour <= 23 && minute <= 59 && second <= 59 && sql_date::IsValid();
    }
    // -1, 0, 1 by year (signed), month, day, hour, minute, second and fraction.
    int Compare(const sql_datetime& other) const;
    bool operator==(const sql_datetime& other) const { return Compare(other) == 0; }
    bool operator!=(const sql_datetime& other) const { return Compare(other) != 0; }
    bool operator<(const sql_datetime& other) const { return Compare(other) < 0; }

    // Seconds from the other to this one; the fractions are ignored.
    int64_t SecondsBetween(const sql_datetime& other) const;
    // Move by n seconds, carrying into minutes, hours and days (a negative n goes the other way).
    void AddSeconds(int64_t n);
    void SubtractSeconds(int64_t n);
};

static_assert(sizeof(sql_date) == 6 && sizeof(sql_time) == 6 && sizeof(sql_datetime) == 16,
              "the calendar types keep the layout of the ODBC structures");
