-- The expense sheets waiting for approver :ApproverId: submitted sheets (status 1) on which the
-- approver holds a request of a node routing has reached (not only one made ahead), with the
-- total of the entries the owner asks to be reimbursed for.
SELECT e.Id AS ExpenseId,
       e.Description AS ExpenseDescription,
       e.ApprovalStatus AS ApprovalStatus,
       e.UserId AS UserId,
       u.FirstName AS UserFirstName,
       u.LastName AS UserLastName,
       e.SubmittedOn AS SubmittedOn,
       e.ReimbursementCurrencyId AS ReimbursementCurrencyId,
       COALESCE(c.Symbol, '') AS CurrencySymbol,
       COALESCE((SELECT SUM(x.Amount) FROM ExpenseEntry x
                  WHERE x.ExpenseId = e.Id AND x.RequestReimbursement <> 0), 0)
         AS ReimbursementTotal
  FROM Expense e
  JOIN UserInfo u ON u.Id = e.UserId
  LEFT JOIN CurrencyInfo c ON c.Id = e.ReimbursementCurrencyId
 WHERE e.ApprovalStatus = 1
   AND EXISTS (SELECT 1 FROM ExpApprovalRequest r
                WHERE r.ExpenseId = e.Id AND r.ApproverId = :ApproverId
                  AND COALESCE(r.IsForwardGenerated, 0) = 0)
