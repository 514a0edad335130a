-- One row per user with an allowance of the time-off type 1 (vacation): the days allowed and
-- the days that remain after the approved vacation taken in the year before the allowance resets,
-- each hour divided by the hours of a working day of the user (8 when not set).
CREATE VIEW DO_V_UserVacation1 AS
SELECT COALESCE(l.LoginName, '') AS loginname,
       d.Name AS departmentname,
       sv.Id AS SupervisorId,
       sv.FirstName || ' ' || sv.LastName AS SupervisorName,
       sv.Email AS supervisoremail,
       u.FirstName || ' ' || u.LastName AS username,
       u.FirstName AS firstname,
       u.LastName AS lastname,
       u.Email AS email,
       u.HoursPerDay AS hoursperday,
       a.TotalHoursAllowed * 1.0 / CASE WHEN COALESCE(u.HoursPerDay, 0) = 0 THEN 8 ELSE u.HoursPerDay END AS totaldaysallowed,
       a.ResetDate AS resetdate,
       COALESCE((SELECT SUM(o.Duration)
                  FROM TimeOffEntry o
                  JOIN TimeOffTimesheet s ON s.Id = o.TimeOffTimesheetId
                  JOIN ReportPeriod rp ON rp.Id = s.ReportPeriodId
                 WHERE rp.UserId = u.Id AND s.TimeOffId = 1
                   AND rp.ApprovalStatus = 2
                   AND o.EntryDate >= date(a.ResetDate, '-1 year') AND o.EntryDate < a.ResetDate), 0) AS timeoff_hours,
       COALESCE((SELECT SUM(o.Duration)
                  FROM TimeOffEntry o
                  JOIN TimeOffTimesheet s ON s.Id = o.TimeOffTimesheetId
                  JOIN ReportPeriod rp ON rp.Id = s.ReportPeriodId
                 WHERE rp.UserId = u.Id AND s.TimeOffId = 1
                   AND rp.ApprovalStatus = 2
                   AND o.EntryDate >= date(a.ResetDate, '-1 year') AND o.EntryDate < a.ResetDate), 0) * 1.0 / CASE WHEN COALESCE(u.HoursPerDay, 0) = 0 THEN 8 ELSE u.HoursPerDay END AS timeoff_days,
       (a.TotalHoursAllowed - COALESCE((SELECT SUM(o.Duration)
                  FROM TimeOffEntry o
                  JOIN TimeOffTimesheet s ON s.Id = o.TimeOffTimesheetId
                  JOIN ReportPeriod rp ON rp.Id = s.ReportPeriodId
                 WHERE rp.UserId = u.Id AND s.TimeOffId = 1
                   AND rp.ApprovalStatus = 2
                   AND o.EntryDate >= date(a.ResetDate, '-1 year') AND o.EntryDate < a.ResetDate), 0)) * 1.0 / CASE WHEN COALESCE(u.HoursPerDay, 0) = 0 THEN 8 ELSE u.HoursPerDay END AS daysremaining,
       d.Id AS DepartmentId,
       u.Disabled AS Disabled
  FROM UserTimeoff a
  JOIN UserInfo u ON u.Id = a.UserId
  LEFT JOIN Login l ON l.UserId = u.Id
  LEFT JOIN Unit d ON d.Id = (SELECT MIN(uu.UnitId) FROM UserUnit uu WHERE uu.UserId = u.Id)
  LEFT JOIN UserInfo sv ON sv.Id = (SELECT MIN(h.SupervisorId) FROM UserHierarchy h
                                     WHERE h.UserId = u.Id)
 WHERE a.TimeoffId = 1
