// The nightly reset and accrual of users' time-off allowances in one company database. Each
// allowance (a row of UserTimeoff) can be set back to fixed hours on one schedule (a reset)
// and grow by fixed hours on another (an accrual); the schedules are read through the
// VacationByUser view, the last-run times belong to the time-off type. Every change writes a
// UserTimeOffHistory row: action 4 for hours accrued, 5 for a reset (and for the first accrual
// of an allowance never reset).
//
// Each time-off type is one transaction: its resets, its accruals and its new last-run times
// are stored together or not at all, so a failed run never accrues a type twice.
#pragma once

#include "data/VSQLDatum.h"

class ISQLDatabase;

namespace VBLTimeOffAccrual {

// Schedule codes (ResetFrequencyType, AccrueFrequencyType); any other code schedules nothing.
enum Frequency : int { NONE = 0, WEEKLY = 1, SEMI_MONTHLY = 3, MONTHLY = 4, YEARLY = 5 };

// History actions written by the batch.
constexpr int ACTION_ACCRUED = 4;
constexpr int ACTION_RESET = 5;

// Runs the batch at the business clock's time.
void AccrueTimeOff(ISQLDatabase* database);

// Whether a schedule of the code, anchored at the date, has come due since the last run (a
// null last run is due).
bool IsDue(int frequency, const sql_date& anchor, const sql_datetime& runTime,
           const VSQLDatum& lastRun);

} // namespace VBLTimeOffAccrual
