// The refreshers of the dashboard tables. Each rebuilds its rows in one transaction, so that a
// failure or a stop request keeps the rows it would have replaced; each returns 1 when done and
// 0 when the context asked it to stop.
#pragma once

#include "data/sql_date.h"

class KestrixContext;

// DO_Utilization: the month rows of month/year, the rows of its quarter, the rows of its year,
// as the flags ask.
int KestrixRefreshUtilization(KestrixContext& context, int month, int year, bool monthRows,
                              bool quarterRows, bool yearRows);
// How far accrued hours are from the target prorated to the elapsed days: 1 below the band of
// tolerance percent under it, 3 at or above it, 2 inside the band.
int KestrixUtilizationStatus(double accrued, double target, double tolerance,
                             unsigned int elapsedDays, unsigned int periodDays);
