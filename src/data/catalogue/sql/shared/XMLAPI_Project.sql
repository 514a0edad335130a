-- The projects as the XML API searches them: each project with its root task (name, code,
-- dates, estimate), once per client (once with a null client when it has none), and the client
-- billing allocation method as its text.
CREATE VIEW XMLAPI_Project AS
SELECT p.Id AS Id,
       t.Name AS Name,
       t.TaskCode AS Code,
       t.Description AS Description,
       CASE p.ClientBillingAllocationMethod WHEN 0 THEN 'NoClient' WHEN 1 THEN 'Single'
            WHEN 2 THEN 'Bucket' WHEN 3 THEN 'ClientCostAllocation' ELSE NULL END
           AS ClientBillingAllocationMethod,
       t.EstimatedExpensesCurrencyId AS EstimatedExpense_CurrencyId,
       t.EstimatedExpenses AS EstimatedExpense_Amount,
       p.ProjectLeaderId AS ProjectLeaderUserId,
       p.ClientUserId AS ClientRepUserId,
       t.ApprovalRequired AS RequireProjectLeaderApproval,
       t.ExpenseEntryStartDate AS ExpenseEntryStartDate,
       t.ExpenseEntryEndDate AS ExpenseEntryEndDate,
       c.UnitId AS ClientId
  FROM Project p
  JOIN Task t ON t.ProjectId = p.Id AND t.Id = t.RootId
  LEFT JOIN ProjectClient c ON c.ProjectId = p.Id
