CREATE VIEW ExpenseClients AS
SELECT DISTINCT x.ExpenseId AS ExpenseId,
       x.ProjectId AS ProjectId,
       x.ClientId AS ClientId
  FROM ExpenseEntry x
 WHERE x.ExpenseId IS NOT NULL AND x.ClientId IS NOT NULL
