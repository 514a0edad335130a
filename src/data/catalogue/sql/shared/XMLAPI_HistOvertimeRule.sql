-- The users' dated overtime rule assignments as the XML API searches them.
CREATE VIEW XMLAPI_HistOvertimeRule AS
SELECT a.UserId AS UserId,
       a.OvertimeRuleId AS OvertimeRuleId,
       a.EffectiveDate AS EffectiveDate,
       a.EndDate AS EndDate
  FROM UserOvertimeRule a
  JOIN OvertimeRule r ON r.Id = a.OvertimeRuleId
