-- The time-off types as the XML API searches them, their tracking and default schedules named.
CREATE VIEW XMLAPI_TimeOff AS
SELECT Id AS Id,
       Name AS Name,
       Code AS Code,
       CAST(CASE WHEN Disabled = 0 THEN 1 ELSE 0 END AS SMALLINT) AS Enabled,
       CASE DisplayAs WHEN 0 THEN 'None' WHEN 1 THEN 'Remaining' WHEN 2 THEN 'Taken'
                      ELSE '' END AS TrackingMethod,
       CASE AccrueFrequencyType WHEN 1 THEN 'Weekly' WHEN 2 THEN 'Bi-Weekly'
                                WHEN 3 THEN 'Semi-Monthly' WHEN 4 THEN 'Monthly'
                                WHEN 5 THEN 'Yearly' ELSE 'None' END AS AccrueType,
       CASE ResetFrequencyType WHEN 1 THEN 'Weekly' WHEN 2 THEN 'Bi-Weekly'
                               WHEN 3 THEN 'Semi-Monthly' WHEN 4 THEN 'Monthly'
                               WHEN 5 THEN 'Yearly' ELSE 'None' END AS ResetType
  FROM Timeoff
