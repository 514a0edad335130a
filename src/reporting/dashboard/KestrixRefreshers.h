// The refreshers of the dashboard tables. Each rebuilds its rows in one transaction, so that a
// failure or a stop request keeps the rows it would have replaced; each returns 1 when done and
// 0 when the context asked it to stop.
#pragma once

#include "data/sql_date.h"

#include <vector>

class KestrixContext;

// DO_Utilization: the month rows of month/year, the rows of its quarter, the rows of its year,
// as the flags ask.
int KestrixRefreshUtilization(KestrixContext& context, int month, int year, bool monthRows,
                              bool quarterRows, bool yearRows);
// How far accrued hours are from the target prorated to the elapsed days: 1 below the band of
// tolerance percent under it, 3 at or above it, 2 inside the band.
int KestrixUtilizationStatus(double accrued, double target, double tolerance,
                             unsigned int elapsedDays, unsigned int periodDays);

// DO_Revenue: revenue, cost and profit per client in thousands of the home currency, with the
// totals, for the period from first to last (a month, a quarter or a year).
int KestrixRefreshRevenue(KestrixContext& context, const sql_date& first, const sql_date& last);
// DO_TimeOffByTypes: the days of each time-off type per department and for the company.
int KestrixRefreshTimeOffByTypes(KestrixContext& context, const sql_date& first,
                                 const sql_date& last);
// DO_BillingHourSummary: billable, non-billable and time-off hours per department and for the
// company.
int KestrixRefreshBillingHourSummary(KestrixContext& context, const sql_date& first,
                                     const sql_date& last);

// The key (month, quarter, year) of a period; revenueRule: only 1 January to 31 December is a
// year, any other span of several months is the quarter of its first day.
struct KestrixPeriodKey {
    int month = 0;
    int quarter = 0;
    int year = 0;
};
KestrixPeriodKey KestrixClassifyPeriod(const sql_date& first, const sql_date& last,
                                       bool revenueRule);

// DO_TimesheetPeriod with the timesheets, submitted and approved ones of each period, then
// DO_TimesheetMissing and DO_TimesheetUnapproved for its periods.
int KestrixRefreshTimesheetStatus(KestrixContext& context);
// DO_TimesheetMissing: the users whose timesheet of a period is open or rejected.
int KestrixRefreshTimesheetMissing(KestrixContext& context);
// DO_TimesheetUnapproved: the approvers with timesheets of a period waiting for them.
int KestrixRefreshTimesheetUnapproved(KestrixContext& context);
// The rows of DO_RepeatOffenders of object 6 (lastPeriods 2: late with the last two
// timesheets) or object 7 (5: late with three or more of the last five), after the timesheet
// tables are rebuilt. 1 also when that rebuild was stopped.
int KestrixRefreshRepeatOffenders(KestrixContext& context, int lastPeriods);

// DO_UserTimeOff: vacation days allowed and remaining per user and per department.
int KestrixRefreshUserTimeOff(KestrixContext& context);
// DO_ProjectStatus: hours and cost against the estimates per task and per project.
int KestrixRefreshProjectStatus(KestrixContext& context);
// DO_ProjectUtilization: billable and non-billable hours per month, quarter and year for the
// user, client and project rows, for the entries from first to last; the rows of the periods
// that range touches are replaced, one step after another.
int KestrixRefreshProjectUtilization(KestrixContext& context, const sql_date& first,
                                     const sql_date& last);
// One transaction of that refresh: the rows of one month (interval 2), quarter (5) or year (6)
// from the entries of first to last, the part of the range inside that period.
struct KestrixProjectUtilizationStep {
    sql_date first;
    sql_date last;
    int interval = 0;
    int month = 0;
    int quarter = 0;
    int year = 0;
};
// The steps of a refresh from first to last: its months, then its quarters, then its years.
// Each row depends only on the entries of its own period, so the steps give the rows of the
// whole range read at once.
std::vector<KestrixProjectUtilizationStep> KestrixProjectUtilizationSteps(const sql_date& first,
                                                                          const sql_date& last);
// 1 when done, 0 when the context asked it to stop (the step's old rows stay).
int KestrixRefreshProjectUtilizationStep(KestrixContext& context,
                                         const KestrixProjectUtilizationStep& step);
