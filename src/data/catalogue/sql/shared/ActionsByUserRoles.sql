-- The actions the user :UserId is granted through the user's roles, each once.
SELECT DISTINCT a.Id AS Id,
       a.Name AS Name
  FROM UserRole ur
  JOIN RolePermission rp ON rp.RoleId = ur.RoleId
  JOIN Action a ON a.Id = rp.ActionId
 WHERE ur.UserId = :UserId
 ORDER BY a.Id
