-- One row per department and time-off type with the days taken from StartDate to
-- EndDate, each hour divided by the hours of a working day of its user (8 when not set).
SELECT d.Name AS DepartmentName,
       MIN(COALESCE(NULLIF(k.Code, ''), k.Name)) AS TimeOffType,
       SUM(o.Duration * 1.0 / CASE WHEN COALESCE(u.HoursPerDay, 0) = 0 THEN 8 ELSE u.HoursPerDay END) AS DaysTaken,
       d.Id AS DepartmentId,
       k.Id AS TimeOffId
  FROM TimeOffEntry o
  JOIN TimeOffTimesheet s ON s.Id = o.TimeOffTimesheetId
  JOIN ReportPeriod rp ON rp.Id = s.ReportPeriodId
  JOIN UserInfo u ON u.Id = rp.UserId
  JOIN Timeoff k ON k.Id = s.TimeOffId
  LEFT JOIN Unit d ON d.Id = (SELECT MIN(uu.UnitId) FROM UserUnit uu WHERE uu.UserId = rp.UserId)
 WHERE o.EntryDate >= :StartDate AND o.EntryDate <= :EndDate
 GROUP BY d.Id, d.Name, k.Id
