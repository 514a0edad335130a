-- One row per entry of the rate history of each ProjectRoleRate link of a project.
CREATE VIEW ListOfProjectRoleRates AS
SELECT l.ProjectRoleId AS ProjectRoleId,
       l.ProjectId AS ProjectId,
       l.TaskRateId AS TaskRateId,
       e.EffectiveDate AS EffectiveDate,
       e.CurrencyId AS CurrencyId,
       e.HourlyRate AS HourlyRate,
       e.Description AS Description
  FROM ProjectRoleRate l
  JOIN TaskRateEntry e ON e.TaskRateId = l.TaskRateId
