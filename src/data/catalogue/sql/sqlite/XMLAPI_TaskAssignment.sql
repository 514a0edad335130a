-- One row per allow or deny entry of a task, its state as text in the column of its kind.
CREATE VIEW XMLAPI_TaskAssignment AS
SELECT a.TaskId AS TaskId,
       a.UserId AS UserAssignment_UserId,
       a.DepartmentId AS DeptAssignment_DeptId,
       CASE WHEN a.Type = 2 THEN 1 ELSE 0 END AS AllAssignment,
       CASE WHEN a.Type = 2 THEN CASE WHEN a.AllowDeny = 0 THEN 'Deny' ELSE 'Allow' END ELSE '' END AS AllAssignment_Status,
       CASE WHEN a.Type = 0 THEN CASE WHEN a.AllowDeny = 0 THEN 'Deny' ELSE 'Allow' END ELSE '' END AS DeptAssignment_Status,
       CASE WHEN a.Type = 1 THEN CASE WHEN a.AllowDeny = 0 THEN 'Deny' ELSE 'Allow' END ELSE '' END AS UserAssignment_Status
  FROM TaskUserAssignments a
