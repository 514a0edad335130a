-- What the time-off requests waiting for approver :ApproverId can be filtered by: the
-- department of the request and its kind of time off.
SELECT r.Id AS TimeOffRequestId,
       r.UnitId AS DepartmentId,
       COALESCE(d.Name, '') AS DepartmentName,
       COALESCE(d.Disabled, 0) AS DepartmentDisabled,
       r.TimeOffId AS TimeOffId,
       COALESCE(t.Name, '') AS TimeOffName,
       0 AS TimeOffDisabled
  FROM TimeOffRequest r
  LEFT JOIN Unit d ON d.Id = r.UnitId
  LEFT JOIN Timeoff t ON t.Id = r.TimeOffId
 WHERE r.ApprovalStatus = 1
   AND EXISTS (SELECT 1 FROM TimeOffApprovalRequest q
                WHERE q.TimeOffRequestId = r.Id AND q.ApproverId = :ApproverId
                  AND COALESCE(q.IsForwardGenerated, 0) = 0)
