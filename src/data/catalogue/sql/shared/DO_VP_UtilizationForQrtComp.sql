-- The company: the sums of the user rows of quarter Qrt of year Yr (nulls without any).
SELECT 'The' AS FirstName,
       'Company' AS LastName,
       'company' AS DepartmentName,
       SUM(x.AccruedHours) AS TotalAccruedHours,
       SUM(x.TargetHours) AS TotalTargetHours,
       SUM(x.Revenue) AS TotalRevenue
  FROM DO_Utilization x
 WHERE x.UtilizationYear = :Yr AND x.UtilizationQuarter = :Qrt AND x.UtilizationMonth = 0
   AND x.LastName <> 'Department' AND x.Department NOT IN ('root', 'company')
