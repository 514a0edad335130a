-- Every time-off request with its owner, type, first and last days and hours.
CREATE VIEW TimeOffRequestWaitingView AS
SELECT r.Id AS TimeOffRequestId,
       COALESCE(t.Name, '') AS TimeOffName,
       u.FirstName AS UserFirstName,
       u.LastName AS UserLastName,
       r.ApprovalStatus AS ApprovalStatus,
       r.SubmittedOn AS SubmittedOn,
       COALESCE(SUBSTR(r.Comments, 1, 255), '') AS Comments,
       r.UserId AS UserId,
       r.SupervisorId AS SupervisorId,
       r.TimeOffId AS TimeOffId,
       (SELECT MIN(n.EntryDate) FROM TimeOffRequestEntry n
         WHERE n.TimeOffRequestId = r.Id) AS StartDate,
       (SELECT MAX(n.EntryDate) FROM TimeOffRequestEntry n
         WHERE n.TimeOffRequestId = r.Id) AS EndDate,
       COALESCE((SELECT SUM(n.Hours) FROM TimeOffRequestEntry n
                  WHERE n.TimeOffRequestId = r.Id
                    AND n.EntryDate = (SELECT MIN(m.EntryDate) FROM TimeOffRequestEntry m
                                        WHERE m.TimeOffRequestId = r.Id)), 0) AS StartHours,
       COALESCE((SELECT SUM(n.Hours) FROM TimeOffRequestEntry n
                  WHERE n.TimeOffRequestId = r.Id
                    AND n.EntryDate = (SELECT MAX(m.EntryDate) FROM TimeOffRequestEntry m
                                        WHERE m.TimeOffRequestId = r.Id)), 0) AS EndHours,
       r.TotalHours AS TotalHours
  FROM TimeOffRequest r
  JOIN UserInfo u ON u.Id = r.UserId
  LEFT JOIN Timeoff t ON t.Id = r.TimeOffId
