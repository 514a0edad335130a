-- One row per entry of each currency's exchange value history.
CREATE VIEW XMLAPI_HistCurExchgRate AS
SELECT CurrencyId AS CurrencyId,
       EffectiveDate AS HistExchgRate_EffDate,
       EndDate AS HistExchgRate_EffUntilDate,
       ExchangeValue AS HistExchgRate_ExchgRate
  FROM ExchangeRate
