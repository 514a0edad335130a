-- One row per entry of each user's cost rate history.
CREATE VIEW XMLAPI_HistUserCostRate AS
SELECT c.UserId AS UserId,
       e.EffectiveDate AS HistRate_EffDate,
       e.EndDate AS HistRate_EffUntilDate,
       e.CurrencyId AS HistRate_Rate_CurrencyId,
       e.HourlyRate AS HistRate_Rate_Amount
  FROM TimesheetUserConfig c
  JOIN CostRateEntry e ON e.CostRateId = c.CostRateId
