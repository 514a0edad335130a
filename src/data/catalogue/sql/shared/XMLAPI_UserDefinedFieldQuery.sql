-- One row per user-defined field slot of every record kind, defined or not, with the settings
-- the XML API searches: the record kind's prefix in upper case and the slot's number from 1.
CREATE VIEW XMLAPI_UserDefinedFieldQuery AS
WITH RECURSIVE Slots(N) AS (
    SELECT 1
    UNION ALL
    SELECT N + 1 FROM Slots WHERE N < 12
),
Kinds(Prefix, FieldCount) AS (
    VALUES ('User', 5), ('Department', 12), ('Client', 12), ('EmployeeType', 5), ('Task', 10),
           ('ReportPeriod', 5), ('TaskTimesheet', 5), ('TimesheetEntry', 5), ('ExpenseEntry', 5)
)
SELECT UPPER(k.Prefix) AS Class,
       s.N AS Idx,
       NULLIF(n.PreferenceValue, '') AS Name,
       COALESCE(t.PreferenceValue, '') AS Type,
       CAST(CASE WHEN e.PreferenceValue = '1' THEN 1 ELSE 0 END AS SMALLINT) AS Enabled,
       CAST(CASE WHEN r.PreferenceValue = '1' THEN 1 ELSE 0 END AS SMALLINT) AS Required
  FROM Kinds k
  JOIN Slots s ON s.N <= k.FieldCount
  LEFT JOIN SystemPreferences n ON n.Name = k.Prefix || '.info' || s.N
  LEFT JOIN SystemPreferences t ON t.Name = k.Prefix || '.info' || s.N || '.type'
  LEFT JOIN SystemPreferences e ON e.Name = k.Prefix || '.enableinfo' || s.N
  LEFT JOIN SystemPreferences r ON r.Name = k.Prefix || '.info' || s.N || '.required'
