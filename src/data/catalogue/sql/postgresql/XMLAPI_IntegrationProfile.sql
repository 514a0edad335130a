-- The integration profiles as the XML API searches them: enabled rather than disabled.
CREATE VIEW XMLAPI_IntegrationProfile AS
SELECT Id AS Id,
       Name AS Name,
       Description AS Description,
       CAST(CASE WHEN Disabled = 0 THEN 1 ELSE 0 END AS SMALLINT) AS Enabled,
       UserId AS UserId,
       ApplicationName AS ApplicationName
  FROM IntegrationProfile
