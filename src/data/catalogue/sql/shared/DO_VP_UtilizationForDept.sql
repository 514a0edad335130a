-- One row per department: the sums of the user rows of month Mth of year Yr in DO_Utilization.
SELECT MIN(x.Department) AS FirstName,
       'Department' AS LastName,
       MIN(x.Department) AS DepartmentName,
       SUM(x.AccruedHours) AS TotalAccruedHours,
       SUM(x.TargetHours) AS TotalTargetHours,
       SUM(x.Revenue) AS TotalRevenue,
       MIN(x.DepartmentId) AS DepartmentId
  FROM DO_Utilization x
 WHERE x.UtilizationYear = :Yr AND x.UtilizationMonth = :Mth AND x.UtilizationQuarter = 0
   AND x.LastName <> 'Department' AND x.Department NOT IN ('root', 'company')
 GROUP BY x.Department
