// Finding or making the timesheet period of a user that covers a date (the concept
// CreateTimesheetPeriod) is the business layer's work, which the catalogue cannot reach: the
// application registers it at start-up. Until then the concept reports that it is not built.
#pragma once

#include "data/sql_date.h"

#include <functional>

class ISQLDatabase;
class VSQLDatum;

namespace ConceptHandlers {

// Finds or makes the user's period that covers the date; false when there is none to be had.
using TimesheetPeriodMaker =
    std::function<bool(ISQLDatabase& database, const VSQLDatum& userId, const sql_date& date,
                       sql_date& start, sql_date& end)>;
void SetTimesheetPeriodMaker(TimesheetPeriodMaker maker);
// The registered maker; empty while none is.
TimesheetPeriodMaker GetTimesheetPeriodMaker();

} // namespace ConceptHandlers
