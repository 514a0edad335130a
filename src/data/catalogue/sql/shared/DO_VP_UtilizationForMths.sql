-- One row per name, department and disabled flag (users, departments and the company): the
-- sums of the month rows from StartMth to EndMth of year Yr.
SELECT x.FirstName AS FirstName,
       x.LastName AS LastName,
       CASE WHEN x.DepartmentId IS NULL AND x.Department = 'No Department' THEN NULL
            ELSE x.Department END AS DepartmentName,
       SUM(x.AccruedHours) AS TotalAccruedHours,
       SUM(x.TargetHours) AS TotalTargetHours,
       SUM(x.Revenue) AS TotalRevenue,
       x.DepartmentId AS DepartmentId,
       x.Disabled AS Disabled
  FROM DO_Utilization x
 WHERE x.UtilizationYear = :Yr AND x.UtilizationQuarter = 0
   AND x.UtilizationMonth >= :StartMth AND x.UtilizationMonth <= :EndMth
 GROUP BY x.FirstName, x.LastName, x.Department, x.DepartmentId, x.Disabled
