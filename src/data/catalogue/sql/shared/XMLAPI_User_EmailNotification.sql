-- The users of XMLAPI_User, one row per notification type they receive: every type whose
-- switch-off setting the user does not hold (task assignment changes have a second switch).
CREATE VIEW XMLAPI_User_EmailNotification AS
WITH NotificationTypes (Code, SettingName) AS (
  VALUES (1, 'NOTIFY.TIMESHEETAPPROVED.DISABLED'),
         (2, 'NOTIFY.TIMESHEETREJECTED.DISABLED'),
         (3, 'NOTIFY.TIMESHEETWAITING.DISABLED'),
         (4, 'NOTIFY.TIMESHEETDUE.DISABLED'),
         (5, 'NOTIFY.TIMESHEETAPPROVALDUE.DISABLED'),
         (6, 'NOTIFY.TIMESHEETAPPROVALOVERDUE.DISABLED'),
         (7, 'NOTIFY.TIMESHEETOVERDUE.DISABLED'),
         (8, 'NOTIFY.TIMESHEETWAITINGBATCH.DISABLED'),
         (9, 'NOTIFY.TIMESHEETOVERDUEBATCH.DISABLED'),
         (10, 'NOTIFY.EXPENSEAPPROVED.DISABLED'),
         (11, 'NOTIFY.EXPENSEREJECTED.DISABLED'),
         (12, 'NOTIFY.EXPENSEWAITING.DISABLED'),
         (13, 'NOTIFY.EXPENSEAPPROVALDUE.DISABLED'),
         (14, 'NOTIFY.EXPENSEAPPROVALOVERDUE.DISABLED'),
         (15, 'NOTIFY.BROADCAST.DISABLED'),
         (17, 'NOTIFY.TIMESHEETMODIFIED.DISABLED'),
         (18, 'NOTIFY.EXPENSEMODIFIED.DISABLED'),
         (19, 'NOTIFY.TIMESHEETNEWPERIOD.DISABLED'),
         (20, 'NOTIFY.TASKASSIGNMENTMODIFIED.DISABLED'),
         (21, 'NOTIFY.TIMESHEETDAILYREMINDER.DISABLED'),
         (22, 'NOTIFY.TIMEOFFREQUESTWAITING.DISABLED'),
         (23, 'NOTIFY.TIMEOFFREQUESTAPPROVED.DISABLED'),
         (24, 'NOTIFY.TIMEOFFREQUESTREJECTED.DISABLED'),
         (25, 'NOTIFY.TIMEOFFREQUESTCANCELLED.DISABLED'),
         (99, 'NOTIFY.SYSTEMERROR.DISABLED')
)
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
       n.Code AS EmailNotificationId
  FROM XMLAPI_User x
  LEFT JOIN NotificationTypes n
    ON NOT EXISTS (SELECT 1 FROM UserSettings s
                    WHERE s.UserId = x.Id AND s.SettingValue = '1'
                      AND (UPPER(s.Name) = n.SettingName
                           OR (n.Code = 20 AND UPPER(s.Name) =
                               'NOTIFY.TASKASSIGNMENTSCHANGED.DISABLED')))
