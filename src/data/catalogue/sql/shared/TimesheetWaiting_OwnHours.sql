-- The hours of period :ReportPeriodId on the lines approver :ApproverId answers for: every
-- line when a request of the approver covers the whole sheet, else the lines the approver's
-- requests name. A row only for a period that exists.
SELECT COALESCE((SELECT SUM(e.Duration) FROM TimesheetEntry e
                   JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
                  WHERE t.ReportPeriodId = rp.Id AND t.Billable <> 0
                    AND EXISTS (SELECT 1 FROM TSApprovalRequest q
                     WHERE q.ReportPeriodId = t.ReportPeriodId AND q.ApproverId = :ApproverId
                       AND COALESCE(q.IsForwardGenerated, 0) = 0
                       AND ((q.TaskTimesheetId IS NULL AND q.TimeOffTimesheetId IS NULL)
                            OR q.TaskTimesheetId = t.Id))), 0) AS Billable_Hours,
       COALESCE((SELECT SUM(e.Duration) FROM TimesheetEntry e
                   JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
                  WHERE t.ReportPeriodId = rp.Id AND t.Billable = 0
                    AND EXISTS (SELECT 1 FROM TSApprovalRequest q
                     WHERE q.ReportPeriodId = t.ReportPeriodId AND q.ApproverId = :ApproverId
                       AND COALESCE(q.IsForwardGenerated, 0) = 0
                       AND ((q.TaskTimesheetId IS NULL AND q.TimeOffTimesheetId IS NULL)
                            OR q.TaskTimesheetId = t.Id))), 0) AS Non_Billable_Hours,
       COALESCE((SELECT SUM(o.Duration) FROM TimeOffEntry o
                   JOIN TimeOffTimesheet t ON t.Id = o.TimeOffTimesheetId
                  WHERE t.ReportPeriodId = rp.Id
                    AND EXISTS (SELECT 1 FROM TSApprovalRequest q
                     WHERE q.ReportPeriodId = t.ReportPeriodId AND q.ApproverId = :ApproverId
                       AND COALESCE(q.IsForwardGenerated, 0) = 0
                       AND ((q.TaskTimesheetId IS NULL AND q.TimeOffTimesheetId IS NULL)
                            OR q.TimeOffTimesheetId = t.Id))), 0) AS Time_Off_Hours,
       COALESCE((SELECT SUM(e.Duration) FROM TimesheetEntry e
                   JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
                  WHERE t.ReportPeriodId = rp.Id
                    AND EXISTS (SELECT 1 FROM TSApprovalRequest q
                     WHERE q.ReportPeriodId = t.ReportPeriodId AND q.ApproverId = :ApproverId
                       AND COALESCE(q.IsForwardGenerated, 0) = 0
                       AND ((q.TaskTimesheetId IS NULL AND q.TimeOffTimesheetId IS NULL)
                            OR q.TaskTimesheetId = t.Id))), 0)
         + COALESCE((SELECT SUM(o.Duration) FROM TimeOffEntry o
                       JOIN TimeOffTimesheet t ON t.Id = o.TimeOffTimesheetId
                      WHERE t.ReportPeriodId = rp.Id
                        AND EXISTS (SELECT 1 FROM TSApprovalRequest q
                     WHERE q.ReportPeriodId = t.ReportPeriodId AND q.ApproverId = :ApproverId
                       AND COALESCE(q.IsForwardGenerated, 0) = 0
                       AND ((q.TaskTimesheetId IS NULL AND q.TimeOffTimesheetId IS NULL)
                            OR q.TimeOffTimesheetId = t.Id))), 0) AS total_hours
  FROM ReportPeriod rp
 WHERE rp.Id = :ReportPeriodId
