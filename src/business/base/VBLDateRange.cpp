/*
 * Implements the comparisons and arithmetic behind date spans, times of day and numbers of hours.
 * The checked date setters compare first and then store through the Assign methods, which is why a
 * refusal changes nothing. VBLTimeRange can work out its end from a VBLDuration, which keeps its
 * hours in a numeric datum.
 */
#include "business/base/VBLDateRange.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"

#include <cmath>

namespace {

constexpr char16_t startAfterEnd[] = u"Start Date After End Date.";

[[noreturn]] void RangeFails(uint16_t code, const char16_t* method, const char16_t* text) {
    ThrowBLSoft(code, u"VBLDateRange", method, text);
}

} // namespace

int CompareDates(const VSQLDatum& a, const VSQLDatum& b) {
    return a.ValueDate().Compare(b.ValueDate());
}

// --- VBLDateRange ---

// The members are not rigid, so each takes the type of the date it is given (DATE, DATE_MIN or
// DATE_MAX).
VBLDateRange::VBLDateRange() : m_start(VSQLDatum::MinDate()), m_end(VSQLDatum::MaxDate()) {}

VBLDateRange::VBLDateRange(const VSQLDatum& start) : m_start(start), m_end(VSQLDatum::MaxDate()) {}

VBLDateRange::VBLDateRange(const VSQLDatum& start, const VSQLDatum& end)
    : m_start(start), m_end(end) {
    // The members are already set at this point, but the throw keeps a reversed range from coming
    // into being.
    if (CompareDates(start, end) > 0)
        RangeFails(VBLErrorCode::START_AFTER_END, u"VBLDateRange", startAfterEnd);
}

void VBLDateRange::SetStartDate(const VSQLDatum& date) {
    // Equal dates pass, giving a range of one day.
    if (CompareDates(date, m_end) > 0)
        RangeFails(VBLErrorCode::START_AFTER_END, u"SetStartDate", startAfterEnd);
    AssignStartDate(date);
}

void VBLDateRange::SetEndDate(const VSQLDatum& date) {
    if (CompareDates(m_start, date) > 0)
        RangeFails(VBLErrorCode::START_AFTER_END, u"SetEndDate", startAfterEnd);
    AssignEndDate(date);
}

void VBLDateRange::SetStartDateAndEndDate(const VSQLDatum& start, const VSQLDatum& end) {
    // The new dates are compared with each other and not with the old ones, so a range can move
    // past its present end. Going from the 1st-7th to the 8th-14th with SetStartDate first would
    // fail, because the 8th is after the old end.
    if (CompareDates(start, end) > 0)
        RangeFails(VBLErrorCode::START_AFTER_END, u"SetStartDateAndEndDate", startAfterEnd);
    AssignDates(start, end);
}

void VBLDateRange::AssignStartDate(const VSQLDatum& date) {
    m_start = date;
}

void VBLDateRange::AssignEndDate(const VSQLDatum& date) {
    m_end = date;
}

void VBLDateRange::AssignDates(const VSQLDatum& start, const VSQLDatum& end) {
    m_start = start;
    m_end = end;
}

int VBLDateRange::GetDifference() const {
    if (IsStartOpen() || IsEndOpen())
        RangeFails(VBLErrorCode::OPEN_ENDED_RANGE, u"GetDifference",
                   u"Start date and end date cannot be infinite.");
    // The end day is not counted: the 1st to the 7th gives 6, though the range covers 7 days.
    return m_end.ValueDate().DaysBetween(m_start.ValueDate());
}

bool VBLDateRange::operator==(const VBLDateRange& other) const {
    return CompareDates(m_start, other.m_start) == 0 && CompareDates(m_end, other.m_end) == 0;
}

bool VBLDateRange::StartsBefore(const VBLDateRange& other) const {
    return CompareDates(m_start, other.m_start) < 0;
}

bool VBLDateRange::EndsAfter(const VBLDateRange& other) const {
    return CompareDates(m_end, other.m_end) > 0;
}

bool VBLDateRange::Overlaps(const VBLDateRange& other) const {
    // Both ends belong to a range, hence the "or equal": 1st-5th and 5th-9th overlap on the 5th,
    // while 1st-4th and 5th-9th do not.
    return CompareDates(m_start, other.m_end) <= 0 && CompareDates(m_end, other.m_start) >= 0;
}

bool VBLDateRange::ContainsDate(const VSQLDatum& date) const {
    return CompareDates(m_start, date) <= 0 && CompareDates(date, m_end) <= 0;
}

bool VBLDateRange::ContainsRange(const VBLDateRange& other) const {
    // Equal ends are allowed, so a range contains itself.
    return CompareDates(m_start, other.m_start) <= 0 && CompareDates(m_end, other.m_end) >= 0;
}

bool VBLDateRange::IsStartOpen() const {
    // Openness is told by the value alone, so a range given the minimum date explicitly counts as
    // open too.
    return m_start.ValueDate() == sql_date::MinimumDate();
}

bool VBLDateRange::IsEndOpen() const {
    return m_end.ValueDate() == sql_date::MaximumDate();
}

// --- VBLTimeRange ---

VBLTimeRange::VBLTimeRange()
    : m_start(VSQLDatum::VSQLDatumOfType(TYPE_TIME | SQL_NULLABLE)),
      m_end(VSQLDatum::VSQLDatumOfType(TYPE_TIME | SQL_NULLABLE)) {}

VBLTimeRange::VBLTimeRange(const VSQLDatum& start, const VSQLDatum& end)
    : m_start(start), m_end(end) {}

// Delegating to the default constructor gives m_end its time type before SetValue fills it.
VBLTimeRange::VBLTimeRange(const VSQLDatum& start, const VBLDuration& hours) : VBLTimeRange() {
    if (start.IsNull())
        ThrowBLSoft(VBLErrorCode::NULL_VALUE, u"VBLTimeRange", u"VBLTimeRange",
                    u"Start time is null.");
    const sql_time from = start.ValueTime();
    double x = hours.GetHours();
    // NaN or infinity counts as 0 hours, which makes the end equal to the start and keeps such
    // values out of the int casts below.
    if (!std::isfinite(x))
        x = 0.0;
    // The fraction of an hour in minutes. For 22:50 plus 1.75 hours this is 45, so the hour
    // becomes 23 and the minute 95; the carries below turn that into 00:35.
    const double f1 = (x - std::floor(x)) * 60.0;
    double hour = from.hour + std::trunc(x);
    double minute = from.minute + std::trunc(f1);
    // What is left below a whole second is cut off, not rounded.
    double second = from.second + std::trunc((f1 - std::floor(f1)) * 60.0);
    // Seconds carry before minutes, because their carry can fill the minute. 10:26:30 plus 0.5625
    // hours gives minute 59 and second 75, then minute 60 and second 15, and finally 11:00:15.
    if (second >= 60.0) {
        second = std::fmod(second, 60.0);
        minute += 1.0;
    }
    if (minute >= 60.0) {
        minute = std::fmod(minute, 60.0);
        hour += 1.0;
    }
    // The hour is reduced while still a double, so a large number of hours cannot overflow the int
    // cast.
    hour = std::fmod(hour, 24.0);
    // fmod keeps the sign: 01:00 with -2 hours gives -1, which becomes 23.
    if (hour < 0.0)
        hour += 24.0;
    m_start = start;
    m_end.SetValue(
        sql_time(static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second)));
}

// --- VBLDuration ---

VBLDuration::VBLDuration() : VBLDuration(0.0) {}

VBLDuration::VBLDuration(double hours)
    : m_hours(VSQLDatum::VSQLDatumOfType(TYPE_NUMERIC | SQL_NULLABLE)) {
    SetHours(hours);
}

VBLDuration::VBLDuration(const VSQLDatum& hours) : VBLDuration(0.0) {
    // A null leaves the 0 hours set by the delegated constructor; the assignment operator takes
    // over the null instead.
    if (!hours.IsNull())
        m_hours.Assign(hours);
}

VBLDuration& VBLDuration::operator=(const VSQLDatum& hours) {
    if (hours.IsNull())
        m_hours.Null();
    else
        m_hours.Assign(hours);
    return *this;
}

void VBLDuration::SetHours(double hours) {
    m_hours.SetValue(sql_numeric(hours));
}

VBLDuration& VBLDuration::operator+=(const VBLDuration& other) {
    // Both values are read before anything is stored, so a null on either side raises its error
    // and leaves this duration unchanged.
    SetHours(GetHours() + other.GetHours());
    return *this;
}

VBLDuration& VBLDuration::operator-=(const VBLDuration& other) {
    SetHours(GetHours() - other.GetHours());
    return *this;
}

double VBLDuration::GetHours() const {
    return m_hours.ValueNumeric().Value();
}
