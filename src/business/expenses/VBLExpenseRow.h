// The lines of an expense sheet. A VBLExpenseRow holds one expense: its date, project (by Id),
// client, expense type, description, gross amount in its currency, net amount, rate and
// number of units (rated types only), reimbursement and billing flags, payment method, five
// tax slots (a tax code and a tax amount each) and five user-defined values of the entity
// ExpenseEntry. The row never reads or writes the database itself: the sheet maps its fields
// to ExpenseEntry and uses the row's changed flag to decide what to write, and clears it.
//
// Setters store a value and set the changed flag only when it differs from the held one
// (datums by datum equality, which refuses datums of different types with 270; money by
// amount and currency; the description letter for letter, case included); the paid-on and
// invoiced-on dates always count as changed. For a rated type the gross amount is the rate
// times the number of units, recomputed whenever either is set (so a hand-entered amount gives
// way); the net and tax amounts are kept as the writer gives them. Tax slots and user-defined
// indexes run from 0 to 4; others are refused with 616.
//
// Each row carries a key unique within its sheet, taken from the sheet when the row is made
// and kept by copies; assignment copies the values and the changed flag but neither the Id
// nor the key. VBLExpenseRowSet keeps a sheet's rows by that key, in ascending key order.
#pragma once

#include "business/approval/VBLApproverPermissions.h"
#include "business/base/VBLObjectSet.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/expenses/VBLExpenseType.h"
#include "business/money/VBLMoney.h"
#include "business/organisation/VBLClient.h"

#include <memory>
#include <vector>

class VBLApprovableSheet;
class VBLExpenseRow;

// What an expense row needs of the sheet that owns it; the expense sheet provides it.
class VBLExpenseRowOwner {
public:
    virtual ~VBLExpenseRowOwner();

    // The sheet as an approvable sheet, which its lines report to.
    virtual VBLApprovableSheet* GetApprovableSheet() = 0;
    // The database of the sheet and its rows.
    virtual ISQLDatabase* GetRowDatabase() = 0;
    // The key of the next row the sheet makes (a counter, one step per row).
    virtual int NextExpenseRowKey() = 0;
    // The key of the sheet's row with the Id; 600 "VBLExpenseSheet::GetExpenseRowUniqueKey -
    // Invalid Id." when the sheet holds none.
    virtual int GetExpenseRowUniqueKey(const VSQLDatum& id) = 0;
    // Loads the sheet, makes a new row of the type with the next key, adds it to the rows as
    // edited and returns the stored row.
    virtual VBLExpenseRow& AddExpenseRow(const VBLExpenseType& type) = 0;
};

class VBLExpenseRow : public VBLApprovableLine {
public:
    static constexpr unsigned int taxSlotCount = 5;
    static constexpr unsigned int userDefinedCount = 5;

    // A new line of the type: no Id, gross amount and rate 0 in the base currency, no units.
    VBLExpenseRow(VBLExpenseRowOwner& owner, const VBLExpenseType& type);
    // A stored line to be filled by the sheet's load; its type starts empty.
    VBLExpenseRow(VBLExpenseRowOwner& owner, const VSQLDatum& id);
    // Same sheet, Id and key.
    VBLExpenseRow(const VBLExpenseRow& other);
    // The other's Id, key and values in another sheet (a sheet that adopts another's rows).
    VBLExpenseRow(VBLExpenseRowOwner& owner, const VBLExpenseRow& other);
    // Copies the values and the changed flag, not the Id or the key.
    VBLExpenseRow& operator=(const VBLExpenseRow& other);
    ~VBLExpenseRow() override;

    int GetUniqueKey() const override { return m_key; }
    VBLExpenseRowOwner& GetOwner() const { return *m_owner; }
    ISQLDatabase* GetRowDatabase() const { return m_database; }

    bool IsChanged() const { return m_changed; }
    // For the sheet, after it has filled or written the row.
    void ClearChanged() { m_changed = false; }

    // The project, by Id (null for none).
    VSQLDatum GetProjectId() const { return m_projectId; }
    void SetProjectId(const VSQLDatum& projectId);
    VBLClient GetClient() const { return m_client; }
    // Compared by the clients' Ids.
    void SetClient(const VBLClient& client);
    VBLExpenseType GetExpenseType() const { return m_expenseType; }
    // A type with the same Id (null counting equal only to null) changes nothing. Otherwise
    // the row takes a copy; for a rated type the amount is computed from the rate and units
    // the row has, for a flat one rate and units become 0 and the amount stays.
    void SetExpenseType(const VBLExpenseType& type);

    Vantrel::String GetDescription() const { return m_description; }
    void SetDescription(const Vantrel::String& description);
    VSQLDatum GetEntryDate() const { return m_entryDate; }
    void SetEntryDate(const VSQLDatum& date);
    VSQLDatum GetPaidOn() const { return m_paidOn; }
    void SetPaidOn(const VSQLDatum& paidOn);
    VSQLDatum GetInvoicedOn() const { return m_invoicedOn; }
    void SetInvoicedOn(const VSQLDatum& invoicedOn);

    VSQLDatum GetNetAmount() const { return m_netAmount; }
    void SetNetAmount(const VSQLDatum& amount);
    VBLMoney GetAmount() const { return m_amount; }
    void SetAmount(const VBLMoney& amount);
    VBLMoney GetExpenseRate() const { return m_expenseRate; }
    // Stores the rate when it differs, then recomputes the amount in any case.
    void SetExpenseRate(const VBLMoney& rate);
    // Stores the rate when it differs, without recomputing (the sheet's load).
    void InitExpenseRate(const VBLMoney& rate);
    VSQLDatum GetNumberOfUnits() const { return m_numberOfUnits; }
    // Stores the units when they differ, then recomputes the amount in any case.
    void SetNumberOfUnits(const VSQLDatum& units);
    void InitNumberOfUnits(const VSQLDatum& units);
    // The amount := rate × units, in the rate's currency, unrounded; the datum's 269
    // "VSQLDatum::Value: is null" when either is null.
    void ComputeAmount();

    bool GetRequestReimbursement() const { return m_requestReimbursement; }
    void SetRequestReimbursement(bool request);
    bool GetBillToClient() const { return m_billToClient; }
    void SetBillToClient(bool bill);
    VSQLDatum GetExchangeValue() const { return m_exchangeValue; }
    void SetExchangeValue(const VSQLDatum& value);
    VSQLDatum GetPaymentMethodId() const { return m_paymentMethodId; }
    void SetPaymentMethodId(const VSQLDatum& id);

    // Slot 0 to 4; 616 "VBLExpenseRow::<method> - Invalid index." otherwise.
    VSQLDatum GetTaxCodeId(unsigned int slot) const;
    void SetTaxCodeId(unsigned int slot, const VSQLDatum& id);
    VSQLDatum GetTaxAmount(unsigned int slot) const;
    void SetTaxAmount(unsigned int slot, const VSQLDatum& amount);

    // The held value of field 0 to 4 (616 "VBLExpenseRow::GetUserDefinedFieldValue - Invalid
    // index." otherwise).
    VBLUserDefinedFieldValue& GetUserDefinedFieldValue(unsigned int index);
    // Validates the value against the field's definition (unless told not to: the sheet's
    // load stores what it read) and assigns it to the held value; an equal value changes
    // nothing, a refusal leaves the row as it was.
    void SetUserDefinedFieldValue(unsigned int index, const VBLUserDefinedFieldValue& value,
                                  bool validate = true);

private:
    VBLExpenseRow(VBLExpenseRowOwner& owner, int key, const VSQLDatum& id,
                  const VBLExpenseType& type, const VBLExpenseRow* source);
    void CheckSlot(unsigned int slot, const char16_t* method) const;
    // Stores the datum and sets the changed flag when it differs.
    void Change(VSQLDatum& field, const VSQLDatum& value);

    int m_key;
    VBLExpenseRowOwner* m_owner;
    ISQLDatabase* m_database;
    VBLExpenseType m_expenseType;
    VSQLDatum m_projectId;
    VBLClient m_client;
    Vantrel::String m_description;
    VSQLDatum m_entryDate;
    VSQLDatum m_paidOn;
    VSQLDatum m_invoicedOn;
    VSQLDatum m_netAmount;
    VBLMoney m_amount;
    VBLMoney m_expenseRate;
    bool m_requestReimbursement = false;
    bool m_billToClient = false;
    VSQLDatum m_numberOfUnits;
    VSQLDatum m_exchangeValue;
    std::vector<std::unique_ptr<VBLUserDefinedFieldValue>> m_userDefined;
    VSQLDatum m_paymentMethodId;
    VSQLDatum m_taxCodeIds[taxSlotCount];
    VSQLDatum m_taxAmounts[taxSlotCount];
    bool m_changed = false;
};

struct VBLExpenseRowKey {
    int operator()(const VBLExpenseRow& row) const { return row.GetUniqueKey(); }
};

// The rows of one sheet by unique key; the set owns its copies.
class VBLExpenseRowSet {
public:
    explicit VBLExpenseRowSet(VBLExpenseRowOwner& owner) : m_owner(&owner) {}

    // Stores a copy under the row's key and returns the stored row; a key already held keeps
    // its row, which is returned.
    VBLExpenseRow& AddObject(const VBLExpenseRow& row);
    // The stored row with the ExpenseEntry Id: the sheet's 600 for an Id it does not hold,
    // 616 "VBLObjectSet::GetObject - Out of range." when the key holds no row here.
    VBLExpenseRow& GetObject(const VSQLDatum& id);
    // The held row with the key, or null.
    VBLExpenseRow* FindByKey(int key) { return m_rows.Find(key); }
    void RemoveObject(const VBLExpenseRow& row) { m_rows.Remove(row); }
    // A new row of the type made by the sheet (which stores it here).
    VBLExpenseRow& AddNewRow(const VBLExpenseType& type);
    // The held row at the position in ascending key order (616 past the end).
    VBLExpenseRow& GetObjectAt(unsigned int position) { return m_rows.GetObjectAt(position); }
    unsigned int GetCount() { return m_rows.GetCount(); }
    void RemoveAll() { m_rows.RemoveAll(); }

private:
    VBLExpenseRowOwner* m_owner;
    VBLObjectSet<VBLExpenseRow, VBLExpenseRowKey> m_rows;
};
