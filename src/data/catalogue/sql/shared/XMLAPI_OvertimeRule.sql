-- The overtime rules as the XML API searches them, their templates named.
CREATE VIEW XMLAPI_OvertimeRule AS
SELECT Id AS Id,
       Name AS Name,
       CASE TemplateType WHEN 0 THEN 'Mock' WHEN 1 THEN 'California'
                         WHEN 2 THEN 'SingleCondition' WHEN 3 THEN 'BiconditionalOrBoth'
                         WHEN 4 THEN 'BiconditionalOrGreaterNumber'
                         WHEN 5 THEN 'BiconditionalAnd' ELSE '' END AS TemplateType,
       Enabled AS Enabled
  FROM OvertimeRule
