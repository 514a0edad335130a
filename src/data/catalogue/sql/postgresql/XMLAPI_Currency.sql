-- The currencies as the XML API searches them: enabled rather than disabled, and whether the
-- system information names the currency as the base currency.
CREATE VIEW XMLAPI_Currency AS
SELECT c.Id AS Id,
       c.Symbol AS Symbol,
       CAST(CASE WHEN c.Disabled = 0 THEN 1 ELSE 0 END AS SMALLINT) AS Enabled,
       CAST(CASE WHEN EXISTS (SELECT 1 FROM SystemInformation s WHERE s.BaseCurrencyId = c.Id) THEN 1 ELSE 0 END AS SMALLINT) AS IsBaseCurrency
  FROM CurrencyInfo c
