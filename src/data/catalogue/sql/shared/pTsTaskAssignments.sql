-- Whether the owner of period :ReportPeriodId may book hours on task :TaskId: one row, 1 when
-- allowed and 0 when not (no row when the period or the task does not exist). The task's
-- assignment of the user decides; without one, that of the user's department; without one, a
-- task that denies everybody is closed to the user, and otherwise the task is open to the
-- project's team: everybody when the project is assigned to all, its users and the users of
-- its departments. Of two rows for the same assignment, the denying one counts.
SELECT CASE
         WHEN s.OwnState IS NOT NULL THEN s.OwnState
         WHEN s.DepartmentState IS NOT NULL THEN s.DepartmentState
         WHEN s.EverybodyState = 0 THEN 0
         ELSE s.OnTeam
       END AS AllowDeny
  FROM (SELECT (SELECT MIN(a.AllowDeny) FROM TaskUserAssignments a
                 WHERE a.TaskId = t.Id AND a.Type = 1 AND a.UserId = rp.UserId) AS OwnState,
               (SELECT MIN(a.AllowDeny) FROM TaskUserAssignments a
                  JOIN UserUnit uu ON uu.UnitId = a.DepartmentId
                 WHERE a.TaskId = t.Id AND a.Type = 0 AND uu.UserId = rp.UserId)
                 AS DepartmentState,
               (SELECT MIN(a.AllowDeny) FROM TaskUserAssignments a
                 WHERE a.TaskId = t.Id AND a.Type = 2) AS EverybodyState,
               CASE
                 WHEN EXISTS (SELECT 1 FROM Project p
                               WHERE p.Id = t.ProjectId AND p.AllAssignments = 1)
                   OR EXISTS (SELECT 1 FROM UserProjectAssignments up
                               WHERE up.ProjectId = t.ProjectId AND up.UserId = rp.UserId)
                   OR EXISTS (SELECT 1 FROM UnitProjectAssignments dp
                                JOIN UserUnit uu ON uu.UnitId = dp.UnitId
                               WHERE dp.ProjectId = t.ProjectId AND uu.UserId = rp.UserId)
                 THEN 1 ELSE 0
               END AS OnTeam
          FROM ReportPeriod rp
          JOIN Task t ON t.Id = :TaskId
         WHERE rp.Id = :ReportPeriodId) s
