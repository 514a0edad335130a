-- One row per department of the user rows of DO_UserTimeOff: the days allowed and remaining.
CREATE VIEW DO_V_UserVacationForDept AS
SELECT x.Department AS Department,
       SUM(x.VacationDays) AS TotalVDays,
       SUM(x.VacationDaysRemaining) AS TotalVDaysRemaining,
       MIN(x.DepartmentId) AS DepartmentId
  FROM DO_UserTimeOff x
 WHERE x.Department <> 'root'
 GROUP BY x.Department
