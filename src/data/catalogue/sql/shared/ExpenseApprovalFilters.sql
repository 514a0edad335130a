-- What the expense sheets waiting for approver :ApproverId can be filtered by: a row for each
-- entry with the owner's department, the entry's project and its client (a sheet without
-- entries has one row with its department alone).
SELECT e.Id AS ExpenseId,
       e.UsersUnitId AS DepartmentId,
       x.ProjectId AS ProjectId,
       COALESCE((SELECT MIN(t.Name) FROM Task t
                  WHERE t.ProjectId = x.ProjectId AND t.ParentId IS NULL), '') AS ProjectName,
       COALESCE(d.Name, '') AS DepartmentName,
       COALESCE(d.Disabled, 0) AS DepartmentDisabled,
       x.ClientId AS ClientId,
       COALESCE(cu.LastName || ', ' || cu.FirstName, '') AS ClientName,
       COALESCE(cu.Disabled, 0) AS ClientDisabled
  FROM Expense e
  LEFT JOIN ExpenseEntry x ON x.ExpenseId = e.Id
  LEFT JOIN Unit d ON d.Id = e.UsersUnitId
  LEFT JOIN UserInfo cu ON cu.Id = x.ClientId
 WHERE e.ApprovalStatus = 1
   AND EXISTS (SELECT 1 FROM ExpApprovalRequest r
                WHERE r.ExpenseId = e.Id AND r.ApproverId = :ApproverId
                  AND COALESCE(r.IsForwardGenerated, 0) = 0)
