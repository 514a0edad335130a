// The timesheet period of a user that covers a date, for the timesheet pages: the stored one,
// else the one the user's period definitions give, stored on the way, unless it starts beyond
// the months ahead that the system preferences allow. The catalogue's CreateTimesheetPeriod
// concept asks it once the application has registered it at start-up.
#pragma once

#include "data/sql_date.h"

class ISQLDatabase;
class VSQLDatum;

// False when the user can have no period for the date, or only one beyond the limit. Runs
// under the process's period generation mutex, in one transaction.
bool CreateTimesheetPeriod(ISQLDatabase& database, const VSQLDatum& userId, const sql_date& date,
                           sql_date& start, sql_date& end);

// Hands CreateTimesheetPeriod to the catalogue.
void RegisterTimesheetPeriodCreation();
