/*
 * Turns a time-off type into a user's starting allowance; own settings stay null.
 */
#include "business/people/VBLUserTimeOff.h"

#include "business/base/VBLClock.h"

VBLUserTimeOff::VBLUserTimeOff(const VBLTimeOff& type) : VBLTimeOff(type) {
    m_resetDate.SetValue(VBLClock::Today());
    m_totalHoursAllowed.SetValue(sql_numeric(0.0));
}
