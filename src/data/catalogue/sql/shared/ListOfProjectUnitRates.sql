-- One row per entry of the rate history of each ProjectUnitRate link of a project.
CREATE VIEW ListOfProjectUnitRates AS
SELECT l.UnitId AS UnitId,
       l.ProjectId AS ProjectId,
       l.TaskRateId AS TaskRateId,
       e.EffectiveDate AS EffectiveDate,
       e.CurrencyId AS CurrencyId,
       e.HourlyRate AS HourlyRate,
       e.Description AS Description
  FROM ProjectUnitRate l
  JOIN TaskRateEntry e ON e.TaskRateId = l.TaskRateId
