-- The users who keep timesheets: every enabled user.
CREATE VIEW ListOfTimesheetUsers AS
SELECT u.Id AS Id
  FROM UserInfo u
 WHERE u.Disabled = 0
