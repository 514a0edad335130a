// The users a rule is assigned to, as a rule's delete lists them when it refuses.
#pragma once

#include "base/StringT.h"

#include <vector>

class ISQLDatabase;
class VSQLDatum;

namespace RuleAssignments {

// The names ("First Last") of the users assigned to the overtime rule or the timesheet
// validation rule, one per assignment row, the last by user and effective date first.
std::vector<Vantrel::String> OvertimeRuleUsers(ISQLDatabase* database, const VSQLDatum& ruleId);
std::vector<Vantrel::String> ValidationRuleUsers(ISQLDatabase* database, const VSQLDatum& ruleId);

} // namespace RuleAssignments
