-- The company: the sums of the department rows of month Mth of year Yr, zeros without any.
SELECT COALESCE(SUM(x.AccruedHours), 0) AS TotalAccruedHours,
       COALESCE(SUM(x.TargetHours), 0) AS TotalTargetHours,
       COALESCE(SUM(x.Revenue), 0) AS TotalRevenue
  FROM DO_Utilization x
 WHERE x.UtilizationYear = :Yr AND x.UtilizationMonth = :Mth AND x.UtilizationQuarter = 0
   AND x.Department = 'root'
