-- Every user, for the report options of a user who may choose any user.
SELECT u.Id AS userid,
       u.LastName || ', ' || u.FirstName AS username,
       u.Disabled AS Disabled
  FROM UserInfo u
