-- The users as the XML API searches and lists them, with what is in effect today (supervisor,
-- cost and payroll rates, overtime rule). The stored password form is never part of it: a
-- domain user's domain is taken from it, nothing else. A user without a timesheet configuration
-- (the built-in accounts) has the defaults a new user gets.
CREATE VIEW XMLAPI_User AS
SELECT u.Id AS Id,
       u.FirstName AS FirstName,
       u.LastName AS LastName,
       u.ExternalId AS EmployeeId,
       u.Email AS InternalEmail,
       u.ExternalEmail AS ExternalEmail,
       (SELECT MIN(h.SupervisorId) FROM UserHierarchy h
         WHERE h.UserId = u.Id AND h.StartDate <= date('now', 'localtime') AND h.EndDate >= date('now', 'localtime')) AS CurrentSupervisorUserId,
       l.LoginName AS LoginName,
       CASE WHEN SUBSTR(l.Password, 1, 2) = '\\' THEN SUBSTR(l.Password, 3) ELSE NULL END AS Domain,
       CASE WHEN u.Disabled = 0 THEN 1 ELSE 0 END AS Enabled,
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
       (SELECT MIN(e.CurrencyId) FROM CostRateEntry e
         WHERE e.CostRateId = c.CostRateId AND e.EffectiveDate <= date('now', 'localtime') AND e.EndDate >= date('now', 'localtime')) AS HourlyCost_CurrencyId,
       (SELECT MIN(e.HourlyRate) FROM CostRateEntry e
         WHERE e.CostRateId = c.CostRateId AND e.EffectiveDate <= date('now', 'localtime') AND e.EndDate >= date('now', 'localtime')) AS HourlyCost_Amount,
       (SELECT MIN(e.CurrencyId) FROM PayrollRateEntry e
         WHERE e.PayrollRateId = c.PayrollRateId AND e.EffectiveDate <= date('now', 'localtime') AND e.EndDate >= date('now', 'localtime')) AS HourlyPayroll_CurrencyId,
       (SELECT MIN(e.HourlyRate) FROM PayrollRateEntry e
         WHERE e.PayrollRateId = c.PayrollRateId AND e.EffectiveDate <= date('now', 'localtime') AND e.EndDate >= date('now', 'localtime')) AS HourlyPayroll_Amount,
       (SELECT MIN(o.OvertimeRuleId) FROM UserOvertimeRule o
         WHERE o.UserId = u.Id AND o.EffectiveDate <= date('now', 'localtime') AND o.EndDate >= date('now', 'localtime')) AS OvertimeRuleId,
       CAST(NULL AS VARCHAR(50)) AS ActionName
  FROM UserInfo u
  JOIN Login l ON l.UserId = u.Id
  LEFT JOIN TimesheetUserConfig c ON c.UserId = u.Id
