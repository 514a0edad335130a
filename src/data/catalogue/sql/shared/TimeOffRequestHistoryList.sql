-- The time-off requests approver :ApproverId has an entry in the history of: a row for each
-- such entry, with its action.
SELECT r.Id AS TimeOffRequestId,
       u.FirstName AS UserFirstName,
       u.LastName AS UserLastName,
       r.ApprovalStatus AS ApprovalStatus,
       COALESCE(t.Name, '') AS TimeOffName,
       (SELECT MIN(n.EntryDate) FROM TimeOffRequestEntry n
         WHERE n.TimeOffRequestId = r.Id) AS StartDate,
       COALESCE((SELECT SUM(n.Hours) FROM TimeOffRequestEntry n
                  WHERE n.TimeOffRequestId = r.Id
                    AND n.EntryDate = (SELECT MIN(m.EntryDate) FROM TimeOffRequestEntry m
                                        WHERE m.TimeOffRequestId = r.Id)), 0) AS StartHours,
       (SELECT MAX(n.EntryDate) FROM TimeOffRequestEntry n
         WHERE n.TimeOffRequestId = r.Id) AS EndDate,
       COALESCE((SELECT SUM(n.Hours) FROM TimeOffRequestEntry n
                  WHERE n.TimeOffRequestId = r.Id
                    AND n.EntryDate = (SELECT MAX(m.EntryDate) FROM TimeOffRequestEntry m
                                        WHERE m.TimeOffRequestId = r.Id)), 0) AS EndHours,
       r.SubmittedOn AS SubmittedOn,
       COALESCE(SUBSTR(r.Comments, 1, 255), '') AS Comments,
       r.TotalHours AS TotalHours,
       r.UserId AS UserId,
       r.SupervisorId AS SupervisorId,
       r.TimeOffId AS TimeOffId,
       h.Action AS Action
  FROM TimeOffRequest r
  JOIN UserInfo u ON u.Id = r.UserId
  LEFT JOIN Timeoff t ON t.Id = r.TimeOffId
  JOIN TimeOffApprovalHistory h ON h.TimeOffRequestId = r.Id AND h.UserId = :ApproverId
