-- One row per user for month Mth of year Yr: the billable hours of the timesheets, the
-- planned monthly hours as the target and the billable amount at the rates in effect on each
-- day. The department is the first department unit of the user. The month's entries are read
-- once, by date, and summed per user: a sum per user would read each user's every entry.
SELECT u.FirstName AS FirstName,
       u.LastName AS LastName,
       d.Name AS DepartmentName,
       COALESCE(a.AccruedHours, 0) AS AccruedHours,
       COALESCE((SELECT SUM(m.MonthlyHours)
          FROM UserMonthlyUtilization m
         WHERE m.UserId = u.Id
           AND CAST(strftime('%Y', m.UtilizationDate) AS INTEGER) = :Yr AND CAST(strftime('%m', m.UtilizationDate) AS INTEGER) = :Mth), 0) AS TargetHours,
       COALESCE(b.Revenue, 0) AS Revenue,
       d.Id AS DepartmentId,
       u.Disabled AS Disabled
  FROM UserInfo u
  LEFT JOIN Unit d ON d.Id = (SELECT MIN(uu.UnitId) FROM UserUnit uu WHERE uu.UserId = u.Id)
  LEFT JOIN (SELECT rp.UserId AS UserId, SUM(e.Duration) AS AccruedHours
               FROM TimesheetEntry e
               JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
               JOIN ReportPeriod rp ON rp.Id = t.ReportPeriodId
              WHERE t.Billable <> 0
                AND e.EntryDate >= printf('%04d-%02d-01', :Yr, :Mth)
                AND e.EntryDate < date(printf('%04d-%02d-01', :Yr, :Mth), '+1 month')
              GROUP BY rp.UserId) a ON a.UserId = u.Id
  LEFT JOIN (SELECT rp.UserId AS UserId, SUM(e.Duration * r.HourlyRate) AS Revenue
               FROM TimesheetEntry e
               JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
               JOIN ReportPeriod rp ON rp.Id = t.ReportPeriodId
               JOIN TaskRateEntry r ON r.TaskRateId = t.TaskRateId
                    AND r.EffectiveDate <= e.EntryDate AND r.EndDate >= e.EntryDate
              WHERE t.Billable <> 0
                AND e.EntryDate >= printf('%04d-%02d-01', :Yr, :Mth)
                AND e.EntryDate < date(printf('%04d-%02d-01', :Yr, :Mth), '+1 month')
              GROUP BY rp.UserId) b ON b.UserId = u.Id
 ORDER BY u.Id
