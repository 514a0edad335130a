// Saving the entries of an expense sheet.
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "business/expensesheet/VBLExpenseSheet.h"
#include "business/money/VBLMoney.h"
#include "business/projects/VBLProject.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLTransaction.h"
#include "data/sources/VDSException.h"

#include <utility>
#include <vector>

using Vantrel::String;

namespace {

const char16_t* const kClass = u"VBLExpenseSheet";
const char16_t* const kMethod = u"SaveExpenseRowSet";

// Money columns hold amounts rounded to the currency's places.
VSQLDatum StoredMoney(const VSQLDatum& amount) {
    if (amount.IsNull())
        return amount;
    return VSQLMoney::VSQLMoneyFromValue(RoundMoney(amount.ValueNumeric().Value()));
}

// Client billing allocation method 2 bills each expense to a client the entry names; every
// other method (and an entry without project) names none.
void CheckClient(ISQLDatabase* database, VBLExpenseRow& entry) {
    const VSQLDatum projectId = entry.GetProjectId();
    int method = 0;
    if (!projectId.IsNull()) {
        VBLProject project(database, projectId);
        method = project.GetClientBillingAllocationMethod();
    }
    const bool hasClient = !entry.GetClient().GetId().IsNull();
    if (method == 2 && !hasClient)
        ThrowBLSoft(VBLErrorCode::CLIENT_REQUIRED, kClass, kMethod, u"Client must be specified.");
    if (method != 2 && hasClient)
        ThrowBLSoft(VBLErrorCode::CLIENT_NOT_ALLOWED, kClass, kMethod,
                    u"Client must not be specified.");
}

} // namespace

void VBLExpenseSheet::WriteEntry(Row& row, VBLExpenseRow& entry) {
    ISQLDatabase* database = GetDatabase();
    row.GetField(u"ExpenseId").Assign(m_id);
    row.GetField(u"ProjectId").Assign(entry.GetProjectId());
    row.GetField(u"ClientId").Assign(entry.GetClient().GetId());
    VBLExpenseType type = entry.GetExpenseType();
    row.GetField(u"ExpenseTypeId").Assign(type.GetId());
    row.GetField(u"Description").SetValue(entry.GetDescription());
    row.GetField(u"EntryDate").Assign(entry.GetEntryDate());
    row.GetField(u"PaidOn").Assign(entry.GetPaidOn());
    row.GetField(u"InvoicedOn").Assign(entry.GetInvoicedOn());
    VBLMoney amount = entry.GetAmount();
    // A rated amount is the rate times the units, stored to the cent.
    row.GetField(u"Amount").Assign(amount.GetStoredAmount());
    row.GetField(u"CurrencyId").Assign(amount.GetCurrency().GetId());
    if (type.HasTaskRate()) {
        row.GetField(u"ExpenseRate").SetValue(entry.GetExpenseRate().GetAmount().ValueNumeric());
        row.GetField(u"NumberOfUnits").Assign(entry.GetNumberOfUnits());
    } else {
        // On a plain type units and a price are what the person noted beside the amount: none
        // is stored as none.
        const VSQLDatum units = entry.GetNumberOfUnits();
        const bool noted = !units.IsNull() && units.ValueNumeric().Value() != 0;
        const double price = entry.GetExpenseRate().GetAmount().ValueNumeric().Value();
        if (noted)
            row.GetField(u"NumberOfUnits").Assign(units);
        else
            row.GetField(u"NumberOfUnits")
                .Assign(VSQLDatum::VSQLDatumOfType(TYPE_NUMERIC | SQL_NULLABLE));
        if (noted || price != 0)
            row.GetField(u"ExpenseRate")
                .SetValue(entry.GetExpenseRate().GetAmount().ValueNumeric());
        else
            row.GetField(u"ExpenseRate")
                .Assign(VSQLDatum::VSQLDatumOfType(TYPE_MONEY | SQL_NULLABLE));
    }
    row.GetField(u"RequestReimbursement")
        .Assign(VSQLBit::VSQLBitFromValue(entry.GetRequestReimbursement()));
    row.GetField(u"BillToClient").Assign(VSQLBit::VSQLBitFromValue(entry.GetBillToClient()));
    row.GetField(u"ExchangeValue").Assign(entry.GetExchangeValue());
    row.GetField(u"PaymentMethodId").Assign(entry.GetPaymentMethodId());
    row.GetField(u"NetAmount").Assign(StoredMoney(entry.GetNetAmount()));
    for (unsigned int i = 0; i < VBLExpenseRow::userDefinedCount; ++i) {
        const auto field =
            VBLUserDefinedField::GetNewUserDefinedField(database, UDF_EXPENSE_ENTRY, i);
        row.GetField(String(u"Info") + String(i + 1, 10))
            .SetValue(field->FormatValue(entry.GetUserDefinedFieldValue(i)));
    }
    for (unsigned int i = 0; i < VBLExpenseRow::taxSlotCount; ++i) {
        const String number(i + 1, 10);
        row.GetField(String(u"TaxCodeId") + number).Assign(entry.GetTaxCodeId(i));
        row.GetField(String(u"TaxAmount") + number).Assign(StoredMoney(entry.GetTaxAmount(i)));
    }
}

void VBLExpenseSheet::SaveExpenseRowSet(const VSQLDatum& effectiveDate) {
    if (!m_loaded)
        return;
    ISQLDatabase* database = GetDatabase();
    VSQLTransaction transaction(database);
    VBLApprovableLineSet removed;
    VBLApprovableLineSet added;
    VBLApprovableLineSet changed;

    // Entries taken out since the last save. One never stored has nothing to delete and
    // nothing the approval workflow knows of.
    std::vector<int> dropped;
    for (unsigned int i = 0; i < m_saved->GetCount(); ++i) {
        VBLExpenseRow& entry = m_saved->GetObjectAt(i);
        if (m_current->FindByKey(entry.GetUniqueKey()))
            continue;
        dropped.push_back(entry.GetUniqueKey());
        if (!entry.GetId().IsNull())
            removed.Add(&entry);
    }
    // The workflow hears of them while they are still stored.
    LinesRemoved(removed, m_modifyingUser, effectiveDate);
    for (int key : dropped) {
        VBLExpenseRow& entry = *m_saved->FindByKey(key);
        const VSQLDatum id = entry.GetId();
        if (!id.IsNull()) {
            database->DeleteWhere(u"ExpenseEntry", WhereEqual(u"Id", id));
            m_keys.erase(id.Value());
        }
        m_saved->RemoveObject(entry);
    }

    // The entries to write, new ones and stored ones, go in together once every entry has been
    // through: a statement for the new ones, another for the stored ones.
    VSQLRowSet inserts(database, u"ExpenseEntry");
    VSQLRowSet updates(database, u"ExpenseEntry");
    // Per new entry, the entry and its stored copy; every entry written, with its copy.
    std::vector<std::pair<VBLExpenseRow*, VBLExpenseRow*>> inserted;
    std::vector<std::pair<VBLExpenseRow*, VBLExpenseRow*>> written;
    for (unsigned int i = 0; i < m_current->GetCount(); ++i) {
        VBLExpenseRow& entry = m_current->GetObjectAt(i);
        const bool isNew = entry.GetId().IsNull();
        VBLExpenseRow* target =
            isNew ? &m_saved->AddObject(entry) : &m_saved->GetObject(entry.GetId());
        if (!entry.IsChanged())
            continue;
        CheckClient(database, entry);
        // The stored copy takes the values to be written: a new entry saved before without
        // changes has an older copy there already.
        *target = entry;
        Row& row = isNew ? *inserts.AddRow() : *updates.AddRow();
        if (isNew) {
            added.Add(target);
            inserted.emplace_back(&entry, target);
        } else {
            changed.Add(target);
            row.GetField(u"Id").Assign(entry.GetId());
        }
        WriteEntry(row, *target);
        written.emplace_back(&entry, target);
    }
    try {
        if (inserts.GetRowCount() > 0)
            inserts.Insert(1);
        if (updates.GetRowCount() > 0)
            database->UpdateEach(updates);
    } catch (const Vantrel::Database::VDSSoftException& e) {
        if (e.GetCode() != Vantrel::Database::DS_INTEGRITY)
            throw;
        ThrowBLSoft(VBLErrorCode::ALREADY_EXISTS, kClass, kMethod, u"Record already exists.");
    }
    for (size_t i = 0; i < inserted.size(); ++i) {
        const VSQLDatum id = VSQLReference::VSQLReferenceFromValue(
            inserts.GetRow(static_cast<int>(i)).GetField(u"Id").Value());
        inserted[i].second->SetId(id);
        inserted[i].first->SetId(id);
        // A second save finds the entry by its Id.
        m_keys[id.Value()] = inserted[i].first->GetUniqueKey();
    }
    for (const auto& [entry, target] : written) {
        entry->ClearChanged();
        target->ClearChanged();
    }

    LinesAdded(added, m_modifyingUser, effectiveDate);
    LinesModified(changed, m_modifyingUser, effectiveDate);
    transaction.Commit();
}
