-- The periods waiting for approver :ApproverId with a line of the approver's on a task of
-- project :ProjectId.
SELECT DISTINCT rp.Id AS ReportPeriodId
  FROM ReportPeriod rp
  JOIN TaskTimesheet t ON t.ReportPeriodId = rp.Id
  JOIN Task k ON k.Id = t.TaskId
 WHERE k.ProjectId = :ProjectId
   AND EXISTS (SELECT 1 FROM TSApprovalRequest q
                     WHERE q.ReportPeriodId = t.ReportPeriodId AND q.ApproverId = :ApproverId
                       AND COALESCE(q.IsForwardGenerated, 0) = 0
                       AND ((q.TaskTimesheetId IS NULL AND q.TimeOffTimesheetId IS NULL)
                            OR q.TaskTimesheetId = t.Id))
   AND rp.ApprovalStatus = 1
   AND EXISTS (SELECT 1 FROM TSApprovalRequest r
                WHERE r.ReportPeriodId = rp.Id AND r.ApproverId = :ApproverId
                  AND COALESCE(r.IsForwardGenerated, 0) = 0)
