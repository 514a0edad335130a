-- The number of entries with a comment in period :ReportPeriodId on the lines approver
-- :ApproverId answers for.
SELECT COUNT(*) AS CommentCount
  FROM TimesheetEntry e
  JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
 WHERE t.ReportPeriodId = :ReportPeriodId
   AND e.Comments IS NOT NULL AND e.Comments <> ''
   AND EXISTS (SELECT 1 FROM TSApprovalRequest q
                     WHERE q.ReportPeriodId = t.ReportPeriodId AND q.ApproverId = :ApproverId
                       AND COALESCE(q.IsForwardGenerated, 0) = 0
                       AND ((q.TaskTimesheetId IS NULL AND q.TimeOffTimesheetId IS NULL)
                            OR q.TaskTimesheetId = t.Id))
