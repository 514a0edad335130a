-- The users whom the assignments of task :TaskId let book time on it before the changes in
-- the log: the stored assignments with each logged one back at the state the log recorded
-- (1 allowed, 0 denied, 2 not assigned). The user's own assignment decides; without one, that
-- of a department of the user; without one, a
-- task that denies everybody is closed, and otherwise the task is open to the project's team.
-- Of two rows for the same assignment, the denying one counts.
SELECT s.TaskId AS TaskId,
       s.UserId AS UserId
  FROM (SELECT t.Id AS TaskId,
               u.Id AS UserId,
               (SELECT MIN(a.AllowDeny) FROM (SELECT x.Type, x.UserId, x.DepartmentId, x.AllowDeny
                  FROM TaskUserAssignments x
                 WHERE x.TaskId = :TaskId
                   AND NOT EXISTS (SELECT 1 FROM TaskUserAssignmentsChanges c
                                    WHERE c.TaskId = x.TaskId AND c.Type = x.Type
                                      AND COALESCE(c.UserId, 0) = COALESCE(x.UserId, 0)
                                      AND COALESCE(c.DepartmentId, 0)
                                          = COALESCE(x.DepartmentId, 0))
                UNION ALL
                SELECT c.Type, c.UserId, c.DepartmentId, c.AllowDeny
                  FROM TaskUserAssignmentsChanges c
                 WHERE c.TaskId = :TaskId AND c.AllowDeny IN (0, 1)) a
                 WHERE a.Type = 1 AND a.UserId = u.Id) AS OwnState,
               (SELECT MIN(a.AllowDeny) FROM (SELECT x.Type, x.UserId, x.DepartmentId, x.AllowDeny
                  FROM TaskUserAssignments x
                 WHERE x.TaskId = :TaskId
                   AND NOT EXISTS (SELECT 1 FROM TaskUserAssignmentsChanges c
                                    WHERE c.TaskId = x.TaskId AND c.Type = x.Type
                                      AND COALESCE(c.UserId, 0) = COALESCE(x.UserId, 0)
                                      AND COALESCE(c.DepartmentId, 0)
                                          = COALESCE(x.DepartmentId, 0))
                UNION ALL
                SELECT c.Type, c.UserId, c.DepartmentId, c.AllowDeny
                  FROM TaskUserAssignmentsChanges c
                 WHERE c.TaskId = :TaskId AND c.AllowDeny IN (0, 1)) a
                  JOIN UserUnit uu ON uu.UnitId = a.DepartmentId
                 WHERE a.Type = 0 AND uu.UserId = u.Id) AS DepartmentState,
               (SELECT MIN(a.AllowDeny) FROM (SELECT x.Type, x.UserId, x.DepartmentId, x.AllowDeny
                  FROM TaskUserAssignments x
                 WHERE x.TaskId = :TaskId
                   AND NOT EXISTS (SELECT 1 FROM TaskUserAssignmentsChanges c
                                    WHERE c.TaskId = x.TaskId AND c.Type = x.Type
                                      AND COALESCE(c.UserId, 0) = COALESCE(x.UserId, 0)
                                      AND COALESCE(c.DepartmentId, 0)
                                          = COALESCE(x.DepartmentId, 0))
                UNION ALL
                SELECT c.Type, c.UserId, c.DepartmentId, c.AllowDeny
                  FROM TaskUserAssignmentsChanges c
                 WHERE c.TaskId = :TaskId AND c.AllowDeny IN (0, 1)) a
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
