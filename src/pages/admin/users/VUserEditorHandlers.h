// The field handlers of the user editor that set the user's supervisor and approval paths, cost
// and payroll rates, time-off allowances, notification switches and rule periods. The frame
// (VUserEditor) tries them, with the identity handlers, for every posted field in this order:
// supervisor, then (after the identity fields of the login) approval paths, rates, rules,
// notification switches, and time-off allowances last.
#pragma once

#include "pages/admin/users/VUserEditor.h"

namespace VUserEditorHandlers {

// "UserHierarchy.SupervisorId".
bool Supervisor(IAdminModuleHost& host, VUserEditor::State& state, const Vantrel::String& name,
                const Vantrel::String& value);
// "TimesheetUserConfig.TsApprPathId", "...ExpApprPathId", "...TimeOffReqApprPathId".
bool ApprovalPaths(IAdminModuleHost& host, VUserEditor::State& state, const Vantrel::String& name,
                   const Vantrel::String& value);
// "HourlyCostRate.Value", "HourlyCostRate.Currency".
bool CostRate(IAdminModuleHost& host, VUserEditor::State& state, const Vantrel::String& name,
              const Vantrel::String& value);
// "HourlyPayrollRate.Value": the payroll rate periods, handed over.
bool PayrollRates(IAdminModuleHost& host, VUserEditor::State& state, const Vantrel::String& name,
                  const Vantrel::String& value);
// Names beginning "OvertimeRule.RuleId" and "TimesheetValidationRule.RuleId": rule periods.
bool RulePeriods(IAdminModuleHost& host, VUserEditor::State& state, const Vantrel::String& name,
                 const Vantrel::String& value);
// Names beginning "Notify.".
bool NotificationSwitch(IAdminModuleHost& host, VUserEditor::State& state,
                        const Vantrel::String& name, const Vantrel::String& value);
// Names beginning "UserTimeoff.TimeOffId".
bool TimeOffAllowance(IAdminModuleHost& host, VUserEditor::State& state,
                      const Vantrel::String& name, const Vantrel::String& value);

} // namespace VUserEditorHandlers
