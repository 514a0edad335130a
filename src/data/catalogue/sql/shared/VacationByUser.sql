-- One row per user allowance of a time-off type: the allowance's schedules and hours, the
-- hours taken since its last reset (time-off cells of the user's timesheets on or after
-- ResetDate) and what is left. Disabled is the user's flag, TimeoffDisabled the type's: the
-- nightly accrual passes over disabled users.
CREATE VIEW VacationByUser AS
SELECT u.Id AS UserId,
       u.FirstName AS FirstName,
       u.LastName AS LastName,
       c.EmployeeTypeId AS EmployeeTypeId,
       u.Disabled AS Disabled,
       (SELECT MIN(uu.UnitId) FROM UserUnit uu WHERE uu.UserId = u.Id) AS UnitId,
       COALESCE(used.Hours, 0) AS TotalTimeOffUsed,
       a.TotalHoursAllowed AS TotalHoursAllowed,
       a.TotalHoursAllowed - COALESCE(used.Hours, 0) AS HoursLeft,
       a.ResetDate AS ResetDate,
       a.AccrueFrequencyType AS AccrueFrequencyType,
       a.ResetFrequencyType AS ResetFrequencyType,
       a.AccrueExecuteDate AS AccrueExecuteDate,
       a.ResetExecuteDate AS ResetExecuteDate,
       a.AccrueHours AS AccrueHours,
       a.ResetHours AS ResetHours,
       u.HoursPerDay AS HoursPerDay,
       t.Id AS TimeoffId,
       t.Name AS TimeoffName,
       t.DisplayAs AS DisplayAs,
       t.Disabled AS TimeoffDisabled
  FROM UserTimeoff a
  JOIN UserInfo u ON u.Id = a.UserId
  JOIN Timeoff t ON t.Id = a.TimeoffId
  LEFT JOIN TimesheetUserConfig c ON c.UserId = u.Id
  LEFT JOIN (SELECT x.UserId AS UserId, x.TimeoffId AS TimeoffId, SUM(e.Duration) AS Hours
               FROM UserTimeoff x
               JOIN ReportPeriod rp ON rp.UserId = x.UserId
               JOIN TimeOffTimesheet tt ON tt.ReportPeriodId = rp.Id AND tt.TimeOffId = x.TimeoffId
               JOIN TimeOffEntry e ON e.TimeOffTimesheetId = tt.Id AND e.EntryDate >= x.ResetDate
              GROUP BY x.UserId, x.TimeoffId) used
         ON used.UserId = a.UserId AND used.TimeoffId = a.TimeoffId
