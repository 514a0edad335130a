-- The units of the department tree as the XML API searches them: enabled as set on the unit
-- itself, and in effect (a disabled ancestor disables it too).
CREATE VIEW XMLAPI_Department AS
SELECT d.Id AS Id,
       d.ParentId AS ParentDepartmentId,
       d.Name AS Name,
       COALESCE(d.Code, '') AS Code,
       CASE WHEN d.DisabledSetting = 0 THEN 1 ELSE 0 END AS Enabled,
       CASE WHEN d.Disabled = 0 THEN 1 ELSE 0 END AS EffectiveEnabled,
       COALESCE(d.Info1, '') AS Udf1,
       COALESCE(d.Info2, '') AS Udf2,
       COALESCE(d.Info3, '') AS Udf3,
       COALESCE(d.Info4, '') AS Udf4,
       COALESCE(d.Info5, '') AS Udf5,
       COALESCE(d.Info6, '') AS Udf6,
       COALESCE(d.Info7, '') AS Udf7,
       COALESCE(d.Info8, '') AS Udf8,
       COALESCE(d.Info9, '') AS Udf9,
       COALESCE(d.Info10, '') AS Udf10,
       COALESCE(d.Info11, '') AS Udf11,
       COALESCE(d.Info12, '') AS Udf12
  FROM Unit d
 WHERE d.RootId = (SELECT CAST(s.PreferenceValue AS INTEGER) FROM SystemPreferences s
                    WHERE s.Name = 'DepartmentRootId')
