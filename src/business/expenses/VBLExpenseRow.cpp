#include "business/expenses/VBLExpenseRow.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLUserDefinedField.h"

using Vantrel::String;

namespace {

VSQLDatum NullOf(int type) {
    return VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE);
}

VSQLDatum Zero(int type) {
    VSQLDatum zero = VSQLDatum::VSQLDatumOfType(type);
    zero.SetValue(sql_numeric(0.0));
    return zero;
}

} // namespace

VBLExpenseRowOwner::~VBLExpenseRowOwner() = default;

VBLExpenseRow::VBLExpenseRow(VBLExpenseRowOwner& owner, const VBLExpenseType& type)
    : VBLExpenseRow(owner, owner.NextExpenseRowKey(), NullOf(TYPE_REFERENCE), type, nullptr) {}

VBLExpenseRow::VBLExpenseRow(VBLExpenseRowOwner& owner, const VSQLDatum& id)
    : VBLExpenseRow(owner, owner.NextExpenseRowKey(), id, VBLExpenseType(owner.GetRowDatabase()),
                    nullptr) {}

VBLExpenseRow::VBLExpenseRow(VBLExpenseRowOwner& owner, int key, const VSQLDatum& id,
                             const VBLExpenseType& type, const VBLExpenseRow* source)
    : VBLApprovableLine(owner.GetApprovableSheet(), g_expenseLineType, id), m_key(key),
      m_owner(&owner), m_database(owner.GetRowDatabase()), m_expenseType(type),
      m_projectId(NullOf(TYPE_REFERENCE)), m_client(m_database), m_entryDate(NullOf(TYPE_DATE)),
      m_paidOn(NullOf(TYPE_DATETIME)), m_invoicedOn(NullOf(TYPE_DATETIME)),
      m_netAmount(Zero(TYPE_MONEY)), m_amount(m_database), m_expenseRate(m_database),
      m_numberOfUnits(Zero(TYPE_NUMERIC)), m_exchangeValue(Zero(TYPE_NUMERIC)),
      m_paymentMethodId(NullOf(TYPE_REFERENCE)) {
    for (unsigned int slot = 0; slot < taxSlotCount; ++slot) {
        m_taxCodeIds[slot] = NullOf(TYPE_REFERENCE);
        m_taxAmounts[slot] = NullOf(TYPE_MONEY);
    }
    if (source) {
        // A copy's values have the kinds of the source's.
        for (const auto& value : source->m_userDefined)
            m_userDefined.push_back(value->Clone());
        return;
    }
    // The kinds of the values are those the field definitions have now.
    for (unsigned int i = 0; i < userDefinedCount; ++i) {
        const auto field =
            VBLUserDefinedField::GetNewUserDefinedField(m_database, UDF_EXPENSE_ENTRY, i);
        m_userDefined.push_back(field->CreateValue(String()));
    }
}

VBLExpenseRow::VBLExpenseRow(const VBLExpenseRow& other)
    : VBLExpenseRow(*other.m_owner, other.m_key, other.GetId(), other.m_expenseType, &other) {
    *this = other;
}

VBLExpenseRow::VBLExpenseRow(VBLExpenseRowOwner& owner, const VBLExpenseRow& other)
    : VBLExpenseRow(owner, other.m_key, other.GetId(), other.m_expenseType, &other) {
    *this = other;
}

VBLExpenseRow::~VBLExpenseRow() = default;

VBLExpenseRow& VBLExpenseRow::operator=(const VBLExpenseRow& other) {
    if (this == &other)
        return *this;
    if (m_userDefined.size() < userDefinedCount || other.m_userDefined.size() < userDefinedCount)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    // The values first: a value of another kind is refused before anything changed.
    std::vector<std::unique_ptr<VBLUserDefinedFieldValue>> values;
    for (unsigned int i = 0; i < userDefinedCount; ++i) {
        values.push_back(m_userDefined[i]->Clone());
        *values.back() = *other.m_userDefined[i];
    }
    m_userDefined.swap(values);
    m_changed = other.m_changed;
    m_projectId = other.m_projectId;
    m_client = other.m_client;
    m_expenseType = other.m_expenseType;
    m_description = other.m_description;
    m_entryDate = other.m_entryDate;
    m_paidOn = other.m_paidOn;
    m_invoicedOn = other.m_invoicedOn;
    m_netAmount = other.m_netAmount;
    m_amount = other.m_amount;
    m_expenseRate = other.m_expenseRate;
    m_requestReimbursement = other.m_requestReimbursement;
    m_billToClient = other.m_billToClient;
    m_numberOfUnits = other.m_numberOfUnits;
    m_exchangeValue = other.m_exchangeValue;
    m_paymentMethodId = other.m_paymentMethodId;
    for (unsigned int slot = 0; slot < taxSlotCount; ++slot) {
        m_taxCodeIds[slot] = other.m_taxCodeIds[slot];
        m_taxAmounts[slot] = other.m_taxAmounts[slot];
    }
    return *this;
}

void VBLExpenseRow::Change(VSQLDatum& field, const VSQLDatum& value) {
    if (field == value)
        return;
    field = value;
    m_changed = true;
}

void VBLExpenseRow::SetProjectId(const VSQLDatum& projectId) {
    Change(m_projectId, projectId);
}

void VBLExpenseRow::SetClient(const VBLClient& client) {
    if (m_client.GetId() == client.GetId())
        return;
    m_client = client;
    m_changed = true;
}

void VBLExpenseRow::SetExpenseType(const VBLExpenseType& type) {
    if (m_expenseType.GetId() == type.GetId())
        return;
    m_expenseType = type;
    if (m_expenseType.HasTaskRate()) {
        ComputeAmount();
    } else {
        InitExpenseRate(VBLMoney(m_database));
        InitNumberOfUnits(Zero(TYPE_NUMERIC));
    }
    m_changed = true;
}

void VBLExpenseRow::SetDescription(const String& description) {
    // A text that differs only in letter case is a correction the user means to keep.
    if (m_description.GetView() == description.GetView())
        return;
    m_description = description;
    m_changed = true;
}

void VBLExpenseRow::SetEntryDate(const VSQLDatum& date) {
    Change(m_entryDate, date);
}

void VBLExpenseRow::SetPaidOn(const VSQLDatum& paidOn) {
    m_paidOn = paidOn;
    m_changed = true;
}

void VBLExpenseRow::SetInvoicedOn(const VSQLDatum& invoicedOn) {
    m_invoicedOn = invoicedOn;
    m_changed = true;
}

void VBLExpenseRow::SetNetAmount(const VSQLDatum& amount) {
    Change(m_netAmount, amount);
}

void VBLExpenseRow::SetAmount(const VBLMoney& amount) {
    if (m_amount == amount)
        return;
    m_amount = amount;
    m_changed = true;
}

void VBLExpenseRow::SetExpenseRate(const VBLMoney& rate) {
    InitExpenseRate(rate);
    ComputeAmount();
}

void VBLExpenseRow::InitExpenseRate(const VBLMoney& rate) {
    if (m_expenseRate == rate)
        return;
    m_expenseRate = rate;
    m_changed = true;
}

void VBLExpenseRow::SetNumberOfUnits(const VSQLDatum& units) {
    InitNumberOfUnits(units);
    ComputeAmount();
}

void VBLExpenseRow::InitNumberOfUnits(const VSQLDatum& units) {
    Change(m_numberOfUnits, units);
}

void VBLExpenseRow::ComputeAmount() {
    VBLMoney amount(m_expenseRate);
    const double product =
        amount.GetAmount().ValueNumeric().Value() * m_numberOfUnits.ValueNumeric().Value();
    amount.SetAmount(VSQLMoney::VSQLMoneyFromValue(product));
    SetAmount(amount);
}

void VBLExpenseRow::SetRequestReimbursement(bool request) {
    if (m_requestReimbursement == request)
        return;
    m_requestReimbursement = request;
    m_changed = true;
}

void VBLExpenseRow::SetBillToClient(bool bill) {
    if (m_billToClient == bill)
        return;
    m_billToClient = bill;
    m_changed = true;
}

void VBLExpenseRow::SetExchangeValue(const VSQLDatum& value) {
    Change(m_exchangeValue, value);
}

void VBLExpenseRow::SetPaymentMethodId(const VSQLDatum& id) {
    Change(m_paymentMethodId, id);
}

void VBLExpenseRow::CheckSlot(unsigned int slot, const char16_t* method) const {
    if (slot >= taxSlotCount)
        ThrowBLSoft(VBLErrorCode::OUT_OF_RANGE, u"VBLExpenseRow", method, u"Invalid index.");
}

VSQLDatum VBLExpenseRow::GetTaxCodeId(unsigned int slot) const {
    CheckSlot(slot, u"GetTaxCodeId");
    return m_taxCodeIds[slot];
}

void VBLExpenseRow::SetTaxCodeId(unsigned int slot, const VSQLDatum& id) {
    CheckSlot(slot, u"SetTaxCodeId");
    Change(m_taxCodeIds[slot], id);
}

VSQLDatum VBLExpenseRow::GetTaxAmount(unsigned int slot) const {
    CheckSlot(slot, u"GetTaxAmount");
    return m_taxAmounts[slot];
}

void VBLExpenseRow::SetTaxAmount(unsigned int slot, const VSQLDatum& amount) {
    CheckSlot(slot, u"SetTaxAmount");
    Change(m_taxAmounts[slot], amount);
}

VBLUserDefinedFieldValue& VBLExpenseRow::GetUserDefinedFieldValue(unsigned int index) {
    if (index >= userDefinedCount)
        ThrowBLSoft(VBLErrorCode::OUT_OF_RANGE, u"VBLExpenseRow", u"GetUserDefinedFieldValue",
                    u"Invalid index.");
    if (index >= m_userDefined.size())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return *m_userDefined[index];
}

void VBLExpenseRow::SetUserDefinedFieldValue(unsigned int index,
                                             const VBLUserDefinedFieldValue& value, bool validate) {
    if (index >= userDefinedCount)
        ThrowBLSoft(VBLErrorCode::OUT_OF_RANGE, u"VBLExpenseRow", u"SetUserDefinedFieldValue",
                    u"Invalid index.");
    if (index >= m_userDefined.size())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    VBLUserDefinedFieldValue& held = *m_userDefined[index];
    if (held == value)
        return;
    const auto field =
        VBLUserDefinedField::GetNewUserDefinedField(m_database, UDF_EXPENSE_ENTRY, index);
    if (validate)
        field->Validate(value);
    held = value;
    m_changed = true;
}

VBLExpenseRow& VBLExpenseRowSet::AddObject(const VBLExpenseRow& row) {
    m_rows.Add(row);
    return *m_rows.Find(row.GetUniqueKey());
}

VBLExpenseRow& VBLExpenseRowSet::GetObject(const VSQLDatum& id) {
    VBLExpenseRow* row = m_rows.Find(m_owner->GetExpenseRowUniqueKey(id));
    if (!row)
        ThrowObjectSetOutOfRange(true);
    return *row;
}

VBLExpenseRow& VBLExpenseRowSet::AddNewRow(const VBLExpenseType& type) {
    return m_owner->AddExpenseRow(type);
}
