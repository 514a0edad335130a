-- The columns of report :reportid that user :userid may choose: those open to everyone
-- (no permission flag) and those granted to one of the user's roles.
SELECT c.Fieldname AS Fieldname,
       c.DispOrder AS DispOrder,
       c.UserFormula AS UserFormula,
       c.PermissionFlag AS PermissionFlag
  FROM RpColProperties c
 WHERE c.RootActionId = :reportid
   AND (COALESCE(c.PermissionFlag, 0) = 0
        OR EXISTS (SELECT 1
                     FROM RpUIColSecurity s
                     JOIN UserRole r ON r.RoleId = s.RoleId
                    WHERE s.ActionId = :reportid
                      AND s.Fieldname = c.Fieldname
                      AND r.UserId = :userid))
