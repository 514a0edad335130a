// The timesheet validation rule page: rules posted as "ValidationRule", key, "." and the
// field, each with its complete list of conditions; selected rules deleted unless users are
// assigned to them.
#include "business/base/VBLObjectException.h"
#include "business/rules/RuleAssignments.h"
#include "business/rules/TimesheetRuleStore.h"
#include "business/rules/VBLTimesheetRule.h"
#include "pages/admin/rules/VRulePages.h"
#include "pages/host/QueryProcessException.h"
#include "server/http/VFormFieldGroup.h"

#include <array>

using Vantrel::String;

namespace VRulePages {

namespace {

// A condition field that must be posted: 1301 when absent.
const VFormField& Required(const VFormFieldGroup& condition, const char16_t* name) {
    const VFormField& field = condition.FindField(String(name));
    if (!field.IsPresent())
        throw QueryProcessException(1301, field.GetFullName());
    return field;
}

bool OneOf(const String& value, std::initializer_list<const char16_t*> accepted, bool ignoreCase) {
    for (const char16_t* text : accepted)
        if (ignoreCase ? value.CompareIgnoringCase(String(text)) == 0 : value == String(text))
            return true;
    return false;
}

void ReadCondition(const VFormFieldGroup& posted, ITimesheetCondition& condition) {
    condition.Clear();
    const VFormField& range = Required(posted, u"Range");
    if (!OneOf(range.GetValue(), {u"day", u"week", u"period"}, true))
        throw QueryProcessException(1300, range.GetFullName());
    condition.SetValue(String(u"range"), range.GetValue());

    const VFormField& op = Required(posted, u"Operator");
    if (!OneOf(op.GetValue(), {u">", u">=", u"=", u"<=", u"<"}, false))
        throw QueryProcessException(1300, op.GetFullName());
    condition.SetValue(String(u"operator"), op.GetValue());

    const VFormField& value = Required(posted, u"Value");
    VSQLNumeric number;
    if (value.IsBlank() || !value.GetDatum(number) || number.IsNull())
        throw QueryProcessException(1300, value.GetFullName());
    condition.SetValue(String(u"value"), number.ToString());

    static const std::array<const char16_t*, 4> dayTypes = {u"All", u"WorkDays", u"WeeklyDaysOff",
                                                            u"Holidays"};
    String joined;
    for (const char16_t* dayType : dayTypes) {
        bool on = false;
        ReadFlag(posted.FindField(u"DayTypes." + String(dayType)), on);
        if (on)
            joined = joined.IsEmpty() ? String(dayType) : joined + u"," + dayType;
    }
    condition.SetValue(String(u"dayTypes"), joined);
}

void SaveValidationRule(ISQLDatabase& database, const VFormFieldGroup& record) {
    VSQLReference id(SQL_NULLABLE);
    ReadNullableId(record.FindField(String(u"Id")), id);
    // A rule that is not stored would be written as settings of no rule.
    if (!id.IsNull() && !TimesheetRuleStore(&database).Exists(id))
        ThrowBLSoft(600, u"VBLTimesheetRule", u"Load", u"Record does not exist.");
    VBLTimesheetRule rule =
        id.IsNull() ? VBLTimesheetRule(&database) : VBLTimesheetRule(&database, id);

    rule.SetName(ReadRequiredName(record, false));
    const VFormField& description = record.FindField(String(u"Description"));
    if (description.IsPresent())
        rule.SetDescription(description.GetValue());
    bool enabled = false;
    if (ReadFlag(record.FindField(String(u"Enabled")), enabled))
        rule.SetEnabled(enabled);

    VStringArray keys;
    record.ListKeys(keys, String(u"Condition"), String(u"."), String(u"0123456789"));
    for (int index = rule.GetConditionCount() - 1; index >= 0; --index)
        rule.RemoveCondition(index);
    for (unsigned int i = 0; i < keys.GetCount(); ++i) {
        std::shared_ptr<ITimesheetCondition> condition = rule.CreateCondition(0);
        ReadCondition(record.GetSubGroup(u"Condition" + *keys.Get(i) + u"."), *condition);
        rule.AddCondition(condition);
    }
    rule.Save();
}

} // namespace

String UpdateValidationRule(IAdminModuleHost& host) {
    ISQLDatabase* database = host.GetDatabase();
    const RuleDeletion deletion{
        [database](const VSQLDatum& id) {
            return RuleAssignments::ValidationRuleUsers(database, id);
        },
        [database](const VSQLDatum& id) { return VBLTimesheetRule(database, id).GetName(); },
        [database](const VSQLDatum& id) { VBLTimesheetRule(database, id).Delete(); },
        u"The following timesheet rules could not be deleted because they are currently "
        u"assigned to users.  Please remove each rule from all assigned users and try again."};
    const RulePage page{u"ValidationRule", &SaveValidationRule, 5, &deletion};
    return RunRulePage(host, page);
}

} // namespace VRulePages
