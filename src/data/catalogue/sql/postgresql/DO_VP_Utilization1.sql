-- One row per user for month Mth of year Yr: the billable hours of the approved timesheets, the
-- planned monthly hours as the target and the billable amount at the rates in effect on each
-- day. The department is the first department unit of the user.
SELECT u.FirstName AS FirstName,
       u.LastName AS LastName,
       d.Name AS DepartmentName,
       COALESCE((SELECT SUM(e.Duration)
          FROM TimesheetEntry e
          JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
          JOIN ReportPeriod rp ON rp.Id = t.ReportPeriodId
         WHERE rp.UserId = u.Id AND t.Billable <> 0
           AND CAST(EXTRACT(YEAR FROM e.EntryDate) AS INTEGER) = :Yr AND CAST(EXTRACT(MONTH FROM e.EntryDate) AS INTEGER) = :Mth
           AND rp.ApprovalStatus = 2), 0) AS AccruedHours,
       COALESCE((SELECT SUM(m.MonthlyHours)
          FROM UserMonthlyUtilization m
         WHERE m.UserId = u.Id
           AND CAST(EXTRACT(YEAR FROM m.UtilizationDate) AS INTEGER) = :Yr AND CAST(EXTRACT(MONTH FROM m.UtilizationDate) AS INTEGER) = :Mth), 0) AS TargetHours,
       COALESCE((SELECT SUM(e.Duration * r.HourlyRate)
          FROM TimesheetEntry e
          JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
          JOIN ReportPeriod rp ON rp.Id = t.ReportPeriodId
          JOIN TaskRateEntry r ON r.TaskRateId = t.TaskRateId
               AND r.EffectiveDate <= e.EntryDate AND r.EndDate >= e.EntryDate
         WHERE rp.UserId = u.Id AND t.Billable <> 0
           AND CAST(EXTRACT(YEAR FROM e.EntryDate) AS INTEGER) = :Yr AND CAST(EXTRACT(MONTH FROM e.EntryDate) AS INTEGER) = :Mth
           AND rp.ApprovalStatus = 2), 0) AS Revenue,
       d.Id AS DepartmentId,
       u.Disabled AS Disabled
  FROM UserInfo u
  LEFT JOIN Unit d ON d.Id = (SELECT MIN(uu.UnitId) FROM UserUnit uu WHERE uu.UserId = u.Id)
