-- The clients as the XML API searches them: the units of the client tree (below its root) that
-- have a default billing rate in effect today, with that rate.
CREATE VIEW XMLAPI_Client AS
SELECT u.Id AS Id,
       u.Name AS Name,
       u.Code AS Code,
       u.Comments AS Comments,
       e.Description AS DefaultBillingRateDescription,
       e.CurrencyId AS DefaultBillingRate_CurrencyId,
       e.HourlyRate AS DefaultBillingRate_Amount,
       CASE WHEN u.DisabledSetting = 0 THEN 1 ELSE 0 END AS Enabled,
       u.Info1 AS Udf1,
       u.Info2 AS Udf2,
       u.Info3 AS Udf3,
       u.Info4 AS Udf4,
       u.Info5 AS Udf5,
       u.Info6 AS Udf6,
       u.Info7 AS Udf7,
       u.Info8 AS Udf8,
       u.Info9 AS Udf9,
       u.Info10 AS Udf10,
       u.Info11 AS Udf11,
       u.Info12 AS Udf12
  FROM Unit u
  JOIN TimesheetUnitConfig c ON c.UnitId = u.Id
  JOIN TaskRateEntry e ON e.TaskRateId = c.TaskRateId
                      AND e.EffectiveDate <= date('now', 'localtime') AND e.EndDate >= date('now', 'localtime')
 WHERE u.UnitAssignmentAllowed = 0 AND u.ParentId IS NOT NULL
