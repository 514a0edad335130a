-- The periods waiting for approver :ApproverId with a line of the approver's billed to client
-- :ClientId.
SELECT DISTINCT rp.Id AS ReportPeriodId
  FROM ReportPeriod rp
  JOIN TaskTimesheet t ON t.ReportPeriodId = rp.Id
 WHERE t.ClientId = :ClientId
   AND EXISTS (SELECT 1 FROM TSApprovalRequest q
                     WHERE q.ReportPeriodId = t.ReportPeriodId AND q.ApproverId = :ApproverId
                       AND COALESCE(q.IsForwardGenerated, 0) = 0
                       AND ((q.TaskTimesheetId IS NULL AND q.TimeOffTimesheetId IS NULL)
                            OR q.TaskTimesheetId = t.Id))
   AND rp.ApprovalStatus = 1
   AND EXISTS (SELECT 1 FROM TSApprovalRequest r
                WHERE r.ReportPeriodId = rp.Id AND r.ApproverId = :ApproverId
                  AND COALESCE(r.IsForwardGenerated, 0) = 0)
