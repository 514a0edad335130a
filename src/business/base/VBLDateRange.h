// The dates, times and hours of the business layer.
//
// VBLDateRange: an inclusive span of calendar days; an open start is the minimum date
// (1899-12-31) and an open end the maximum date (2100-01-01). The checked operations keep the
// start on or before the end and refuse otherwise with 604, leaving the range unchanged.
// Dates are compared as calendar dates, whatever date type (DATE, DATE_MIN, DATE_MAX) holds
// them; a null date raises the datum's null error.
//
// VBLTimeRange: a start and an end time of day, either of which may be null.
//
// VBLDuration: a number of hours.
#pragma once

#include "data/VSQLDatum.h"

class VBLDateRange {
public:
    // Open at both ends.
    VBLDateRange();
    // From start, open at the end.
    explicit VBLDateRange(const VSQLDatum& start);
    // 604 "VBLDateRange::VBLDateRange - Start Date After End Date." when start is after end.
    VBLDateRange(const VSQLDatum& start, const VSQLDatum& end);
    VBLDateRange(const VBLDateRange& other) = default;
    VBLDateRange& operator=(const VBLDateRange& other) = default;

    // Checked setters: 604 "VBLDateRange::<setter> - Start Date After End Date." when the new
    // start would be after the end.
    void SetStartDate(const VSQLDatum& date);
    void SetEndDate(const VSQLDatum& date);
    void SetStartDateAndEndDate(const VSQLDatum& start, const VSQLDatum& end);
    // Unchecked setters, for callers that have ordered the dates already.
    void AssignStartDate(const VSQLDatum& date);
    void AssignEndDate(const VSQLDatum& date);
    void AssignDates(const VSQLDatum& start, const VSQLDatum& end);

    const VSQLDatum& GetStartDate() const { return m_start; }
    const VSQLDatum& GetEndDate() const { return m_end; }

    // Days from the start to the end (a one-day range gives 0); 615 "VBLDateRange::
    // GetDifference - Start date and end date cannot be infinite." for an open range.
    int GetDifference() const;

    // Both ends on the same days.
    bool operator==(const VBLDateRange& other) const;
    bool operator!=(const VBLDateRange& other) const { return !(*this == other); }
    // This range starts earlier, or ends later, than the other.
    bool StartsBefore(const VBLDateRange& other) const;
    bool EndsAfter(const VBLDateRange& other) const;
    // The ranges share at least one day.
    bool Overlaps(const VBLDateRange& other) const;
    bool ContainsDate(const VSQLDatum& date) const;
    bool ContainsRange(const VBLDateRange& other) const;
    bool IsStartOpen() const;
    bool IsEndOpen() const;

private:
    VSQLDatum m_start;
    VSQLDatum m_end;
};

// -1, 0 or 1 by the calendar dates of two date datums; the datum's null error when either is
// null.
int CompareDates(const VSQLDatum& a, const VSQLDatum& b);

class VBLDuration;

class VBLTimeRange {
public:
    // Both times null.
    VBLTimeRange();
    VBLTimeRange(const VSQLDatum& start, const VSQLDatum& end);
    // The end is the start moved by the hours, within the day (the day is not carried);
    // 637 "VBLTimeRange::VBLTimeRange - Start time is null." without a start.
    VBLTimeRange(const VSQLDatum& start, const VBLDuration& hours);
    VBLTimeRange(const VBLTimeRange& other) = default;
    VBLTimeRange& operator=(const VBLTimeRange& other) = default;

    const VSQLDatum& GetStartTime() const { return m_start; }
    const VSQLDatum& GetEndTime() const { return m_end; }
    bool IsStartTimeNull() const { return m_start.IsNull(); }
    bool IsEndTimeNull() const { return m_end.IsNull(); }

private:
    VSQLDatum m_start;
    VSQLDatum m_end;
};

class VBLDuration {
public:
    // 0 hours.
    VBLDuration();
    // The datum's value as hours; a null datum is 0 hours.
    explicit VBLDuration(const VSQLDatum& hours);
    explicit VBLDuration(double hours);
    VBLDuration(const VBLDuration& other) = default;
    VBLDuration& operator=(const VBLDuration& other) = default;
    // The datum's value (a null datum makes the duration null).
    VBLDuration& operator=(const VSQLDatum& hours);
    void SetHours(double hours);

    VBLDuration& operator+=(const VBLDuration& other);
    VBLDuration& operator-=(const VBLDuration& other);
    bool operator==(const VBLDuration& other) const { return GetHours() == other.GetHours(); }

    // The hours; the datum's null error when null.
    double GetHours() const;
    const VSQLDatum& GetDatum() const { return m_hours; }

private:
    VSQLDatum m_hours;
};
