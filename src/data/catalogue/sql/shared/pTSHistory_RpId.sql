-- The approval history of period :ReportPeriodId, oldest first, with the names of the user on
-- whose behalf each action was taken and of the user who took it.
SELECT h.Id AS Id,
       h.ReportPeriodId AS ReportPeriodId,
       h.EffectiveDate AS EffectiveDate,
       h.Action AS Action,
       COALESCE(h.ActualUserId, h.UserId, 0) AS ActualUserId,
       COALESCE(h.UserId, 0) AS UserId,
       h.ApprovalComments AS ApprovalComments,
       h.TaskTimesheetId AS TaskTimesheetId,
       h.TimeOffTimesheetId AS TimeOffTimesheetId,
       h.LineHours AS LineHours,
       h.SheetHours AS SheetHours,
       h.IsLastSubmit AS IsLastSubmit,
       a.LastName AS ActualLastName,
       a.FirstName AS ActualFirstName,
       u.LastName AS LastName,
       u.FirstName AS FirstName,
       COALESCE(h.IsValid, 1) AS IsValid,
       COALESCE(h.IsForwardGenerated, 0) AS IsForwardGenerated,
       COALESCE(h.Permissions, 0) AS Permissions,
       COALESCE(h.ApproverTypeId, 0) AS ApproverTypeId
  FROM TSHistory h
  LEFT JOIN UserInfo a ON a.Id = h.ActualUserId
  LEFT JOIN UserInfo u ON u.Id = h.UserId
 WHERE h.ReportPeriodId = :ReportPeriodId
 ORDER BY h.EffectiveDate, h.Id
