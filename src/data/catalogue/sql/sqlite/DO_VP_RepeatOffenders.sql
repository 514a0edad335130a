-- Per user, the timesheets of the periods from TimesheetPeriodId on that were never saved or
-- saved after the day that follows the end of their period and the due days of the company.
SELECT u.LastName AS LastName,
       u.FirstName AS FirstName,
       u.Email AS Email,
       (SELECT MIN(v.Email) FROM UserHierarchy h JOIN UserInfo v ON v.Id = h.SupervisorId
         WHERE h.UserId = u.Id) AS SupervisorEmail,
       COUNT(*) AS NumberOfTimes,
       u.Disabled AS Disabled
  FROM ReportPeriod rp
  JOIN DO_TimesheetPeriod p ON p.StartDate = rp.StartDate AND p.EndDate = rp.EndDate
  JOIN UserInfo u ON u.Id = rp.UserId
 WHERE p.Id >= :TimesheetPeriodId
   AND (rp.SavedOn IS NULL OR date(rp.SavedOn) > date(p.EndDate, '+' || (1 + COALESCE((SELECT CAST(NULLIF(s.PreferenceValue, '') AS INTEGER) FROM SystemPreferences s WHERE s.Name = 'TimesheetDueDays'), 0)) || ' days'))
 GROUP BY u.Id, u.LastName, u.FirstName, u.Email, u.Disabled
