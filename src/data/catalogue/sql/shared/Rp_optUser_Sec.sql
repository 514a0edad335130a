-- The users that user :userid may choose in report options: the user and the users the user
-- supervises.
SELECT u.Id AS userid,
       u.LastName || ', ' || u.FirstName AS username,
       u.Disabled AS Disabled
  FROM UserInfo u
 WHERE u.Id = :userid
    OR u.Id IN (SELECT h.UserId FROM UserHierarchy h WHERE h.SupervisorId = :userid)
