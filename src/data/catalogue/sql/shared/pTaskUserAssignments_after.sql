-- The users whom the assignments of task :TaskId let book time on it now: the user's own
-- assignment decides; without one, that of a department of the user; without one, a
-- task that denies everybody is closed, and otherwise the task is open to the project's team.
-- Of two rows for the same assignment, the denying one counts.
SELECT s.TaskId AS TaskId,
       s.UserId AS UserId
  FROM (SELECT t.Id AS TaskId,
               u.Id AS UserId,
               (SELECT MIN(a.AllowDeny) FROM (SELECT Type, UserId, DepartmentId, AllowDeny FROM TaskUserAssignments
                 WHERE TaskId = :TaskId) a
                 WHERE a.Type = 1 AND a.UserId = u.Id) AS OwnState,
               (SELECT MIN(a.AllowDeny) FROM (SELECT Type, UserId, DepartmentId, AllowDeny FROM TaskUserAssignments
                 WHERE TaskId = :TaskId) a
                  JOIN UserUnit uu ON uu.UnitId = a.DepartmentId
                 WHERE a.Type = 0 AND uu.UserId = u.Id) AS DepartmentState,
               (SELECT MIN(a.AllowDeny) FROM (SELECT Type, UserId, DepartmentId, AllowDeny FROM TaskUserAssignments
                 WHERE TaskId = :TaskId) a
                 WHERE a.Type = 2) AS EverybodyState,
               CASE
                 WHEN EXISTS (SELECT 1 FROM Project p
                               WHERE p.Id = t.ProjectId AND p.AllAssignments = 1)
                   OR EXISTS (SELECT 1 FROM UserProjectAssignments up
                               WHERE up.ProjectId = t.ProjectId AND up.UserId = u.Id)
                   OR EXISTS (SELECT 1 FROM UnitProjectAssignments dp
                                JOIN UserUnit uu ON uu.UnitId = dp.UnitId
                               WHERE dp.ProjectId = t.ProjectId AND uu.UserId = u.Id)
                 THEN 1 ELSE 0
               END AS OnTeam
          FROM Task t
         CROSS JOIN UserInfo u
         WHERE t.Id = :TaskId) s
 WHERE CASE
         WHEN s.OwnState IS NOT NULL THEN s.OwnState
         WHEN s.DepartmentState IS NOT NULL THEN s.DepartmentState
         WHEN s.EverybodyState = 0 THEN 0
         ELSE s.OnTeam
       END = 1
