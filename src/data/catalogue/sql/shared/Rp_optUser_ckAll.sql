-- One row when user :userid may choose any user in the report options of :reportcodename:
-- the root user may.
SELECT 1 AS isall
  FROM SystemInformation s
 WHERE s.RootUserId = :userid
