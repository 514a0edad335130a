-- The entries of approved timesheets as the QuickBooks upload sends them: employee and employee
-- type, project (its root task's name), client, task with its path from the top
-- ("Top / Middle / Task"), project role, hours, and the billing amount in the base currency
-- (hours times the hourly rate of the row's task rate on that day, over the rate currency's
-- exchange value; 0 when not billable). ExportedOn is the last upload that sent the entry.
CREATE VIEW QuickBooks_TimesheetExport AS
WITH RECURSIVE TaskPath(Id, TopId, Path, Depth) AS (
    SELECT t.Id, t.Id, t.Name, 1 FROM Task t
    UNION ALL
    SELECT p.Id, t.Id, t.Name || ' / ' || p.Path, p.Depth + 1
      FROM TaskPath p
      JOIN Task c ON c.Id = p.TopId
      JOIN Task t ON t.Id = c.ParentId
     WHERE p.Depth < 32
)
SELECT e.Id AS TimesheetEntryId,
       e.EntryDate AS EntryDate,
       rp.UserId AS UserId,
       u.LastName AS LastName,
       u.FirstName AS FirstName,
       t.ProjectId AS ProjectId,
       pt.Name AS ProjectName,
       tt.ClientId AS ClientId,
       cu.Name AS ClientName,
       t.Id AS TaskId,
       t.Name AS TaskName,
       NULL AS Level1_TaskName,
       NULL AS Level2_TaskName,
       NULL AS Level3_TaskName,
       NULL AS Level4_TaskName,
       (SELECT tp.Path FROM TaskPath tp WHERE tp.Id = t.Id ORDER BY tp.Depth DESC LIMIT 1)
           AS HTaskName,
       tt.ProjectRoleId AS ProjectRoleId,
       pr.Name AS ProjectRoleName,
       e.Duration AS Duration,
       e.Comments AS Comments,
       tt.Billable AS Billable,
       (SELECT MAX(s.ExportedOn) FROM QuickBooks_ExportStatus s
         WHERE s.TimesheetEntryId = e.Id) AS ExportedOn,
       c.EmployeeTypeId AS EmployeeTypeId,
       CASE WHEN tt.Billable <> 0 THEN
           e.Duration * COALESCE((SELECT r.HourlyRate / COALESCE(
                                      (SELECT NULLIF(x.ExchangeValue, 0) FROM ExchangeRate x
                                        WHERE x.CurrencyId = r.CurrencyId
                                          AND x.EffectiveDate <= e.EntryDate
                                          AND x.EndDate >= e.EntryDate LIMIT 1), 1)
                                    FROM TaskRateEntry r
                                   WHERE r.TaskRateId = tt.TaskRateId
                                     AND r.EffectiveDate <= e.EntryDate
                                     AND r.EndDate >= e.EntryDate LIMIT 1), 0)
       ELSE 0 END AS HomeBillingAmount
  FROM TimesheetEntry e
  JOIN TaskTimesheet tt ON tt.Id = e.TaskTimesheetId
  JOIN ReportPeriod rp ON rp.Id = tt.ReportPeriodId
  JOIN UserInfo u ON u.Id = rp.UserId
  JOIN Task t ON t.Id = tt.TaskId
  LEFT JOIN Task pt ON pt.ProjectId = t.ProjectId AND pt.Id = pt.RootId
  LEFT JOIN Unit cu ON cu.Id = tt.ClientId
  LEFT JOIN ProjectRole pr ON pr.Id = tt.ProjectRoleId
  LEFT JOIN TimesheetUserConfig c ON c.UserId = rp.UserId
 WHERE rp.ApprovalStatus = 2
