-- The users of XMLAPI_User, one row per user group they belong to (a user in none: one row
-- with a null group).
CREATE VIEW XMLAPI_User_UserGroup AS
SELECT x.Id AS Id,
       x.FirstName AS FirstName,
       x.LastName AS LastName,
       x.EmployeeId AS EmployeeId,
       x.InternalEmail AS InternalEmail,
       x.ExternalEmail AS ExternalEmail,
       x.CurrentSupervisorUserId AS CurrentSupervisorUserId,
       x.LoginName AS LoginName,
       x.Domain AS Domain,
       x.Enabled AS Enabled,
       x.EmployeeTypeId AS EmployeeTypeId,
       x.DepartmentId AS DepartmentId,
       x.ClientId AS ClientId,
       x.StartDate AS StartDate,
       x.EndDate AS EndDate,
       x.TimesheetPeriodType AS TimesheetPeriodType,
       x.TimesheetApprovalPathId AS TimesheetApprovalPathId,
       x.ExpenseApprovalPathId AS ExpenseApprovalPathId,
       x.HoursPerDay AS HoursPerDay,
       x.HolidayCalendarId AS HolidayCalendarId,
       x.UDF1 AS UDF1,
       x.UDF2 AS UDF2,
       x.UDF3 AS UDF3,
       x.UDF4 AS UDF4,
       x.UDF5 AS UDF5,
       x.ActionName AS ActionName,
       g.UserGroupId AS UserGroupId
  FROM XMLAPI_User x
  LEFT JOIN UserUserGroup g ON g.UserId = x.Id
