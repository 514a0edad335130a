-- The cost of the hours worked for client ClientId from StartDate to EndDate, each
-- hour at the cost rate of its user in effect on its day, in the home currency.
SELECT (SELECT MIN(si.BaseCurrencySymbol) FROM SystemInformation si) AS HomeCurrencySymbol,
       COALESCE(SUM(e.Duration * COALESCE(r.HourlyRate, 0)), 0) AS HomeCostAmount
  FROM TimesheetEntry e
  JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
  JOIN ReportPeriod rp ON rp.Id = t.ReportPeriodId
  LEFT JOIN TimesheetUserConfig uc ON uc.UserId = rp.UserId
  LEFT JOIN CostRateEntry r ON r.CostRateId = uc.CostRateId
       AND r.EffectiveDate <= e.EntryDate AND r.EndDate >= e.EntryDate
 WHERE t.ClientId = :ClientId AND e.EntryDate >= :StartDate AND e.EntryDate <= :EndDate
