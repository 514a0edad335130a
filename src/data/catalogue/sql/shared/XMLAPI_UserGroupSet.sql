-- The user group sets as the XML API searches them.
CREATE VIEW XMLAPI_UserGroupSet AS
SELECT Id AS Id,
       Name AS Name,
       Enabled AS Enabled
  FROM UserGroupSet
