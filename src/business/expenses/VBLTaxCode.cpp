/*
 * Reads a TaxCode row into members on demand: the getters call Load before they return a member,
 * and ReadRow fills the members from the row.
 */
#include "business/expenses/VBLTaxCode.h"

#include "data/Row.h"

namespace {

const VBLObjectDescription taxCodeKind{u"VBLTaxCode", u"TaxCode", u"Cannot delete a null TaxCode.",
                                       false};

} // namespace

VBLTaxCode::VBLTaxCode(ISQLDatabase* database) : VBLObject(taxCodeKind, database) {}

VBLTaxCode::VBLTaxCode(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(taxCodeKind, database, id) {}

void VBLTaxCode::SetDefaults(Row& row) {
    VBLObject::SetDefaults(row);
    row.GetField(u"Disabled").SetBit(0);
}

void VBLTaxCode::ReadRow(const Row& row) {
    m_name = row.GetField(u"Name").Format();
    // Stored formulas are taken as they are: a tax code stays readable whatever its text.
    m_formula.SetText(row.GetField(u"Formula").Format());
    const VSQLDatum& disabled = row.GetField(u"Disabled");
    // A null flag counts as enabled, and testing for null first keeps ValueBit from being called
    // on a null datum.
    m_disabled = !disabled.IsNull() && disabled.ValueBit() != 0;
}

Vantrel::String VBLTaxCode::GetName() {
    Load();
    return m_name;
}

bool VBLTaxCode::IsDisabled() {
    Load();
    return m_disabled;
}

VBLExpenseFormula VBLTaxCode::GetFormula() {
    Load();
    return m_formula;
}

// Copies the given code's state into the base part. GetFormula here hides the base one, so a call
// through a VBLTaxCode still gives the default formula.
VBLExpenseTypeTaxCode::VBLExpenseTypeTaxCode(const VBLTaxCode& taxCode)
    : VBLTaxCode(taxCode), m_typeFormula(VBLExpenseFormula::TAX) {}

VBLExpenseTypeTaxCode::VBLExpenseTypeTaxCode(const VBLTaxCode& taxCode,
                                             const VBLExpenseFormula& formula)
    : VBLTaxCode(taxCode), m_typeFormula(formula) {}
