-- The timesheets approver :ApproverId has acted on (an approval, a rejection or an answer
-- ahead of routing in their history), with their status and hours.
SELECT rp.ApprovalStatus AS ApprovalStatus,
       u.LastName || ', ' || u.FirstName AS UserName,
       u.Disabled AS Disabled,
       rp.UserId AS UserId,
       rp.Id AS ReportPeriodId,
       rp.StartDate AS ReportPeriodStartDate,
       rp.EndDate AS ReportPeriodEndDate,
       COALESCE((SELECT SUM(e.Duration) FROM TimesheetEntry e
                   JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
                  WHERE t.ReportPeriodId = rp.Id AND t.Billable <> 0), 0) AS BillableHours,
       COALESCE((SELECT SUM(e.Duration) FROM TimesheetEntry e
                   JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
                  WHERE t.ReportPeriodId = rp.Id AND t.Billable = 0), 0) AS NonBillableHours,
       COALESCE((SELECT SUM(o.Duration) FROM TimeOffEntry o
                   JOIN TimeOffTimesheet t ON t.Id = o.TimeOffTimesheetId
                  WHERE t.ReportPeriodId = rp.Id), 0) AS TimeOffHours,
       COALESCE((SELECT SUM(e.Duration) FROM TimesheetEntry e
                   JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
                  WHERE t.ReportPeriodId = rp.Id), 0)
         + COALESCE((SELECT SUM(o.Duration) FROM TimeOffEntry o
                       JOIN TimeOffTimesheet t ON t.Id = o.TimeOffTimesheetId
                      WHERE t.ReportPeriodId = rp.Id), 0) AS TotalHours,
       (SELECT COUNT(*) FROM TimesheetEntry e
          JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
         WHERE t.ReportPeriodId = rp.Id AND e.Comments IS NOT NULL AND e.Comments <> '')
         AS Comments
  FROM ReportPeriod rp
  JOIN UserInfo u ON u.Id = rp.UserId
 WHERE EXISTS (SELECT 1 FROM TSHistory h
                WHERE h.ReportPeriodId = rp.Id AND h.UserId = :ApproverId
                  AND h.Action IN (-1, 2, 3))
