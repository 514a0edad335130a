-- The hours from StartDate to EndDate per interval (2 months, 5 quarters, 6 years, each
-- named by its first day) with their billable amount, one row per client and user (project
-- root) and one per project, client and user.
-- The entries are read and summed once, per interval, project, client and user; both
-- groupings add up those sums.
WITH g AS (
    SELECT w.EntryDate AS EntryDate, w.Project AS Project, w.Client AS Client,
           w.LastName AS LastName, w.FirstName AS FirstName, MIN(w.Disabled) AS Disabled,
           SUM(w.Billable) AS Billable, SUM(w.NonBillable) AS NonBillable,
           SUM(w.Billable + w.NonBillable) AS Total, SUM(w.Amount) AS Amount
      FROM (SELECT CAST(date_trunc(CASE CAST(:IntervalType AS INTEGER) WHEN 2 THEN 'month' WHEN 5 THEN 'quarter'
                                       ELSE 'year' END, e.EntryDate) AS DATE) AS EntryDate,
                   p.Name AS Project,
                   COALESCE(c.Name, '') AS Client,
                   u.FirstName AS FirstName,
                   u.LastName AS LastName,
                   u.Disabled AS Disabled,
                   CASE WHEN tt.Billable <> 0 THEN e.Duration ELSE 0 END AS Billable,
                   CASE WHEN tt.Billable <> 0 THEN 0 ELSE e.Duration END AS NonBillable,
                   CASE WHEN tt.Billable <> 0 THEN e.Duration * COALESCE(r.HourlyRate, 0)
                        ELSE 0 END AS Amount
              FROM TimesheetEntry e
              JOIN TaskTimesheet tt ON tt.Id = e.TaskTimesheetId
              JOIN ReportPeriod rp ON rp.Id = tt.ReportPeriodId
              JOIN UserInfo u ON u.Id = rp.UserId
              JOIN Task t ON t.Id = tt.TaskId
              JOIN Task p ON p.Id = t.RootId
              LEFT JOIN Unit c ON c.Id = COALESCE(tt.ClientId, (SELECT MIN(pc.UnitId)
                                     FROM ProjectClient pc WHERE pc.ProjectId = t.ProjectId))
              LEFT JOIN TaskRateEntry r ON r.TaskRateId = tt.TaskRateId
                   AND r.EffectiveDate <= e.EntryDate AND r.EndDate >= e.EntryDate
             WHERE e.EntryDate >= :StartDate AND e.EntryDate <= :EndDate) w
     GROUP BY w.EntryDate, w.Project, w.Client, w.LastName, w.FirstName)
SELECT 'root' AS Project, w.Client AS Client, w.LastName AS LastName, w.FirstName AS FirstName,
       MIN(w.Disabled) AS Disabled, w.EntryDate AS EntryDate,
       SUM(w.Billable) AS BillableHours,
       SUM(w.NonBillable) AS NonBillableHours,
       SUM(w.Total) AS TotalHours,
       0 AS TEstimatedHours,
       SUM(w.Amount) AS HomeBillableAmount,
       0 AS HomeEstimatedAmount
  FROM g w
 GROUP BY w.EntryDate, w.Client, w.LastName, w.FirstName
UNION ALL
SELECT w.Project, w.Client, w.LastName, w.FirstName, MIN(w.Disabled), w.EntryDate,
       SUM(w.Billable),
       SUM(w.NonBillable),
       SUM(w.Total),
       0,
       SUM(w.Amount),
       0
  FROM g w
 GROUP BY w.EntryDate, w.Project, w.Client, w.LastName, w.FirstName
