-- The open or rejected timesheet periods of enabled employees with each of their supervisors
-- and the days of that supervision: the rows of the supervisors' overdue batch, which keeps
-- the periods due by its day and the supervisions of that day.
CREATE VIEW OverdueTimesheetSupervisors AS
SELECT DISTINCT h.SupervisorId AS SupervisorId,
       rp.Id AS ReportPeriodId,
       h.StartDate AS SupervisedFrom,
       u.LastName AS LastName,
       u.FirstName AS FirstName,
       rp.StartDate AS StartDate,
       rp.EndDate AS EndDate,
       COALESCE((SELECT SUM(e.Duration) FROM TimesheetEntry e
                   JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
                  WHERE t.ReportPeriodId = rp.Id AND t.Billable <> 0), 0) AS BillableHours,
       COALESCE((SELECT SUM(e.Duration) FROM TimesheetEntry e
                   JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
                  WHERE t.ReportPeriodId = rp.Id AND t.Billable = 0), 0) AS NonBillableHours,
       COALESCE((SELECT SUM(o.Duration) FROM TimeOffEntry o
                   JOIN TimeOffTimesheet t ON t.Id = o.TimeOffTimesheetId
                  WHERE t.ReportPeriodId = rp.Id), 0) AS TimeoffHours,
       COALESCE((SELECT SUM(e.Duration) FROM TimesheetEntry e
                   JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
                  WHERE t.ReportPeriodId = rp.Id), 0)
         + COALESCE((SELECT SUM(o.Duration) FROM TimeOffEntry o
                       JOIN TimeOffTimesheet t ON t.Id = o.TimeOffTimesheetId
                      WHERE t.ReportPeriodId = rp.Id), 0) AS TotalHours,
       rp.DueDate AS DueDate,
       rp.OverDueBatchSent AS OverDueBatchSent,
       h.EndDate AS SupervisedTo
  FROM ReportPeriod rp
  JOIN UserInfo u ON u.Id = rp.UserId
  JOIN UserHierarchy h ON h.UserId = rp.UserId
 WHERE rp.ApprovalStatus IN (0, 3)
   AND u.Disabled = 0
