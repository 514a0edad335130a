// The rule and template pages: overtime rules with their template parameters, timesheet
// validation rules with their conditions, and the e-mail notification templates. The three
// modules share one skeleton: a posted form holds any number of records under numbered keys,
// each saved in a transaction of its own, and a failed field is shown as a coded field error.
#pragma once

#include "base/StringT.h"
#include "pages/host/IAdminModuleHost.h"

#include <functional>
#include <vector>

class ISQLDatabase;
class VFormField;
class VFormFieldGroup;
class VSQLDatum;

namespace VRulePages {

// The modules.
Vantrel::String UpdateOvertime(IAdminModuleHost& host);
Vantrel::String UpdateValidationRule(IAdminModuleHost& host);
Vantrel::String UpdateEmailNotificationTemplate(IAdminModuleHost& host);

// --- The shared skeleton ---

// At most this many user names are listed for a rule that could not be deleted.
constexpr int kListedUsers = 25;

// How a rule of a module is deleted: the users whose assignments keep a rule in use (the
// names, one per assignment, in the order they are listed), the rule's name and its delete,
// and the message when rules were refused.
struct RuleDeletion {
    std::function<std::vector<Vantrel::String>(const VSQLDatum& id)> assignedUsers;
    std::function<Vantrel::String(const VSQLDatum& id)> nameOf;
    std::function<void(const VSQLDatum& id)> remove;
    const char16_t* refusedMessage;
};

struct RulePage {
    // Records are posted as keyPrefix, key, "." and the field name.
    const char16_t* keyPrefix;
    // Saves one record from its fields; runs inside the record's own transaction.
    std::function<void(ISQLDatabase& database, const VFormFieldGroup& record)> save;
    // The page error code of a business refusal as a duplicate (601).
    int duplicateCode;
    // Null when the page deletes nothing.
    const RuleDeletion* deletion;
    // The field a duplicate is reported on (the one that must be unique); null for none.
    const char16_t* duplicateField = nullptr;
};

Vantrel::String RunRulePage(IAdminModuleHost& host, const RulePage& page);

// --- Field readers: each throws QueryProcessException on the field's full name ---

// Present: the boolean; otherwise false and the value unchanged. 1300 when not one.
bool ReadFlag(const VFormField& field, bool& value);
// Present: the number in the user's format (1300 when not one, also when empty).
bool ReadNumber(const VFormField& field, double& value);
// Present: the integer (1300 when not one).
bool ReadInteger(const VFormField& field, int& value);
// A nullable reference; an absent or empty field gives null. 1300 when it does not parse.
void ReadNullableId(const VFormField& field, VSQLDatum& id);
// The record's trimmed name, 1304 when blank or absent.
Vantrel::String ReadRequiredName(const VFormFieldGroup& record, bool trim);

} // namespace VRulePages
