-- One row per entry of each project's rate history.
CREATE VIEW XMLAPI_HistProjectRate AS
SELECT p.Id AS ProjectId,
       e.EffectiveDate AS HistRate_EffDate,
       e.EndDate AS HistRate_EffUntilDate,
       e.CurrencyId AS HistRate_Rate_CurrencyId,
       e.HourlyRate AS HistRate_Rate_Amount
  FROM Project p
  JOIN TaskRateEntry e ON e.TaskRateId = p.TaskRateId
