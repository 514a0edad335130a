-- The users whose timesheet of a period of DO_TimesheetPeriod is open or rejected.
CREATE VIEW DO_V_TsMissing AS
SELECT p.Id AS TimesheetPeriodId,
       u.FirstName AS FirstName,
       u.LastName AS LastName,
       u.Email AS Email,
       u.Disabled AS Disabled
  FROM ReportPeriod rp
  JOIN DO_TimesheetPeriod p ON p.StartDate = rp.StartDate AND p.EndDate = rp.EndDate
  JOIN UserInfo u ON u.Id = rp.UserId
 WHERE rp.ApprovalStatus IN (0, 3)
