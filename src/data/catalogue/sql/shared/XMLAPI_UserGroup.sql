-- The user groups as the XML API searches them.
CREATE VIEW XMLAPI_UserGroup AS
SELECT Id AS Id,
       Name AS Name,
       Code AS Code,
       Enabled AS Enabled,
       UserGroupSetId AS UserGroupSetId
  FROM UserGroup
