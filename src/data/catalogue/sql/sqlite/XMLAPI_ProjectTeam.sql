-- One row per member of a project's team: everybody, a department or a user.
CREATE VIEW XMLAPI_ProjectTeam AS
SELECT p.Id AS ProjectId, 1 AS MemberAll, 0 AS MemberDept_DeptId, 0 AS MemberUser_UserId
  FROM Project p
 WHERE p.AllAssignments <> 0
UNION ALL
SELECT ProjectId, 0, UnitId, 0
  FROM UnitProjectAssignments
UNION ALL
SELECT ProjectId, 0, 0, UserId
  FROM UserProjectAssignments
