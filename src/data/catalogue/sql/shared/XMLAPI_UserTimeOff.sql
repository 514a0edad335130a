-- The users' time-off allowances as the XML API searches them, their schedules named.
CREATE VIEW XMLAPI_UserTimeOff AS
SELECT UserId AS UserId,
       TimeoffId AS TimeOffId,
       CASE AccrueFrequencyType WHEN 1 THEN 'Weekly' WHEN 2 THEN 'Bi-Weekly'
                                WHEN 3 THEN 'Semi-Monthly' WHEN 4 THEN 'Monthly'
                                WHEN 5 THEN 'Yearly' ELSE 'None' END AS AccrueType,
       CASE ResetFrequencyType WHEN 1 THEN 'Weekly' WHEN 2 THEN 'Bi-Weekly'
                               WHEN 3 THEN 'Semi-Monthly' WHEN 4 THEN 'Monthly'
                               WHEN 5 THEN 'Yearly' ELSE 'None' END AS ResetType
  FROM UserTimeoff
