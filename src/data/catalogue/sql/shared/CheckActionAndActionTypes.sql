-- The roles that hold a permission of action type :ActionTypeId and one of action type
-- :ActionTypeId2; ActionId is :ActionId where the role holds that permission already.
SELECT r.RoleId AS Id,
       (SELECT p.ActionId FROM RolePermission p
         WHERE p.RoleId = r.RoleId AND p.ActionId = :ActionId) AS ActionId
  FROM (SELECT DISTINCT rp.RoleId FROM RolePermission rp
          JOIN Action a ON a.Id = rp.ActionId
         WHERE a.ActionTypeId = :ActionTypeId) r
 WHERE EXISTS (SELECT 1 FROM RolePermission rp2
                 JOIN Action a2 ON a2.Id = rp2.ActionId
                WHERE rp2.RoleId = r.RoleId AND a2.ActionTypeId = :ActionTypeId2)
 ORDER BY r.RoleId
