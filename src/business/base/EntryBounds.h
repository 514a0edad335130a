// The ranges that administrators may enter for amounts, hours and counts. Every form that
// takes one of these values refuses a value outside its range as an invalid entry of the field,
// before anything is written.
#pragma once

namespace EntryBounds {

// Money amounts (rates, prices): never negative, and well inside the NUMERIC(19,4) columns.
inline constexpr double kMaxAmount = 1'000'000'000.0;

// Hours of one day and of one week.
inline constexpr double kMaxHoursPerDay = 24.0;
inline constexpr double kMaxHoursPerWeek = 7 * kMaxHoursPerDay;
// Hours of the longest period a rule can count over (a month of 31 days).
inline constexpr double kMaxHoursPerPeriod = 31 * kMaxHoursPerDay;
// Hours of one timesheet cell: a day's hours, or a day's hours taken back by a correction.
inline constexpr double kMinCellHours = -kMaxHoursPerDay;
inline constexpr double kMaxCellHours = kMaxHoursPerDay;
// Time-off allowance hours: at most every hour of a leap year.
inline constexpr double kMaxAllowanceHours = 366 * kMaxHoursPerDay;

// Overtime pay factor (1.5 for time and a half).
inline constexpr double kMaxOvertimeRate = 100.0;

// A daily overtime rule names each kind of day at most once: all days, work days, weekly days
// off, holidays and the seven weekdays.
inline constexpr int kMaxOvertimeDays = 11;
// Thresholds of one day: distinct start hours of the day.
inline constexpr int kMaxOvertimeThresholdsPerDay = 24;

inline bool InRange(double value, double max) {
    return value >= 0.0 && value <= max;
}

} // namespace EntryBounds
