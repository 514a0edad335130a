/*
 * Starts from a time-off type, reset today with zero hours allowed.
 */
#include "business/VBLUserTimeOff.h"

#include "business/VBLClock.h"

VBLUserTimeOff::VBLUserTimeOff(const VBLTimeOff& type) : VBLTimeOff(type) {
    m_resetDate.SetValue(VBLClock::Today());
    m_totalHoursAllowed.SetValue(sql_numeric(0.0));
}
