-- The expense sheets approver :ApproverId has acted on (an approval, a rejection or an answer
-- ahead of routing in their history), with their status and reimbursement total.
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
 WHERE EXISTS (SELECT 1 FROM ExpHistory h
                WHERE h.ExpenseId = e.Id AND h.UserId = :ApproverId
                  AND h.Action IN (-1, 2, 3))
