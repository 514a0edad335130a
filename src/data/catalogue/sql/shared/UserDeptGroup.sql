CREATE VIEW UserDeptGroup AS
SELECT m.UserId AS UserId,
       m.UserGroupId AS UserGroupId,
       g.UserGroupSetId AS UserGroupSetId,
       u.FirstName AS FirstName,
       u.LastName AS LastName,
       u.Disabled AS Disabled,
       (SELECT MIN(uu.UnitId) FROM UserUnit uu WHERE uu.UserId = m.UserId) AS DepartmentId
  FROM UserUserGroup m
  JOIN UserGroup g ON g.Id = m.UserGroupId
  JOIN UserInfo u ON u.Id = m.UserId
