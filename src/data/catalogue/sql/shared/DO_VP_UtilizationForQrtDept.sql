-- One row per department: the sums of the user rows of quarter Qrt of year Yr.
SELECT MIN(x.Department) AS FirstName,
       'Department' AS LastName,
       CASE WHEN MIN(x.DepartmentId) IS NULL THEN NULL ELSE MIN(x.Department) END AS DepartmentName,
       SUM(x.AccruedHours) AS TotalAccruedHours,
       SUM(x.TargetHours) AS TotalTargetHours,
       SUM(x.Revenue) AS TotalRevenue,
       MIN(x.DepartmentId) AS DepartmentId
  FROM DO_Utilization x
 WHERE x.UtilizationYear = :Yr AND x.UtilizationQuarter = :Qrt AND x.UtilizationMonth = 0
   AND x.LastName <> 'Department' AND x.Department NOT IN ('root', 'company')
 GROUP BY x.Department
