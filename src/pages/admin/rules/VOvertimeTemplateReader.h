// The parameters of an overtime rule's template read from the posted form: each of the six
// templates posts its fields under its own prefix ("California.", "SingleCondition.",
// "BiConditionalOr.", "BiConditionalAnd.", "Daily."), over the set stored for the rule, and is
// checked before the set is stored. Failures are QueryProcessException on the field, or
// VBLObjectSoftException 651 for a template left empty and 618 for an unknown type.
#pragma once

class VBLOvertimeRule;
class VFormField;
class VFormFieldGroup;

namespace Vantrel {
class DailyOvertimeRuleTemplateParameters;
}

namespace VRulePages {

// Reads the template parameters of the saved rule from its fields and stores them.
void ReadOvertimeTemplateParameters(const VFormFieldGroup& rule, VBLOvertimeRule& overtimeRule);
// The Daily template's days and thresholds (fields relative to "Daily."), replacing the set's.
void ReadDailyTemplateParameters(const VFormFieldGroup& daily,
                                 Vantrel::DailyOvertimeRuleTemplateParameters& parameters);
// A number that must be posted: 1304 when absent, empty or not a number.
double ReadTemplateNumberRequired(const VFormField& field);

} // namespace VRulePages
