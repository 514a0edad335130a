-- The table security of each report for each user, through the user's roles: the condition
-- texts (WhereStmt) that restrict what a report reads for that user.
CREATE VIEW Rp_V_PreFilter AS
SELECT x.ReportCodeName AS ReportCodeName,
       s.Virtual_Table AS Virtual_Table,
       r.UserId AS UserId,
       s.Physical_Table AS Physical_Table,
       s.ColumnList AS ColumnList,
       s.WhereStmt AS WhereStmt
  FROM RpTbSecurity s
  JOIN Action_RpExtension x ON x.ActionId = s.RootActionId
  JOIN UserRole r ON r.RoleId = s.RoleId
 WHERE COALESCE(s.Enabled, 1) <> 0
