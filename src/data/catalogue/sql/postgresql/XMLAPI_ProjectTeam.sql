-- One row per member of a project's team: everybody, a department or a user.
CREATE VIEW XMLAPI_ProjectTeam AS
SELECT p.Id AS ProjectId, CAST(1 AS SMALLINT) AS MemberAll, 0 AS MemberDept_DeptId, 0 AS MemberUser_UserId
  FROM Project p
 WHERE p.AllAssignments <> 0
UNION ALL
SELECT ProjectId, CAST(0 AS SMALLINT), UnitId, 0
  FROM UnitProjectAssignments
UNION ALL
SELECT ProjectId, CAST(0 AS SMALLINT), 0, UserId
  FROM UserProjectAssignments
