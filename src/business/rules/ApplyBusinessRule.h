// The business rules applied after a timesheet has been saved.
//
// The timesheet save calls them in this order: when the saved sheet waits for approval (it
// has just been submitted), ApplyValidationRules on rule data built for the sheet, and it
// stops there when the returned error reports an error; then ApplyOvertimeRules on fresh rule
// data. Exceptions pass to the caller unchanged; run them in the save's transaction so that a
// failure leaves no half-replaced adjustments.
#pragma once

#include "business/rules/ValidationRuleError.h"

#include <memory>

class ISQLDatabase;
class ITimesheetData;
class VBLUser;
class VBLUserDatedAssignment;

class ApplyBusinessRule {
public:
    // Evaluates the enabled validation rules assigned to the user over the period of the rule
    // data, in the order of their assignments' start dates; the error holds one message per
    // failed condition (none: it reports no error).
    static std::shared_ptr<ValidationRuleError>
    ApplyValidationRules(ISQLDatabase* database, VBLUser& user, ITimesheetData& data);
    // Replaces the user's payroll rate adjustments within the period of the rule data by those
    // of the enabled overtime rules assigned to the user; days no enabled rule covers lose
    // theirs.
    static void ApplyOvertimeRules(VBLUser& user, ISQLDatabase* database, ITimesheetData& data);
    // Runs one assigned overtime rule over the weeks of the rule data and replaces the user's
    // adjustments in the range it computed, within the assignment's dates. 638/639 when the
    // rule's template left the result's start or end date open. Adjustments of no hours or of
    // rate 0 are not stored.
    static void ApplyOvertimeRule(const VBLUserDatedAssignment& assignment, ISQLDatabase* database,
                                  VBLUser& user, ITimesheetData& data);
};
