-- Each task named in the log of assignment changes, once: the name the log recorded last (the
-- task may be gone since), whether time may be entered on it and whether it is closed itself
-- (its closed count less its parent's). A task that is gone has no time-entry flag and counts
-- as open.
CREATE VIEW vTUA_ChangedTasks AS
SELECT c.TaskId AS TaskId,
       (SELECT n.TaskName FROM TaskUserAssignmentsChanges n
         WHERE n.TaskId = c.TaskId
         ORDER BY n.Id DESC LIMIT 1) AS TaskName,
       t.TimeEntryAllowed AS TimeEntryAllowed,
       COALESCE(t.ClosedCount - COALESCE(p.ClosedCount, 0), 0) AS Closed
  FROM (SELECT DISTINCT TaskId FROM TaskUserAssignmentsChanges WHERE TaskId IS NOT NULL) c
  LEFT JOIN Task t ON t.Id = c.TaskId
  LEFT JOIN Task p ON p.Id = t.ParentId
