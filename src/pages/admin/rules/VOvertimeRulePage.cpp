// The overtime rule page: rules posted as "Overtime", key, "." and the field, each saved with
// its template parameters in one transaction; selected rules deleted unless users are
// assigned to them.
#include "business/base/VBLObjectException.h"
#include "business/rules/RuleAssignments.h"
#include "business/rules/VBLOvertimeRule.h"
#include "pages/admin/rules/VOvertimeTemplateReader.h"
#include "pages/admin/rules/VRulePages.h"
#include "pages/host/QueryProcessException.h"
#include "server/http/VFormFieldGroup.h"

using Vantrel::String;

namespace VRulePages {

namespace {

// Runs as the page's save callback, inside the transaction opened for each record. An absent or
// blank Id starts a new rule; otherwise the rule with that Id is changed, and a Type, Description
// or Enabled that is not posted leaves its setter uncalled.
void SaveOvertimeRule(ISQLDatabase& database, const VFormFieldGroup& record) {
    VSQLReference id(SQL_NULLABLE);
    ReadNullableId(record.FindField(String(u"Id")), id);
    VBLOvertimeRule rule =
        id.IsNull() ? VBLOvertimeRule(&database) : VBLOvertimeRule(&database, id);

    int type = 0;
    const VFormField& typeField = record.FindField(String(u"Type"));
    // A new rule must post its template type, else 1301 on the Type field; an existing rule may
    // leave it out.
    if (ReadInteger(typeField, type))
        rule.SetTemplateType(type);
    else if (rule.IsNull())
        throw QueryProcessException(1301, typeField.GetFullName());

    rule.SetName(ReadRequiredName(record, true));
    const VFormField& description = record.FindField(String(u"Description"));
    if (description.IsPresent())
        rule.SetDescription(description.GetValue());
    bool enabled = true;
    if (ReadFlag(record.FindField(String(u"Enabled")), enabled))
        rule.SetEnabled(enabled);
    // The rule is saved first because the reader takes the id and template type from it and stores
    // the parameters under them. A refused parameter throws before the record's commit.
    rule.Save();
    ReadOvertimeTemplateParameters(record, rule);
}

} // namespace

String UpdateOvertime(IAdminModuleHost& host) {
    ISQLDatabase* database = host.GetDatabase();
    const RuleDeletion deletion{
        [database](const VSQLDatum& id) {
            return RuleAssignments::OvertimeRuleUsers(database, id);
        },
        [database](const VSQLDatum& id) { return VBLOvertimeRule(database, id).GetName(); },
        [database](const VSQLDatum& id) { VBLOvertimeRule(database, id).Delete(); },
        u"The following overtime rules could not be deleted because they are currently assigned "
        u"to users.  Please remove each rule from all assigned users and try again."};
    // A name that already exists is reported as code 12 on the record's Name field. The page keeps
    // a pointer to the local deletion, which outlives the call below.
    const RulePage page{u"Overtime", &SaveOvertimeRule, 12, &deletion, u"Name"};
    return RunRulePage(host, page);
}

} // namespace VRulePages
