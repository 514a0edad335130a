-- The pre-filters of report :reportcodename for user :userid: the table security texts
-- (WhereStmt) of the report's root that the user's roles hold, for the root report and every
-- report saved from it.
SELECT s.WhereStmt AS WhereStmt,
       s.Virtual_Table AS displayname
  FROM RpTbSecurity s
  JOIN UserRole r ON r.RoleId = s.RoleId
  JOIN Action_RpExtension x ON x.ActionId = s.RootActionId OR x.RootActionId = s.RootActionId
 WHERE r.UserId = :userid
   AND x.ReportCodeName = :reportcodename
   AND COALESCE(s.Enabled, 1) <> 0
