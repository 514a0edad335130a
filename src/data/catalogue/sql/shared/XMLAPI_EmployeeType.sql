-- The employee types as the XML API searches them.
CREATE VIEW XMLAPI_EmployeeType AS
SELECT t.Id AS Id,
       t.Name AS Name,
       COALESCE(t.Description, '') AS Description,
       COALESCE(t.Info1, '') AS Udf1,
       COALESCE(t.Info2, '') AS Udf2,
       COALESCE(t.Info3, '') AS Udf3,
       COALESCE(t.Info4, '') AS Udf4,
       COALESCE(t.Info5, '') AS Udf5
  FROM EmployeeType t
