CREATE VIEW Rp_V_RpTbSecurity AS
SELECT x.ActionId AS ActionId,
       s.RoleId AS RoleId,
       s.Virtual_Table AS Virtual_Table,
       s.Physical_Table AS Physical_Table,
       s.ColumnList AS ColumnList,
       s.WhereStmt AS WhereStmt,
       s.Enabled AS Enabled,
       CASE WHEN x.RootActionId IS NULL OR x.RootActionId = x.ActionId THEN 1 ELSE 0 END
           AS IsRootReport
FROM RpTbSecurity s
JOIN Action_RpExtension x ON COALESCE(x.RootActionId, x.ActionId) = s.RootActionId
