/*
 * Collects entries in the order added and without checks, so entries of zero hours or outside the
 * dates stay in.
 */
#include "business/rules/OvertimeResult.h"

OvertimeResult::OvertimeResult() = default;

void OvertimeResult::AddEntry(double hours, double rate, int kind, int dayIndex) {
    m_entries.push_back(OvertimeEntry{hours, rate, kind, dayIndex});
}

void OvertimeResult::SetStartDate(const VSQLDatum& date) {
    m_startDate = date;
}

void OvertimeResult::SetEndDate(const VSQLDatum& date) {
    m_endDate = date;
}
