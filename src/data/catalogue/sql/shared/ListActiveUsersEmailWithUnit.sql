-- The users who are not disabled and have an e-mail address, one row per unit membership: a
-- user without a unit is listed once, with a null UnitId.
CREATE VIEW ListActiveUsersEmailWithUnit AS
SELECT u.Id AS UserId,
       u.Email AS Email,
       uu.UnitId AS UnitId
  FROM UserInfo u
  LEFT JOIN UserUnit uu ON uu.UserId = u.Id
 WHERE u.Disabled = 0
   AND u.Email IS NOT NULL
   AND TRIM(u.Email) <> ''
