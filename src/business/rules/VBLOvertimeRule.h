// A stored overtime rule: a name, whether it is in use, and the template (1 to 6) whose
// settings (OvertimeRuleSettings, written through the parameters factory) say how the
// overtime of a timesheet's weeks is computed.
//
// Deleting a rule deletes its settings rows first, in the same transaction; a rule still
// assigned to users is refused.
#pragma once

#include "business/base/VBLObject.h"
#include "business/rules/IBusinessRule.h"
#include "business/rules/IOvertimeResult.h"
#include "business/rules/ITimesheetData.h"

#include <memory>

namespace Vantrel {
class OvertimeRuleTemplateFactory;
class OvertimeRuleTemplateParametersFactory;
} // namespace Vantrel

class IOvertimeRule {
public:
    // Fills the result with the overtime of the timesheet data.
    virtual void CalculateOvertime(ITimesheetData& data, IOvertimeResult& result) = 0;
    virtual ~IOvertimeRule();
};

class VBLOvertimeRule : public VBLObject,
                        public virtual IBusinessRule,
                        public virtual IOvertimeRule {
public:
    // A new rule: empty name and description, enabled, template type 0.
    explicit VBLOvertimeRule(ISQLDatabase* database);
    // A stored rule, read on first use (600 "VBLOvertimeRule::Load - Record does not
    // exist.").
    VBLOvertimeRule(ISQLDatabase* database, const VSQLDatum& id);
    // Copies share the factories.
    VBLOvertimeRule(const VBLOvertimeRule& other);
    VBLOvertimeRule& operator=(const VBLOvertimeRule& other);
    ~VBLOvertimeRule() override;

    VSQLDatum GetId() const override { return VBLObject::GetId(); }
    Vantrel::String GetName() override;
    Vantrel::String GetDescription() override;
    bool IsEnabled() override;
    int GetTemplateType();
    // No validation here: any name and any type number are kept.
    void SetName(const Vantrel::String& name);
    void SetDescription(const Vantrel::String& description);
    void SetEnabled(bool enabled);
    void SetTemplateType(int templateType);

    // Both loaded: the same object, or equal Id, Name, Description, Enabled and type.
    bool operator==(VBLOvertimeRule& other);

    // Runs the rule's template with its settings, read afresh (618 for a type outside 1 to
    // 6). Enabled is not consulted: callers decide.
    void CalculateOvertime(ITimesheetData& data, IOvertimeResult& result) override;

    Vantrel::OvertimeRuleTemplateParametersFactory& GetParametersFactory() {
        return *m_parametersFactory;
    }

protected:
    void SetDefaults(Row& row) override;

private:
    std::shared_ptr<Vantrel::OvertimeRuleTemplateFactory> m_templateFactory;
    std::shared_ptr<Vantrel::OvertimeRuleTemplateParametersFactory> m_parametersFactory;
};
