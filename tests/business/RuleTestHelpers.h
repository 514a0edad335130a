// Stored rules and payroll rate adjustments for the tests of the rules applied on a timesheet
// save.
#pragma once

#include "business/BusinessTestValues.h"
#include "business/rules/OvertimeRuleTemplateParameters.h"
#include "business/rules/TimesheetRuleStore.h"
#include "business/rules/VBLOvertimeRule.h"
#include "business/rules/VBLPayrollRateAdjustment.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// A saved validation rule of one condition; returns its Id.
inline VSQLDatum SaveValidationRule(ISQLDatabase* db, const char16_t* name, bool enabled,
                                    const char16_t* range, const char16_t* dayTypes,
                                    const char16_t* op, const char16_t* value) {
    VBLTimesheetRule rule(db);
    rule.SetName(name);
    rule.SetEnabled(enabled ? 1 : 0);
    auto condition = rule.CreateCondition(0);
    condition->SetValue(u"range", range);
    condition->SetValue(u"dayTypes", dayTypes);
    condition->SetValue(u"operator", op);
    condition->SetValue(u"value", value);
    rule.AddCondition(condition);
    rule.Save();
    return rule.GetId();
}

// A saved overtime rule at 1.5 for the hours beyond 8 a day of a week beyond 40; returns its Id.
inline VSQLDatum SaveDailyAndWeeklyOvertime(ISQLDatabase* db) {
    VBLOvertimeRule overtime(db);
    overtime.SetName(u"Daily and weekly");
    overtime.SetEnabled(true);
    overtime.SetTemplateType(5);
    overtime.Save();
    Vantrel::BiConditionalAndOvertimeRuleTemplateParameters parameters;
    parameters.SetDailyOvertimeGreaterStart(8);
    parameters.SetWeeklyOvertimeGreaterStart(40);
    parameters.SetOvertimeGreaterRate(1.5);
    overtime.GetParametersFactory().SaveOvertimeRuleTemplateParameters(overtime.GetId(), 5,
                                                                       &parameters);
    return overtime.GetId();
}

// The user's adjustments of 2026 as "MM-DD hours@factor", in date order.
inline std::vector<std::string> ListAdjustments(ISQLDatabase* db, uint32_t user) {
    VBLPayrollRateAdjustmentSet set(db);
    set.LoadByUserAndDates(Ref(user), D(2026, 1, 1), D(2026, 12, 31));
    std::vector<std::string> rows;
    for (unsigned int i = 0; i < set.GetCount(); ++i) {
        VBLPayrollRateAdjustment adjustment = set.GetObject(i);
        const sql_date date = adjustment.GetEntryDate().ValueDate();
        char text[64];
        std::snprintf(text, sizeof text, "%02d-%02d %g@%g", date.Month(), date.Day(),
                      adjustment.GetHours(), adjustment.GetAdjustmentFactor());
        rows.push_back(text);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}
