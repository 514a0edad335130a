-- The time-off requests waiting for approver :ApproverId: a row for each request of a node
-- routing has reached that the approver holds on a submitted request (status 1), so a request
-- the approver answers for on two nodes comes twice; its first and last days and their hours.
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
       r.TimeOffId AS TimeOffId
  FROM TimeOffRequest r
  JOIN UserInfo u ON u.Id = r.UserId
  LEFT JOIN Timeoff t ON t.Id = r.TimeOffId
  JOIN TimeOffApprovalRequest q ON q.TimeOffRequestId = r.Id AND q.ApproverId = :ApproverId
                                 AND COALESCE(q.IsForwardGenerated, 0) = 0
 WHERE r.ApprovalStatus = 1
