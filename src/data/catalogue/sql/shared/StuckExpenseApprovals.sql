-- The expense approval requests that cannot move on: submitted sheets (status 1) whose
-- request, reached by routing, names an approver who is disabled, or who holds no expense
-- approval right through an enabled role where the approver type does not grant its own. Each
-- is listed once for every enabled user but root who has not switched these notices off.
CREATE VIEW StuckExpenseApprovals AS
SELECT n.Id AS ReceiverId,
       a.FirstName AS ApproverFirstName,
       a.LastName AS ApproverLastName,
       o.FirstName AS FirstName,
       o.LastName AS LastName,
       e.Description AS ExpenseDescription,
       r.Id AS RequestId
  FROM ExpApprovalRequest r
  JOIN Expense e ON e.Id = r.ExpenseId
  JOIN UserInfo o ON o.Id = e.UserId
  JOIN UserInfo a ON a.Id = r.ApproverId
  LEFT JOIN ApproverType t ON t.Id = r.ApproverTypeId
  JOIN UserInfo n ON n.Disabled = 0
       AND n.Id NOT IN (SELECT RootUserId FROM SystemInformation)
       AND NOT EXISTS (SELECT 1 FROM UserSettings s
                        WHERE s.UserId = n.Id
                          AND UPPER(s.Name) = UPPER('Notify.SystemError.Disabled')
                          AND s.SettingValue = '1')
 WHERE e.ApprovalStatus = 1
   AND COALESCE(r.IsForwardGenerated, 0) = 0
   AND (a.Disabled <> 0
        OR (COALESCE(t.OverridePermissions, 0) = 0
            AND NOT EXISTS (SELECT 1 FROM UserRole ur
                              JOIN Role ro ON ro.Id = ur.RoleId AND ro.Disabled = 0
                              JOIN RolePermission p ON p.RoleId = ur.RoleId
                              JOIN Action x ON x.Id = p.ActionId
                             WHERE ur.UserId = r.ApproverId
                               AND x.Name IN ('ApproveExpense'))))
