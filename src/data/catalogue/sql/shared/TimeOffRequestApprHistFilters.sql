-- What the time-off history of approver :ApproverId can be filtered by: a row for each of the
-- approver's history entries, with the request's department, kind, owner, status and days.
SELECT r.Id AS TimeOffRequestId,
       r.UnitId AS DepartmentId,
       COALESCE(d.Name, '') AS DepartmentName,
       COALESCE(d.Disabled, 0) AS DepartmentDisabled,
       r.TimeOffId AS TimeOffId,
       COALESCE(t.Name, '') AS TimeOffName,
       0 AS TimeOffDisabled,
       r.ApprovalStatus AS ApprovalStatus,
       r.UserId AS UserId,
       (SELECT MIN(n.EntryDate) FROM TimeOffRequestEntry n
         WHERE n.TimeOffRequestId = r.Id) AS StartDate,
       (SELECT MAX(n.EntryDate) FROM TimeOffRequestEntry n
         WHERE n.TimeOffRequestId = r.Id) AS EndDate,
       h.Action AS Action
  FROM TimeOffRequest r
  LEFT JOIN Unit d ON d.Id = r.UnitId
  LEFT JOIN Timeoff t ON t.Id = r.TimeOffId
  JOIN TimeOffApprovalHistory h ON h.TimeOffRequestId = r.Id AND h.UserId = :ApproverId
