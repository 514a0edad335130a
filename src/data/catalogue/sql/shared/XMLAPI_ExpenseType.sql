-- The expense types as the XML API searches them: a type with a rate of its own is rated.
CREATE VIEW XMLAPI_ExpenseType AS
SELECT Id AS Id,
       Name AS Name,
       Code AS Code,
       CAST(CASE WHEN Disabled = 0 THEN 1 ELSE 0 END AS SMALLINT) AS Enabled,
       CASE WHEN TaskRateId IS NULL THEN 'Flat' ELSE 'Rated' END AS RateType
  FROM ExpenseType
