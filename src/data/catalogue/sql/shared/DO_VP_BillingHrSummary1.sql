-- One row per department (the first department unit of each user, null without one) with the
-- billable, non-billable and time-off hours of approved timesheets entered from StartDate to EndDate.
-- The hours are summed per user first: the department is then looked up once per user,
-- not once per entry.
SELECT d.Name AS DepartmentName,
       COALESCE(SUM(h.Billable), 0) AS Billable,
       COALESCE(SUM(h.NonBillable), 0) AS NonBillable,
       COALESCE(SUM(h.TimeOff), 0) AS TimeOff,
       COALESCE(SUM(h.Billable + h.NonBillable + h.TimeOff), 0) AS TotalHours,
       d.Id AS DepartmentId
  FROM (SELECT x.UserId AS UserId, SUM(x.Billable) AS Billable,
               SUM(x.NonBillable) AS NonBillable, SUM(x.TimeOff) AS TimeOff
          FROM (SELECT rp.UserId AS UserId,
                   CASE WHEN t.Billable <> 0 THEN e.Duration ELSE 0 END AS Billable,
                   CASE WHEN t.Billable <> 0 THEN 0 ELSE e.Duration END AS NonBillable,
                   0 AS TimeOff
              FROM TimesheetEntry e
              JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
              JOIN ReportPeriod rp ON rp.Id = t.ReportPeriodId
             WHERE e.EntryDate >= :StartDate AND e.EntryDate <= :EndDate
               AND rp.ApprovalStatus = 2
            UNION ALL
            SELECT rp.UserId, 0, 0, o.Duration
              FROM TimeOffEntry o
              JOIN TimeOffTimesheet s ON s.Id = o.TimeOffTimesheetId
              JOIN ReportPeriod rp ON rp.Id = s.ReportPeriodId
             WHERE o.EntryDate >= :StartDate AND o.EntryDate <= :EndDate
               AND rp.ApprovalStatus = 2) x
         GROUP BY x.UserId) h
  LEFT JOIN Unit d ON d.Id = (SELECT MIN(uu.UnitId) FROM UserUnit uu WHERE uu.UserId = h.UserId)
 GROUP BY d.Id, d.Name
