-- One row per entry of the rate history that a project gives each user, the root user's
-- left out.
CREATE VIEW XMLAPI_HistPrjUserRate AS
SELECT r.ProjectId AS ProjectId,
       r.UserId AS UserId,
       e.EffectiveDate AS HistRate_EffDate,
       e.EndDate AS HistRate_EffUntilDate,
       e.CurrencyId AS HistRate_Rate_CurrencyId,
       e.HourlyRate AS HistRate_Rate_Amount
  FROM ProjectUserRate r
  JOIN TaskRateEntry e ON e.TaskRateId = r.TaskRateId
 WHERE r.UserId NOT IN (SELECT RootUserId FROM SystemInformation)
