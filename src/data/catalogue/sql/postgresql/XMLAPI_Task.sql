-- The tasks as the XML API searches them, with the closed state of the task itself (its count
-- of closed tasks above its parent's) and in effect, and the billing option as its text.
CREATE VIEW XMLAPI_Task AS
SELECT t.Id AS Id,
       t.Name AS Name,
       t.TaskCode AS Code,
       t.Description AS Description,
       t.ParentId AS ParentTaskId,
       t.ProjectId AS ProjectId,
       t.EstimatedHours AS EstimatedHours,
       t.EstimatedCostCurrencyId AS EstimatedCost_CurrencyId,
       t.EstimatedCost AS EstimatedCost_Amount,
       t.ActualHours AS ActualHours,
       t.EntryStartDate AS TimesheetEntryStartDate,
       t.EntryEndDate AS TimesheetEntryEndDate,
       t.TimeEntryAllowed AS TimesheetEntryAllowed,
       CAST(CASE WHEN t.ClosedCount - COALESCE(a.ClosedCount, 0) = 0 THEN 0 ELSE 1 END AS SMALLINT) AS Closed,
       CAST(CASE WHEN t.ClosedCount = 0 THEN 0 ELSE 1 END AS SMALLINT) AS EffectiveClosed,
       CASE t.Billable WHEN 0 THEN 'Non-Billable' WHEN 1 THEN 'Billable' WHEN 2 THEN 'Both'
            ELSE 'Error Billing Option' END AS BillingOption,
       t.Info1 AS UDF1,
       t.Info2 AS UDF2,
       t.Info3 AS UDF3,
       t.Info4 AS UDF4,
       t.Info5 AS UDF5,
       t.Info6 AS UDF6,
       t.Info7 AS UDF7,
       t.Info8 AS UDF8,
       t.Info9 AS UDF9,
       t.Info10 AS UDF10
  FROM Task t
  LEFT JOIN Task a ON a.Id = t.ParentId
