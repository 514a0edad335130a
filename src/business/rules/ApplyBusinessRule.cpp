#include "business/rules/ApplyBusinessRule.h"

std::shared_ptr<ValidationRuleError>
ApplyBusinessRule::ApplyValidationRules(ISQLDatabase*, VBLUser&, ITimesheetData&) {
    return std::make_shared<ValidationRuleError>(Vantrel::String());
}

void ApplyBusinessRule::ApplyOvertimeRules(VBLUser&, ISQLDatabase*, ITimesheetData&) {}

void ApplyBusinessRule::ApplyOvertimeRule(const VBLUserDatedAssignment&, ISQLDatabase*, VBLUser&,
                                          ITimesheetData&) {}
