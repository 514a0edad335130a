CREATE VIEW ReportPeriodProjects AS
SELECT DISTINCT tt.ReportPeriodId AS ReportPeriodId,
       t.ProjectId AS ProjectId
  FROM TaskTimesheet tt
  JOIN Task t ON t.Id = tt.TaskId
 WHERE t.ProjectId IS NOT NULL
