-- One row per entry of the rate history that a project gives each department.
CREATE VIEW XMLAPI_HistPrjDeptRate AS
SELECT r.ProjectId AS ProjectId,
       r.UnitId AS DepartmentId,
       e.EffectiveDate AS HistRate_EffDate,
       e.EndDate AS HistRate_EffUntilDate,
       e.CurrencyId AS HistRate_Rate_CurrencyId,
       e.HourlyRate AS HistRate_Rate_Amount
  FROM ProjectUnitRate r
  JOIN TaskRateEntry e ON e.TaskRateId = r.TaskRateId
