-- The users' validation rules of timesheet kind (Type 1), as written to UserValidationRule.
CREATE VIEW UserTimesheetValidationRule AS
SELECT u.UserId AS UserId,
       u.ValidationRuleId AS ValidationRuleId,
       u.EffectiveDate AS EffectiveDate,
       u.EndDate AS EndDate
FROM UserValidationRule u
JOIN ValidationRule r ON r.Id = u.ValidationRuleId
WHERE r.Type = 1
