-- The project roles as the XML API searches them.
CREATE VIEW XMLAPI_ProjectRole AS
SELECT Id AS Id,
       Name AS Name
  FROM ProjectRole
