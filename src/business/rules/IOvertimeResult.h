// What an overtime template fills: entries of hours at a rate on a day, the day given as an
// index from the start date.
#pragma once

#include "data/VSQLDatum.h"

class IOvertimeResult {
public:
    // kind: 0 a day's overtime, 1 a week's, 2 the whole period's.
    virtual void AddEntry(double hours, double rate, int kind, int dayIndex) = 0;
    // The date of day index 0.
    virtual void SetStartDate(const VSQLDatum& date) = 0;
    // The last date of the range the entries are indexed in.
    virtual void SetEndDate(const VSQLDatum& date) = 0;
    virtual ~IOvertimeResult();
};
