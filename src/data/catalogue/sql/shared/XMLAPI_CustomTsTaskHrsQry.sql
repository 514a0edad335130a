-- The hours of the task rows per user, task, day and approval status of the timesheet.
CREATE VIEW XMLAPI_CustomTsTaskHrsQry AS
SELECT rp.UserId AS UserId,
       tt.TaskId AS TaskId,
       e.EntryDate AS EntryDate,
       CASE rp.ApprovalStatus WHEN 0 THEN 'Open' WHEN 1 THEN 'Waiting'
            WHEN 2 THEN 'Approved' WHEN 3 THEN 'Rejected' ELSE '' END AS ApprovalStatus,
       SUM(e.Duration) AS Duration
  FROM ReportPeriod rp
  JOIN TaskTimesheet tt ON tt.ReportPeriodId = rp.Id
  JOIN TimesheetEntry e ON e.TaskTimesheetId = tt.Id
 GROUP BY rp.UserId, tt.TaskId, e.EntryDate, rp.ApprovalStatus
