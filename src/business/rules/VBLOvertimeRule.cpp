/*
 * Computes a timesheet's overtime from a stored rule: the rule's template type selects a template
 * and the kind of settings to read, and the template is then run on the timesheet data with those
 * settings. The getters and setters work directly on the columns of the row that VBLObject
 * manages, so the class keeps no second copy of a value. Its own members are just the two
 * factories that supply templates and settings.
 */
#include "business/rules/VBLOvertimeRule.h"

#include "business/rules/OvertimeRuleTemplate.h"
#include "business/rules/OvertimeRuleTemplateParameters.h"
#include "data/Row.h"

namespace {

// The catalogue deletes a rule's settings rows with it, in the same transaction, and refuses
// the delete of a rule assigned to users.
const VBLObjectDescription kind{u"VBLOvertimeRule", u"OvertimeRule",
                                u"Cannot delete a null Overtime Rule.", true};

} // namespace

VBLOvertimeRule::VBLOvertimeRule(ISQLDatabase* database)
    : VBLObject(kind, database),
      m_templateFactory(std::make_shared<Vantrel::OvertimeRuleTemplateFactory>()),
      m_parametersFactory(
          std::make_shared<Vantrel::OvertimeRuleTemplateParametersFactory>(database)) {
    // A new rule is written by its first save even when nothing was set.
    MarkDirty();
}

VBLOvertimeRule::VBLOvertimeRule(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(kind, database, id),
      m_templateFactory(std::make_shared<Vantrel::OvertimeRuleTemplateFactory>()),
      m_parametersFactory(
          std::make_shared<Vantrel::OvertimeRuleTemplateParametersFactory>(database)) {}

// Virtual bases are constructed by the most derived class, so both interfaces are named here; left
// out, they would be default-constructed instead of copied.
VBLOvertimeRule::VBLOvertimeRule(const VBLOvertimeRule& other)
    : IBusinessRule(other), IOvertimeRule(other), VBLObject(other),
      m_templateFactory(other.m_templateFactory), m_parametersFactory(other.m_parametersFactory) {}

VBLOvertimeRule& VBLOvertimeRule::operator=(const VBLOvertimeRule& other) {
    VBLObject::operator=(other);
    m_templateFactory = other.m_templateFactory;
    m_parametersFactory = other.m_parametersFactory;
    return *this;
}

VBLOvertimeRule::~VBLOvertimeRule() = default;

void VBLOvertimeRule::SetDefaults(Row& row) {
    VBLObject::SetDefaults(row);
    row.GetField(u"Enabled").SetBit(1);
    // Type 0 is none of the templates 1 to 6, so a new rule needs SetTemplateType before
    // CalculateOvertime can run it.
    row.GetField(u"TemplateType").SetValue(0u);
}

Vantrel::String VBLOvertimeRule::GetName() {
    return Field(u"Name").Format();
}

Vantrel::String VBLOvertimeRule::GetDescription() {
    return Field(u"Description").Format();
}

bool VBLOvertimeRule::IsEnabled() {
    const VSQLDatum& enabled = Field(u"Enabled");
    // A null flag counts as disabled, although a new rule starts out enabled.
    return !enabled.IsNull() && enabled.ValueBit() != 0;
}

int VBLOvertimeRule::GetTemplateType() {
    const VSQLDatum& type = Field(u"TemplateType");
    return type.IsNull() ? 0 : type.ValueInt();
}

void VBLOvertimeRule::SetName(const Vantrel::String& name) {
    SetField(u"Name", VSQLChar::VSQLCharFromValue(name));
}

void VBLOvertimeRule::SetDescription(const Vantrel::String& description) {
    SetField(u"Description", VSQLText::VSQLTextFromValue(description));
}

void VBLOvertimeRule::SetEnabled(bool enabled) {
    SetField(u"Enabled", VSQLBit::VSQLBitFromValue(enabled));
}

void VBLOvertimeRule::SetTemplateType(int templateType) {
    SetField(u"TemplateType", VSQLInt::VSQLIntFromValue(templateType));
}

bool VBLOvertimeRule::operator==(VBLOvertimeRule& other) {
    // Both rows are read before the identity test, so even comparing a rule with itself fails when
    // its record does not exist.
    Load();
    other.Load();
    if (&other == this)
        return true;
    return GetId() == other.GetId() && GetName().Compare(other.GetName()) == 0 &&
           GetDescription().Compare(other.GetDescription()) == 0 &&
           IsEnabled() == other.IsEnabled() && GetTemplateType() == other.GetTemplateType();
}

void VBLOvertimeRule::CalculateOvertime(ITimesheetData& data, IOvertimeResult& result) {
    Load();
    // The type is read once and passed to both factories, which keeps the template and its
    // settings of the same kind.
    const int type = GetTemplateType();
    std::shared_ptr<Vantrel::IOvertimeRuleTemplate> rule =
        m_templateFactory->GetOvertimeRuleTemplate(type);
    std::shared_ptr<Vantrel::IOvertimeRuleTemplateParameters> parameters =
        m_parametersFactory->GetOvertimeRuleTemplateParameters(GetId(), type);
    rule->Apply(data, *parameters, result);
}
