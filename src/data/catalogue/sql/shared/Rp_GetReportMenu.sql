-- The reports user :userid may run, in menu order: the system and public reports that one of
-- the user's roles is granted, and the user's own private reports; disabled ones are left out.
-- RootReportCodeName is the code name of the system report each was saved from.
SELECT a.Id AS ActionId,
       a.ActionTypeId AS ActionTypeId,
       a.Name AS ActionName,
       a.Description AS ActionDescription,
       t.Name AS ActionTypeName,
       t.Description AS ActionTypeDescription,
       t.Label AS ActionTypeLabel,
       x.Report_Invoking_URL AS ReportInvokingURL,
       r.ReportCodeName AS RootReportCodeName,
       x.ReportCodeName AS ReportCodeName
  FROM Action a
  JOIN Action_RpExtension x ON x.ActionId = a.Id
  LEFT JOIN ActionType t ON t.Id = a.ActionTypeId
  LEFT JOIN Action_RpExtension r ON r.ActionId = x.RootActionId
 WHERE COALESCE(x.Disabled, 0) = 0
   AND (x.UserId = :userid
        OR (COALESCE(x.UserId, 0) = 0
            AND EXISTS (SELECT 1 FROM RolePermission p
                          JOIN UserRole ur ON ur.RoleId = p.RoleId
                         WHERE p.ActionId = a.Id AND ur.UserId = :userid)))
 ORDER BY COALESCE(x.DispOrder, 0), a.Id
