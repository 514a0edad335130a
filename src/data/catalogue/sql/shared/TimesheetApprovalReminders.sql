-- The timesheet approval requests that wait for their approver: requests of submitted periods
-- of enabled employees that routing has reached (not those made ahead), with the period's
-- hours and the stamps of the approver reminders.
CREATE VIEW TimesheetApprovalReminders AS
SELECT r.Id AS RequestId,
       r.ApproverId AS ApproverId,
       u.LastName AS LastName,
       u.FirstName AS FirstName,
       rp.StartDate AS StartDate,
       rp.EndDate AS EndDate,
       r.DueDate AS DueDate,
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
       r.EffectiveDate AS SubmittedOn,
       r.ReminderSent AS ReminderSent,
       r.OverdueSent AS OverdueSent,
       r.WaitingBatchSent AS WaitingBatchSent
  FROM TSApprovalRequest r
  JOIN ReportPeriod rp ON rp.Id = r.ReportPeriodId
  JOIN UserInfo u ON u.Id = rp.UserId
 WHERE rp.ApprovalStatus = 1
   AND u.Disabled = 0
   AND COALESCE(r.IsForwardGenerated, 0) = 0
