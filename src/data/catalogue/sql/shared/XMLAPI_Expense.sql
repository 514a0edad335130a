-- The expense sheets as the XML API searches them: one row per entry of a sheet (one for a sheet
-- without entries), so that a sheet is found by the project or client of any of its entries.
CREATE VIEW XMLAPI_Expense AS
SELECT e.Id AS Id,
       e.UserId AS UserId,
       e.ExpenseDate AS ExpenseDate,
       e.Description AS Description,
       e.ReimbursementCurrencyId AS ReimbursementCurrencyId,
       CASE e.ApprovalStatus WHEN 0 THEN 'Open' WHEN 1 THEN 'Waiting' WHEN 2 THEN 'Approved'
                             WHEN 3 THEN 'Rejected' ELSE '' END AS ApprovalStatus,
       e.SavedOn AS LastModified,
       e.UsersUnitId AS DepartmentId,
       e.SupervisorId AS SupervisorId,
       n.ClientId AS ClientId,
       n.ProjectId AS ProjectId,
       COALESCE(u.FirstName, '') AS FirstName,
       u.LastName AS LastName,
       COALESCE(l.LoginName, '') AS LoginName,
       c.EmployeeTypeId AS EmployeeTypeId
  FROM Expense e
  JOIN UserInfo u ON u.Id = e.UserId
  LEFT JOIN Login l ON l.UserId = e.UserId
  LEFT JOIN TimesheetUserConfig c ON c.UserId = e.UserId
  LEFT JOIN ExpenseEntry n ON n.ExpenseId = e.Id
