#include "business/expenses/VBLExpenseType.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/money/VBLRateBase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

using Vantrel::String;

namespace {

const VBLObjectDescription expenseTypeKind{u"VBLExpenseType", u"ExpenseType",
                                           u"Cannot delete a null ExpenseType.", false};

const char16_t* const infoColumns[] = {u"Info1", u"Info2", u"Info3", u"Info4", u"Info5"};
const char16_t* const taxCodeColumns[] = {u"TaxCodeId1", u"TaxCodeId2", u"TaxCodeId3",
                                          u"TaxCodeId4", u"TaxCodeId5"};
const char16_t* const formulaColumns[] = {u"Formula1", u"Formula2", u"Formula3", u"Formula4",
                                          u"Formula5"};

// An empty text leaves a NULL column NULL: both read as no text, and a type saved as it was
// keeps its row.
void PutText(Row& row, const char16_t* column, const String& text) {
    VSQLDatum& field = row.GetField(column);
    if (text.IsEmpty() && field.IsNull())
        return;
    field.SetValue(text.GetText());
}

} // namespace

VBLExpenseType::VBLExpenseType(ISQLDatabase* database) : VBLExpenseType(database, false) {}

VBLExpenseType::VBLExpenseType(ISQLDatabase* database, const VSQLDatum& id)
    : VBLExpenseType(database, id, false) {}

VBLExpenseType::VBLExpenseType(ISQLDatabase* database, bool rated)
    : VBLObject(expenseTypeKind, database), m_rated(rated), m_rates(database),
      m_taxCodes(database) {}

VBLExpenseType::VBLExpenseType(ISQLDatabase* database, const VSQLDatum& id, bool rated)
    : VBLObject(expenseTypeKind, database, id), m_rated(rated), m_rates(database),
      m_taxCodes(database) {}

VBLExpenseType::~VBLExpenseType() = default;

void VBLExpenseType::SetDefaults(Row& row) {
    VBLObject::SetDefaults(row);
    for (const char16_t* column : {u"Name", u"Description", u"Code", u"ExpenseUnitLabel"})
        row.GetField(column).SetValue(u"");
    row.GetField(u"Disabled").SetBit(0);
    row.GetField(u"TaskRateId").Null();
}

void VBLExpenseType::ReadRow(const Row& row) {
    // Everything is read before anything is kept, so that a formula that fails its trial
    // leaves the object as it was.
    VBLExpenseFormula netFormula(VBLExpenseFormula::NET, row.GetField(u"NetFormula").Format());
    VBLExpenseTypeTaxCodeSet taxCodes(GetDatabase());
    for (unsigned int n = 0; n < maxTaxCodes; ++n) {
        const VSQLDatum& taxCodeId = row.GetField(taxCodeColumns[n]);
        if (taxCodeId.IsNull())
            continue;
        VBLExpenseFormula formula(VBLExpenseFormula::TAX, row.GetField(formulaColumns[n]).Format());
        taxCodes.AddObject(VBLExpenseTypeTaxCode(VBLTaxCode(GetDatabase(), taxCodeId), formula));
    }
    m_name = row.GetField(u"Name").Format();
    m_description = row.GetField(u"Description").Format();
    m_code = row.GetField(u"Code").Format();
    const VSQLDatum& disabled = row.GetField(u"Disabled");
    m_disabled = !disabled.IsNull() && disabled.ValueBit() != 0;
    m_unitLabel = row.GetField(u"ExpenseUnitLabel").Format();
    m_netFormula = netFormula;
    for (unsigned int i = 0; i < infoCount; ++i)
        m_info[i] = row.GetField(infoColumns[i]).Format();
    m_taxCodes = taxCodes;
    if (!IsNull())
        m_rated = !row.GetField(u"TaskRateId").IsNull();
}

void VBLExpenseType::WriteRow(Row& row) {
    PutText(row, u"Name", m_name);
    PutText(row, u"Description", m_description);
    PutText(row, u"Code", m_code);
    row.GetField(u"Disabled").SetBit(m_disabled ? 1 : 0);
    PutText(row, u"ExpenseUnitLabel", m_unitLabel);
    for (unsigned int i = 0; i < infoCount; ++i)
        PutText(row, infoColumns[i], m_info[i]);
    for (unsigned int n = 0; n < maxTaxCodes; ++n) {
        VSQLDatum& taxCodeId = row.GetField(taxCodeColumns[n]);
        if (n < m_taxCodes.GetCount()) {
            const VBLExpenseTypeTaxCode entry = m_taxCodes.GetObjectAt(n);
            AssignConverted(taxCodeId, entry.GetId());
            PutText(row, formulaColumns[n], entry.GetFormula().GetText());
        } else {
            taxCodeId.Null();
            PutText(row, formulaColumns[n], String());
        }
    }
    PutText(row, u"NetFormula", m_netFormula.GetText());
}

void VBLExpenseType::RefuseSharedName(const Row& row) {
    // A name names one type, whatever its case: an expense sheet offers types by name.
    VSQLQuery same = WhereEqual(u"Name", row.GetField(u"Name"));
    if (!IsNull())
        same = WhereAnd(same, WhereNotEqual(u"Id", GetId()));
    VSQLRowSet found(GetDatabase(), u"ExpenseType");
    found.Select(same, nullptr, 0, 1);
    if (found.GetRowCount() > 0)
        ThrowBLSoft(VBLErrorCode::ALREADY_EXISTS, u"VBLExpenseType", u"SaveExpenseType",
                    u"Record already exists.");
}

void VBLExpenseType::PrepareInsert(Row& row) {
    RefuseSharedName(row);
    VSQLDatum& taskRateId = row.GetField(u"TaskRateId");
    if (!m_rated) {
        taskRateId.Null();
        return;
    }
    VBLTaskRate rate(GetDatabase());
    rate.SetHistoricalRateSet(m_rates);
    rate.Save();
    AssignConverted(taskRateId, rate.GetId());
}

void VBLExpenseType::DoUpdate() {
    RefuseSharedName(GetRow());
    VBLObject::DoUpdate();
    if (!m_rated)
        return;
    VBLTaskRate rate(GetDatabase(), Field(u"TaskRateId"));
    rate.SetHistoricalRateSet(m_rates);
    rate.Save();
}

String VBLExpenseType::GetName() {
    Load();
    return m_name;
}

String VBLExpenseType::GetDescription() {
    Load();
    return m_description;
}

String VBLExpenseType::GetCode() {
    Load();
    return m_code;
}

bool VBLExpenseType::IsDisabled() {
    Load();
    return m_disabled;
}

void VBLExpenseType::SetName(const String& name) {
    Load();
    // Blanks around a name only make two names look alike.
    m_name = name.Trim();
    MarkDirty();
}

void VBLExpenseType::SetDescription(const String& description) {
    Load();
    m_description = description;
    MarkDirty();
}

void VBLExpenseType::SetCode(const String& code) {
    Load();
    m_code = code;
    MarkDirty();
}

void VBLExpenseType::SetDisabled(bool disabled) {
    Load();
    m_disabled = disabled;
    MarkDirty();
}

VBLExpenseFormula VBLExpenseType::GetNetFormula() {
    Load();
    return m_netFormula;
}

void VBLExpenseType::SetNetFormula(const VBLExpenseFormula& formula) {
    Load();
    m_netFormula.SetText(formula.GetText());
    MarkDirty();
}

void VBLExpenseType::SetInfoField(unsigned int index, const String& text) {
    if (index >= infoCount)
        Fail(VBLErrorCode::OUT_OF_RANGE, u"SetInfoField", u"Invalid index.");
    Load();
    m_info[index] = text;
    MarkDirty();
}

String VBLExpenseType::GetExpenseUnitLabel() {
    Load();
    return m_unitLabel;
}

void VBLExpenseType::SetExpenseUnitLabel(const String& label) {
    Load();
    m_unitLabel = label;
    // A new label alone is worth a save.
    MarkDirty();
}

VBLRateHistory VBLExpenseType::GetExpenseHistoricalRateSet() {
    LoadRates();
    return m_rates;
}

void VBLExpenseType::SetExpenseHistoricalRateSet(const VBLRateHistory& history) {
    LoadRates();
    if (history.GetCount() == 0)
        Fail(VBLErrorCode::EMPTY_SET, u"SetExpenseHistoricalRateSet", u"Set is empty.");
    m_rates = history;
    // New rates alone are worth a save.
    MarkDirty();
}

bool VBLExpenseType::HasTaskRate() {
    Load();
    return m_rated;
}

VBLExpenseTypeTaxCodeSet VBLExpenseType::GetTaxCodeSet() {
    Load();
    return m_taxCodes;
}

void VBLExpenseType::SetTaxCodeSet(const VBLExpenseTypeTaxCodeSet& taxCodes) {
    Load();
    VBLExpenseTypeTaxCodeSet copy(taxCodes);
    if (copy.GetCount() > maxTaxCodes)
        Fail(VBLErrorCode::OUT_OF_RANGE, u"SetTaxCodeSet", u"Too many tax codes.");
    m_taxCodes = copy;
    MarkDirty();
}

void VBLExpenseType::LoadRates() {
    if (m_ratesLoaded)
        return;
    Load();
    VBLRateHistory rates(GetDatabase());
    if (IsNull()) {
        rates.AddHistoricalObject(VBLRateEntry(VBLMoney(GetDatabase()), VSQLDatum::MinDate()));
    } else {
        const VSQLDatum& taskRateId = Field(u"TaskRateId");
        if (!taskRateId.IsNull())
            rates = VBLTaskRate(GetDatabase(), taskRateId).GetHistoricalRateSet();
    }
    m_rates = rates;
    m_ratesLoaded = true;
}

void VBLExpenseType::Save() {
    SaveExpenseType();
}

void VBLExpenseType::SaveExpenseType() {
    LoadRates();
    VBLObject::Save();
}
