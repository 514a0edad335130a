// What an overtime template computed for one timesheet: entries of hours at a rate, each on a
// day given as an index from the start date. The start and end dates stay at the open bounds
// (minimum and maximum date) until the template sets them.
#pragma once

#include "business/rules/IOvertimeResult.h"

#include <vector>

struct OvertimeEntry {
    double Hours;
    double Rate;
    int32_t Kind;
    // Days after the start date.
    int32_t DayIndex;
};

class OvertimeResult : public IOvertimeResult {
public:
    OvertimeResult();

    void AddEntry(double hours, double rate, int kind, int dayIndex) override;
    void SetStartDate(const VSQLDatum& date) override;
    void SetEndDate(const VSQLDatum& date) override;

    const VSQLDatum& GetStartDate() const { return m_startDate; }
    const VSQLDatum& GetEndDate() const { return m_endDate; }
    const std::vector<OvertimeEntry>& GetEntries() const { return m_entries; }

private:
    std::vector<OvertimeEntry> m_entries;
    VSQLDateMin m_startDate;
    VSQLDateMax m_endDate;
};
