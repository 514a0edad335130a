-- The cost of the hours worked for client ClientId from StartDate to
-- EndDate, each hour at the cost rate of its user in effect on its day, in the home currency.
-- The client's timesheet lines are read first and their entries through the line: the
-- refresh asks once per client and period, and a scan of every entry in the period for each
-- client would grow with the clients times the entries.
SELECT (SELECT MIN(si.BaseCurrencySymbol) FROM SystemInformation si) AS HomeCurrencySymbol,
       COALESCE(SUM((SELECT SUM(e.Duration * COALESCE(r.HourlyRate, 0))
                        FROM TimesheetEntry e
                        JOIN ReportPeriod rp ON rp.Id = t.ReportPeriodId
                        LEFT JOIN TimesheetUserConfig uc ON uc.UserId = rp.UserId
                        LEFT JOIN CostRateEntry r ON r.CostRateId = uc.CostRateId
                             AND r.EffectiveDate <= e.EntryDate AND r.EndDate >= e.EntryDate
                       WHERE e.TaskTimesheetId = t.Id
                         AND e.EntryDate >= :StartDate AND e.EntryDate <= :EndDate)), 0)
           AS HomeCostAmount
  FROM TaskTimesheet t
 WHERE t.ClientId = :ClientId
