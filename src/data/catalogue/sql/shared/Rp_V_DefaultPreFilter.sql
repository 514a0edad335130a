-- The default table security of each report, for every user: the rows of role 0, shown as
-- the rows of user 0.
CREATE VIEW Rp_V_DefaultPreFilter AS
SELECT x.ReportCodeName AS ReportCodeName,
       s.Virtual_Table AS Virtual_Table,
       0 AS UserId,
       s.Physical_Table AS Physical_Table,
       s.ColumnList AS ColumnList,
       s.WhereStmt AS WhereStmt
  FROM RpTbSecurity s
  JOIN Action_RpExtension x ON x.ActionId = s.RootActionId
 WHERE s.RoleId = 0 AND COALESCE(s.Enabled, 1) <> 0
