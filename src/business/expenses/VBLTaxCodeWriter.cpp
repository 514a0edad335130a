/*
 * Edits one TaxCode row in memory and writes it on Save. Field access goes to row 0 of the row
 * set, so StartNew or a successful Find has to come first; which of them ran last decides between
 * insert and update.
 */
#include "business/expenses/VBLTaxCodeWriter.h"

#include "data/Row.h"
#include "data/VSQLQuery.h"

// VException is a virtual base, so this most derived class has to initialise it itself.
VBLTaxCodeInUseException::VBLTaxCodeInUseException()
    : VException(0, u"This Tax Code is used by one or more Expense Codes."),
      VBLObjectSoftException(0, u"This Tax Code is used by one or more Expense Codes.") {}

VBLTaxCodeInUseException::~VBLTaxCodeInUseException() = default;

VBLTaxCodeWriter::VBLTaxCodeWriter(ISQLDatabase* database) : m_rows(database, u"TaxCode") {}

void VBLTaxCodeWriter::StartNew() {
    m_rows.AddRow();
    Fields().GetField(u"Disabled").SetBit(0);
    m_new = true;
}

bool VBLTaxCodeWriter::Find(const VSQLDatum& id) {
    m_rows.Select(WhereEqual(u"Id", id), nullptr, 0, -1);
    m_new = false;
    return m_rows.GetRowCount() == 1;
}

Row& VBLTaxCodeWriter::Fields() {
    return m_rows.GetRow(0);
}

void VBLTaxCodeWriter::SetName(const Vantrel::String& name) {
    Fields().GetField(u"Name").FromText(name.GetText());
}

void VBLTaxCodeWriter::SetFormula(const Vantrel::String& formula) {
    Fields().GetField(u"Formula").FromText(formula.GetText());
}

void VBLTaxCodeWriter::SetDisabled(bool disabled) {
    Fields().GetField(u"Disabled").SetBit(disabled ? 1 : 0);
}

const VSQLDatum& VBLTaxCodeWriter::GetField(const char16_t* name) {
    return Fields().GetField(name);
}

bool VBLTaxCodeWriter::IsUsedByExpenseTypes() {
    const VSQLDatum& id = Fields().GetField(u"Id");
    VSQLQuery users = WhereEqual(u"TaxCodeId1", id);
    // Ors the five columns into one condition, so a code held only in TaxCodeId4 still counts as
    // used.
    for (const char16_t* column : {u"TaxCodeId2", u"TaxCodeId3", u"TaxCodeId4", u"TaxCodeId5"})
        users = WhereOr(users, WhereEqual(column, id));
    VSQLRowSet expenseTypes(m_rows.GetDatabase(), u"ExpenseType");
    expenseTypes.Select(users, nullptr, 0, 1);
    return expenseTypes.GetRowCount() > 0;
}

void VBLTaxCodeWriter::Save() {
    if (m_new) {
        m_rows.Insert();
        return;
    }
    // Tests the flag as now held, not whether it changed: renaming an already disabled code is
    // refused too while an expense type uses it.
    const VSQLDatum& disabled = Fields().GetField(u"Disabled");
    if (!disabled.IsNull() && disabled.ValueBit() && IsUsedByExpenseTypes())
        throw VBLTaxCodeInUseException();
    m_rows.Update();
}
