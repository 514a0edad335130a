-- The billable hours user :UserId entered on the days from :StartDate to :EndDate, with their
-- fractions.
SELECT COALESCE(SUM(e.Duration), 0) AS BilllableHours
  FROM TimesheetEntry e
  JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
  JOIN ReportPeriod rp ON rp.Id = t.ReportPeriodId
 WHERE rp.UserId = :UserId AND t.Billable <> 0
   AND e.EntryDate >= :StartDate AND e.EntryDate <= :EndDate
