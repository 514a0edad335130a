-- The approved hours from StartDate to EndDate per interval (2 months, 5 quarters, 6 years, each
-- named by its first day) with their billable amount, one row per project and client and one
-- per client.
-- The entries are read and summed once, per interval, project and client; both groupings
-- add up those sums.
WITH g AS (
    SELECT w.EntryDate AS EntryDate, w.Project AS Project, w.Client AS Client,
           SUM(w.Billable) AS Billable, SUM(w.NonBillable) AS NonBillable,
           SUM(w.Billable + w.NonBillable) AS Total, SUM(w.Amount) AS Amount
      FROM (SELECT CASE CAST(:IntervalType AS INTEGER)
                       WHEN 2 THEN date(e.EntryDate, 'start of month')
                       WHEN 5 THEN printf('%04d-%02d-01', CAST(strftime('%Y', e.EntryDate) AS INTEGER),
                                          (CAST(strftime('%m', e.EntryDate) AS INTEGER) - 1) / 3 * 3 + 1)
                       ELSE date(e.EntryDate, 'start of year') END AS EntryDate,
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
             WHERE e.EntryDate >= :StartDate AND e.EntryDate <= :EndDate
               AND rp.ApprovalStatus = 2) w
     GROUP BY w.EntryDate, w.Project, w.Client)
SELECT w.Project AS Project, w.Client AS Client, 'Project' AS LastName, w.Project AS FirstName,
       w.EntryDate AS EntryDate,
       SUM(w.Billable) AS BillableHours,
       SUM(w.NonBillable) AS NonBillableHours,
       SUM(w.Total) AS TotalHours,
       0 AS TEstimatedHours,
       SUM(w.Amount) AS HomeBillableAmount,
       0 AS HomeEstimatedAmount
  FROM g w
 GROUP BY w.EntryDate, w.Project, w.Client
UNION ALL
SELECT 'root', 'root', 'Client', w.Client, w.EntryDate,
       SUM(w.Billable),
       SUM(w.NonBillable),
       SUM(w.Total),
       0,
       SUM(w.Amount),
       0
  FROM g w
 GROUP BY w.EntryDate, w.Client
