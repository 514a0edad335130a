// Changes of a user's overtime-rule and timesheet-validation-rule periods from posted form
// fields. Each assignment names one rule over a closed range of dates; the assignments of a
// user never overlap. The rule option posted with the fields says how the posted rows change
// the periods:
//   0  the posted rows 0, 1, 2... (field names with the row number appended) replace all;
//   1  (also when absent, empty or any other number) the rule of the period around the
//      reference date changes, keeping its dates;
//   2  the rule applies from the posted start on, and later periods go.
// They change the user in memory; the caller saves.
#pragma once

#include "business/base/VBLDateRange.h"

class ISQLDatabase;
class VBLUser;
class VUserStatusModuleContext;

namespace VUserRulePeriods {

enum class RuleKind { Overtime = 0, Timesheet = 1 };

// The fields OvertimeRule.RuleOption, .RuleId, .EffectiveDate and .EndDate (and "function",
// which must be "edit", "massedit" or "add": else VTsSoftException with the kind's message).
// Field errors are reported through the context, and the user's periods are then left as they
// were; an overlapping addition is the history's 608.
void UpdateUserOvertimeRules(ISQLDatabase* database, VUserStatusModuleContext& context,
                             VBLUser& user, const VSQLDatum& referenceDate);
// The same with the TimesheetValidationRule fields.
void UpdateUserTimesheetRules(ISQLDatabase* database, VUserStatusModuleContext& context,
                              VBLUser& user, const VSQLDatum& referenceDate);

// The period of the row being read: all time for a new user ("add"); the posted dates for
// options 0 and 2; for other options the stored period around the reference date, or from the
// reference date to the day before the next period. A date that does not parse, or an end
// before the start, is reported on its field and gives the open range.
VBLDateRange ReadUserRulePeriod(int option, VBLUser& user, VUserStatusModuleContext& context,
                                const Vantrel::String& function, const Vantrel::String& startField,
                                const Vantrel::String& endField, const VSQLDatum& referenceDate,
                                RuleKind kind);

} // namespace VUserRulePeriods
