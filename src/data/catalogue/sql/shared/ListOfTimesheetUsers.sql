-- The users who keep timesheets: every enabled user with a timesheet configuration (the
-- built-in accounts of a new company have none until an administrator gives them one).
CREATE VIEW ListOfTimesheetUsers AS
SELECT u.Id AS Id
  FROM UserInfo u
  JOIN TimesheetUserConfig c ON c.UserId = u.Id
 WHERE u.Disabled = 0
