-- The substitutes each user has named, with the substitute's name and whether his account is
-- disabled.
CREATE VIEW ListSubstituteUsersByUser AS
SELECT s.Id AS Id,
       s.UserId AS UserId,
       s.SubstituteUserId AS SubstituteUserId,
       u.FirstName AS FirstName,
       u.LastName AS LastName,
       u.Email AS Email,
       u.Disabled AS Disabled,
       s.StartDate AS StartDate,
       s.EndDate AS EndDate,
       s.TimesheetAccess AS TimesheetAccess,
       s.ExpenseAccess AS ExpenseAccess,
       s.ApprovalsAccess AS ApprovalsAccess,
       s.FullAccess AS FullAccess,
       s.TimesheetNotify AS TimesheetNotify,
       s.ExpenseNotify AS ExpenseNotify,
       s.ApprovalsNotify AS ApprovalsNotify,
       s.FullNotify AS FullNotify
FROM SubstituteUsers s
JOIN UserInfo u ON u.Id = s.SubstituteUserId
