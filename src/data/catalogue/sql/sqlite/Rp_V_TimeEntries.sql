-- One row per timesheet entry for the hours and billing reports: the day, the user with the
-- department of the sheet, project (its root task's name), client and task, the hours split
-- into billable and non-billable, the billing amount in the base currency (hours times the
-- row's task rate on that day over the rate currency's exchange value; 0 when not billable)
-- and the sheet's approval status.
CREATE VIEW Rp_V_TimeEntries AS
SELECT e.Id AS timesheetentryid,
       e.EntryDate AS entrydate,
       CAST(strftime('%Y', e.EntryDate) AS INTEGER) AS year,
       CAST(strftime('%m', e.EntryDate) AS INTEGER) AS month,
       rp.UserId AS userid,
       u.FirstName || COALESCE(' ' || u.LastName, '') AS username,
       rp.UnitId AS departmentid,
       d.Name AS departmentname,
       t.ProjectId AS projectid,
       pt.Name AS projectname,
       tt.ClientId AS clientid,
       cu.Name AS clientname,
       t.Id AS taskid,
       t.Name AS taskname,
       e.Duration AS hours,
       CASE WHEN tt.Billable <> 0 THEN e.Duration ELSE 0 END AS billable_hours,
       CASE WHEN tt.Billable <> 0 THEN 0 ELSE e.Duration END AS non_billable_hours,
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
       ELSE 0 END AS billable_amount,
       rp.ApprovalStatus AS approvalstatus
  FROM TimesheetEntry e
  JOIN TaskTimesheet tt ON tt.Id = e.TaskTimesheetId
  JOIN ReportPeriod rp ON rp.Id = tt.ReportPeriodId
  JOIN UserInfo u ON u.Id = rp.UserId
  JOIN Task t ON t.Id = tt.TaskId
  LEFT JOIN Unit d ON d.Id = rp.UnitId
  LEFT JOIN Task pt ON pt.ProjectId = t.ProjectId AND pt.Id = pt.RootId
  LEFT JOIN Unit cu ON cu.Id = tt.ClientId
