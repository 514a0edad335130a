#include "business/expenses/VBLExpenseFormula.h"

VBLExpenseFormula::VBLExpenseFormula(Kind kind, const Vantrel::String& text) : m_kind(kind) {
    SetText(text);
    Check();
}

const char16_t* VBLExpenseFormula::GetInputVariable() const {
    return m_kind == NET ? u"$gross" : u"$net";
}

void VBLExpenseFormula::Check() const {
    if (IsEmpty())
        return;
    VStringPairSet variables;
    variables.SetText(GetInputVariable(), u"1");
    VBLFormula trial(GetText(), variables);
    trial.Evaluate();
}
