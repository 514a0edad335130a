// The business rules applied after a timesheet has been saved.
//
// The timesheet save calls them in this order: when the saved sheet waits for approval (it
// has just been submitted), ApplyValidationRules on rule data built for the sheet, and it
// stops there when the returned error reports an error; then ApplyOvertimeRules on fresh rule
// data. Exceptions pass to the caller unchanged. The overtime rules write in one transaction,
// which joins the caller's: call them inside the save's transaction so that the sheet and its
// payroll rate adjustments are kept or rolled back together.
#pragma once

#include "business/rules/ValidationRuleError.h"

#include <functional>
#include <memory>

class ISQLDatabase;
class ITimesheetData;
class IOvertimeRule;
class VBLDateRange;
class VBLOvertimeRule;
class VBLUser;
class VBLUserDatedAssignment;
class VSQLDatum;

class ApplyBusinessRule {
public:
    // Makes the overtime rule of an assignment from the rule's Id (the stored rule by default;
    // tests give rules of their own).
    using OvertimeRuleMaker =
        std::function<std::unique_ptr<VBLOvertimeRule>(ISQLDatabase*, const VSQLDatum&)>;

    // Evaluates the enabled validation rules assigned to the user over the period of the rule
    // data, in the order of their assignments' start dates; the error holds one message per
    // failed condition, in the system's default language (none: it reports no error).
    static std::shared_ptr<ValidationRuleError>
    ApplyValidationRules(ISQLDatabase* database, VBLUser& user, ITimesheetData& data);
    // Replaces the user's payroll rate adjustments by those of the enabled overtime rules
    // assigned to the user, walking the assignments from the period's start; the days from
    // there to the period's end that no enabled rule covers lose theirs.
    static void ApplyOvertimeRules(VBLUser& user, ISQLDatabase* database, ITimesheetData& data);
    static void ApplyOvertimeRules(VBLUser& user, ISQLDatabase* database, ITimesheetData& data,
                                   const OvertimeRuleMaker& makeRule);
    // Runs the assignment's overtime rule over the rule data and replaces the user's
    // adjustments in the range it computed, within the assignment's dates. 638 "ApplyBusiness
    // Rule::ApplyOvertimeRule - The StartDate in the results from the rule cannot be the min
    // date." (639 for the EndDate and the max date) when the rule left the result open; nothing
    // is deleted then. Entries of no hours or of rate 0 are not stored.
    static void ApplyOvertimeRule(const VBLUserDatedAssignment& assignment, ISQLDatabase* database,
                                  VBLUser& user, ITimesheetData& data);
    static void ApplyOvertimeRule(IOvertimeRule& rule, const VBLDateRange& assignment,
                                  ISQLDatabase* database, VBLUser& user, ITimesheetData& data);
};
