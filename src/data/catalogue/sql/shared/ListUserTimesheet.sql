-- Period :ReportPeriodId with its status and its billable, non-billable, time-off and total
-- hours, and the number of its entries that carry a comment.
SELECT rp.Id AS ReportPeriodId,
       rp.StartDate AS RPStartDate,
       rp.EndDate AS RPEndDate,
       rp.ApprovalStatus AS ApprovalStatus,
       rp.UserId AS UserId,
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
       (SELECT COUNT(*) FROM TimesheetEntry e
          JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
         WHERE t.ReportPeriodId = rp.Id AND e.Comments IS NOT NULL AND e.Comments <> '')
         AS Comments
  FROM ReportPeriod rp
 WHERE rp.Id = :ReportPeriodId
