-- One row per entry of the rate history of each ProjectUserRate link of a project.
CREATE VIEW ListOfProjectUserRates AS
SELECT l.UserId AS UserId,
       l.ProjectId AS ProjectId,
       l.TaskRateId AS TaskRateId,
       e.EffectiveDate AS EffectiveDate,
       e.CurrencyId AS CurrencyId,
       e.HourlyRate AS HourlyRate,
       e.Description AS Description
  FROM ProjectUserRate l
  JOIN TaskRateEntry e ON e.TaskRateId = l.TaskRateId
