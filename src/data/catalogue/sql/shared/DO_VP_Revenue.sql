-- One row per client with billable hours from StartDate to EndDate, with the billable
-- amount at the rates in effect on each day, in the home currency.
SELECT c.Id AS ClientId,
       c.Name AS Name,
       SUM(e.Duration * COALESCE(r.HourlyRate, 0)) AS Revenue,
       (SELECT MIN(si.BaseCurrencySymbol) FROM SystemInformation si) AS HomeCurrencySymbol
  FROM TimesheetEntry e
  JOIN TaskTimesheet t ON t.Id = e.TaskTimesheetId
  JOIN ReportPeriod rp ON rp.Id = t.ReportPeriodId
  JOIN Unit c ON c.Id = t.ClientId
  LEFT JOIN TaskRateEntry r ON r.TaskRateId = t.TaskRateId
       AND r.EffectiveDate <= e.EntryDate AND r.EndDate >= e.EntryDate
 WHERE t.Billable <> 0 AND e.EntryDate >= :StartDate AND e.EntryDate <= :EndDate
 GROUP BY c.Id, c.Name
