-- The timesheets waiting for approver :ApproverId: submitted periods (status 1) on which the
-- approver holds a request of a node routing has reached (not only one made ahead), with the
-- hours of the period and the number of entries that carry a comment.
SELECT u.LastName || ', ' || u.FirstName AS UserName,
       rp.UserId AS UserId,
       u.Disabled AS Disabled,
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
 WHERE rp.ApprovalStatus = 1
   AND EXISTS (SELECT 1 FROM TSApprovalRequest r
                WHERE r.ReportPeriodId = rp.Id AND r.ApproverId = :ApproverId
                  AND COALESCE(r.IsForwardGenerated, 0) = 0)
