-- One row per department with users who have an allowance of the time-off type 1 (vacation):
-- the days allowed, each allowance divided by the hours of a working day of its user (8 when not
-- set), and the days that remain after the vacation taken since the allowance last reset.
CREATE VIEW DO_V_VacationForDept AS
SELECT d.Id AS DepartmentId,
       d.Name AS DepartmentName,
       SUM(a.TotalHoursAllowed * 1.0 / CASE WHEN COALESCE(u.HoursPerDay, 0) = 0 THEN 8
                                             ELSE u.HoursPerDay END) AS TotalVDays,
       SUM((a.TotalHoursAllowed - COALESCE((SELECT SUM(o.Duration)
                  FROM TimeOffEntry o
                  JOIN TimeOffTimesheet s ON s.Id = o.TimeOffTimesheetId
                  JOIN ReportPeriod rp ON rp.Id = s.ReportPeriodId
                 WHERE rp.UserId = u.Id AND s.TimeOffId = 1
                   AND o.EntryDate >= date(a.ResetDate, '-1 year') AND o.EntryDate < a.ResetDate), 0)) * 1.0
           / CASE WHEN COALESCE(u.HoursPerDay, 0) = 0 THEN 8 ELSE u.HoursPerDay END)
           AS TotalVDaysRemaining
  FROM UserTimeoff a
  JOIN UserInfo u ON u.Id = a.UserId
  JOIN Unit d ON d.Id = (SELECT MIN(uu.UnitId) FROM UserUnit uu WHERE uu.UserId = u.Id)
 WHERE a.TimeoffId = 1
 GROUP BY d.Id, d.Name
