-- One row per project of the task rows of DO_ProjectStatus: their sums.
CREATE VIEW DO_V_ProjectSummary AS
SELECT x.Project AS Task,
       'root' AS ProjectName,
       MIN(x.ProjectLeader) AS ProjectLeader,
       MIN(x.Disabled) AS pl_disabled,
       SUM(x.ActualHours) AS TotalActualHours,
       SUM(x.TargetHours) AS TotalTargetHours,
       SUM(x.ActualCost) AS TotalActualCost,
       SUM(x.EstimatedCost) AS TotalEstimatedCost,
       MIN(x.HomeCurrencySymbol) AS HomeCurrencySymbol
  FROM DO_ProjectStatus x
 WHERE x.Project <> 'root'
 GROUP BY x.Project
