-- The expense approval requests that wait for their approver: requests of submitted expense
-- sheets of enabled employees that routing has reached, with the stamps of the reminders.
CREATE VIEW ExpenseApprovalReminders AS
SELECT r.Id AS RequestId,
       r.ApproverId AS ApproverId,
       r.DueDate AS DueDate,
       e.Description AS Description,
       r.EffectiveDate AS SubmittedOn,
       r.ReminderSent AS ReminderSent,
       r.OverdueSent AS OverdueSent
  FROM ExpApprovalRequest r
  JOIN Expense e ON e.Id = r.ExpenseId
  JOIN UserInfo u ON u.Id = e.UserId
 WHERE e.ApprovalStatus = 1
   AND u.Disabled = 0
   AND COALESCE(r.IsForwardGenerated, 0) = 0
