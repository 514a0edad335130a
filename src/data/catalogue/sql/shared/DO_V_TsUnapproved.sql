-- The approvers with timesheets of a period of DO_TimesheetPeriod waiting for them, with the
-- number of those timesheets.
CREATE VIEW DO_V_TsUnapproved AS
SELECT p.Id AS TimesheetPeriodId,
       COUNT(DISTINCT rp.Id) AS NumberOfTimesheets,
       MIN(a.FirstName) AS FirstName,
       MIN(a.LastName) AS LastName,
       MIN(a.Email) AS Email,
       MIN(a.Disabled) AS Disabled
  FROM ReportPeriod rp
  JOIN DO_TimesheetPeriod p ON p.StartDate = rp.StartDate AND p.EndDate = rp.EndDate
  JOIN TSApprovalRequest r ON r.ReportPeriodId = rp.Id
  JOIN UserInfo a ON a.Id = r.ApproverId
 WHERE rp.ApprovalStatus = 1
 GROUP BY p.Id, r.ApproverId
