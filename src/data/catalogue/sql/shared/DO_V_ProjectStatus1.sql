-- One row per open task below the top of a project that has a client: the approved hours booked
-- on it and their cost at the cost rate of each user in effect on the day, against the estimates
-- of the task, with the project leader.
CREATE VIEW DO_V_ProjectStatus1 AS
SELECT p.Name AS projectname,
       p.TaskCode AS projectcode,
       c.Name AS clientname,
       t.Name AS taskname,
       COALESCE((SELECT SUM(e.Duration) FROM TimesheetEntry e
          JOIN TaskTimesheet tt ON tt.Id = e.TaskTimesheetId
          JOIN ReportPeriod rp ON rp.Id = tt.ReportPeriodId
         WHERE tt.TaskId = t.Id
           AND rp.ApprovalStatus = 2), 0) AS total_hours,
       0 AS total_expense,
       COALESCE((SELECT SUM(e.Duration * COALESCE(r.HourlyRate, 0)) FROM TimesheetEntry e
          JOIN TaskTimesheet tt ON tt.Id = e.TaskTimesheetId
          JOIN ReportPeriod rp ON rp.Id = tt.ReportPeriodId
          LEFT JOIN TimesheetUserConfig uc ON uc.UserId = rp.UserId
          LEFT JOIN CostRateEntry r ON r.CostRateId = uc.CostRateId
               AND r.EffectiveDate <= e.EntryDate AND r.EndDate >= e.EntryDate
         WHERE tt.TaskId = t.Id
           AND rp.ApprovalStatus = 2), 0) AS home_cost_amount,
       (SELECT MIN(si.BaseCurrencySymbol) FROM SystemInformation si) AS HomeCurrencySymbol,
       t.EstimatedHours AS estimatedhours,
       t.EstimatedCost AS estimatedcost,
       t.EstimatedCostCurrencyId AS estimatedcostcurrencyid,
       ci.Symbol AS EstimatedCostCurrencySymbol,
       pl.FirstName || ' ' || pl.LastName AS pl_name,
       COALESCE(pl.Disabled, 0) AS pl_disabled
  FROM Task t
  JOIN Task p ON p.Id = t.RootId
  JOIN Project pr ON pr.Id = t.ProjectId
  JOIN Unit c ON c.Id = (SELECT MIN(pc.UnitId) FROM ProjectClient pc WHERE pc.ProjectId = pr.Id)
  LEFT JOIN UserInfo pl ON pl.Id = pr.ProjectLeaderId
  LEFT JOIN CurrencyInfo ci ON ci.Id = t.EstimatedCostCurrencyId
 WHERE t.Id <> t.RootId AND t.ClosedCount = 0
