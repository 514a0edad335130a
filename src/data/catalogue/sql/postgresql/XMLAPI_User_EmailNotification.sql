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
SELECT u.Id AS Id,
       u.FirstName AS FirstName,
       u.LastName AS LastName,
       u.ExternalId AS EmployeeId,
       u.Email AS InternalEmail,
       u.ExternalEmail AS ExternalEmail,
       (SELECT MIN(h.SupervisorId) FROM UserHierarchy h
         WHERE h.UserId = u.Id AND h.StartDate <= CURRENT_DATE AND h.EndDate >= CURRENT_DATE) AS CurrentSupervisorUserId,
       l.LoginName AS LoginName,
       CASE WHEN SUBSTR(l.Password, 1, 2) = '\\' THEN SUBSTR(l.Password, 3) ELSE NULL END AS Domain,
       CAST(CASE WHEN u.Disabled = 0 THEN 1 ELSE 0 END AS SMALLINT) AS Enabled,
       COALESCE(c.EmployeeTypeId, (SELECT MIN(t.Id) FROM EmployeeType t)) AS EmployeeTypeId,
       (SELECT MIN(uu.UnitId) FROM UserUnit uu JOIN Unit d ON d.Id = uu.UnitId
         WHERE uu.UserId = u.Id AND d.RootId =
               (SELECT CAST(s.PreferenceValue AS INTEGER) FROM SystemPreferences s
                 WHERE s.Name = 'DepartmentRootId')) AS DepartmentId,
       (SELECT MIN(uu.UnitId) FROM UserUnit uu JOIN Unit d ON d.Id = uu.UnitId
         WHERE uu.UserId = u.Id AND d.RootId =
               (SELECT CAST(s.PreferenceValue AS INTEGER) FROM SystemPreferences s
                 WHERE s.Name = 'ClientRootId')) AS ClientId,
       u.StartDate AS StartDate,
       u.EndDate AS EndDate,
       CASE COALESCE(c.RPTypeLevel, 3) WHEN 1 THEN 'Department' WHEN 2 THEN 'EmployeeType'
                          WHEN 3 THEN 'System' ELSE '' END AS TimesheetPeriodType,
       COALESCE(c.TsApprPathId, (SELECT MIN(i.DftTSApprPathId) FROM SystemInformation i))
           AS TimesheetApprovalPathId,
       COALESCE(c.ExpApprPathId, (SELECT MIN(i.DftExpApprPathId) FROM SystemInformation i))
           AS ExpenseApprovalPathId,
       u.HoursPerDay AS HoursPerDay,
       (SELECT MIN(k.CalendarId) FROM UserCalendar k WHERE k.UserId = u.Id) AS HolidayCalendarId,
       u.Info1 AS UDF1,
       u.Info2 AS UDF2,
       u.Info3 AS UDF3,
       u.Info4 AS UDF4,
       u.Info5 AS UDF5,
       CAST(NULL AS VARCHAR(50)) AS ActionName,
       n.Code AS EmailNotificationId
  FROM UserInfo u
  JOIN Login l ON l.UserId = u.Id
  LEFT JOIN TimesheetUserConfig c ON c.UserId = u.Id
  LEFT JOIN NotificationTypes n
    ON NOT EXISTS (SELECT 1 FROM UserSettings s
                    WHERE s.UserId = u.Id AND s.SettingValue = '1'
                      AND (UPPER(s.Name) = n.SettingName
                           OR (n.Code = 20 AND UPPER(s.Name) =
                               'NOTIFY.TASKASSIGNMENTSCHANGED.DISABLED')))
