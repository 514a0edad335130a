-- One row per entry of the rate history that a project gives each project role.
CREATE VIEW XMLAPI_HistPrjPrjRoleRate AS
SELECT r.ProjectId AS ProjectId,
       r.ProjectRoleId AS ProjectRoleId,
       e.EffectiveDate AS HistRate_EffDate,
       e.EndDate AS HistRate_EffUntilDate,
       e.CurrencyId AS HistRate_Rate_CurrencyId,
       e.HourlyRate AS HistRate_Rate_Amount
  FROM ProjectRoleRate r
  JOIN TaskRateEntry e ON e.TaskRateId = r.TaskRateId
