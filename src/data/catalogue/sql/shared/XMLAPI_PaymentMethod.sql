-- The payment methods as the XML API searches them.
CREATE VIEW XMLAPI_PaymentMethod AS
SELECT Id AS Id,
       Name AS Name,
       CAST(CASE WHEN COALESCE(Disabled, 0) = 0 THEN 1 ELSE 0 END AS SMALLINT) AS Enabled
  FROM PaymentMethod
