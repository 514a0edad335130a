// Out-of-line destructors of the rule interfaces.
#include "business/rules/IBusinessRule.h"
#include "business/rules/IOvertimeResult.h"
#include "business/rules/ITimesheetData.h"
#include "business/rules/OvertimeRuleTemplate.h"
#include "business/rules/VBLOvertimeRule.h"

ITimesheetHours::~ITimesheetHours() = default;
ITimesheetData::~ITimesheetData() = default;
IBusinessRule::~IBusinessRule() = default;
IOvertimeResult::~IOvertimeResult() = default;
IOvertimeRule::~IOvertimeRule() = default;
// The class only declares it, and the destructors of the derived settings classes call it, so they
// need this definition to link. Being virtual, it lets a delete through the interface reach the
// derived class.
Vantrel::IOvertimeRuleTemplateParameters::~IOvertimeRuleTemplateParameters() = default;
Vantrel::IOvertimeRuleTemplateInfo::~IOvertimeRuleTemplateInfo() = default;
Vantrel::IOvertimeRuleTemplate::~IOvertimeRuleTemplate() = default;
