// One user's expense sheet: a header (owner, date, description, reimbursement currency, paid
// mark; table Expense) and its entries (VBLExpenseRow, table ExpenseEntry). It is the expense
// kind of the approvable sheet: submitted, routed along an expense approval path, approved or
// rejected per sheet and per entry, reopened, cancelled and administered like the other sheets.
//
// The sheet is built for one request in an access mode (0 owner, 1 approver, anything else
// administrator) and loads on first use: the header row (a fresh one for a new sheet) and the
// entries, each kept twice, as stored (saved entries) and as edited (current entries), under
// one key per entry. Header setters only mark the sheet; Save writes the header and the changed
// entries, tells the approval workflow which entries were removed, added and changed, and
// routes, as one action. A failed save leaves the sheet as it was before it.
//
// The operations live in VBLExpenseSheet.cpp (loading, header, actions, what the sheet gives
// the approval workflow) and VBLExpenseSheetSave.cpp (the entries' save).
#pragma once

#include "business/approval/VBLApprovableSheet.h"
#include "business/expenses/VBLExpenseRow.h"
#include "business/people/VBLUser.h"
#include "data/VSQLRowSet.h"

#include <map>
#include <memory>

class VBLExpenseSheet : public VBLApprovableSheet, public VBLExpenseRowOwner {
public:
    enum AccessMode : int { OWNER = 0, APPROVER = 1, ADMINISTRATOR = 2 };

    // A stored sheet, or a new one when the Id is null; nothing is read until first use.
    VBLExpenseSheet(ISQLDatabase* database, const VSQLDatum& id,
                    const VBLModifyingUser& modifyingUser, int accessMode);
    // A sheet not stored yet that the expense form names by a generated key: when a stored
    // sheet of the user carries the key, that sheet.
    VBLExpenseSheet(ISQLDatabase* database, const VBLUser& user, const VSQLDatum& generatedKey,
                    const VBLModifyingUser& modifyingUser, int accessMode);
    ~VBLExpenseSheet() override;
    // Adopts the other sheet: its header row, mode, acting user, flags and, when it is loaded,
    // copies of its entries (which then belong to this sheet).
    VBLExpenseSheet& operator=(const VBLExpenseSheet& other);

    // Reads the header and the entries once (600 "VBLExpenseSheet::Load - Record does not
    // exist." for a stored Id without row).
    void Load();

    // --- Header ---
    VSQLDatum GetId() const { return m_id; }
    int GetAccessMode() const { return m_accessMode; }
    const VBLModifyingUser& GetModifyingUser() const { return m_modifyingUser; }
    bool IsEditable();
    Vantrel::String GetDescription();
    VSQLDatum GetSubmittedOn();
    VSQLDatum GetSavedOn();
    VSQLDatum GetExpenseDate();
    VSQLDatum GetReimbursementCurrencyId();
    VSQLDatum GetUsersUnitId();
    bool GetPaid();
    // The owner, with the department the owner is in today.
    void SetUser(const VBLUser& user);
    // Each marks the header and the sheet modified when the value changes; a description
    // that differs only in letter case is a change.
    void SetDescription(const Vantrel::String& description);
    void SetReimbursementCurrencyId(const VSQLDatum& id);
    void SetExpenseDate(const VSQLDatum& date);
    // Written at once (with SavedOn unchanged).
    void SetPaid(bool paid);

    // --- Entries ---
    // The entries as edited.
    VBLExpenseRowSet& GetEntries();
    // The edited entry with the Id.
    VBLExpenseRow& GetEntry(const VSQLDatum& id);
    // A new entry of the type, stored among the edited entries.
    VBLExpenseRow& AddEntry(const VBLExpenseType& type);

    // --- Writing ---
    // Writes the header (when marked) with the SavedOn given, and records a Modify for a
    // modifying change.
    void SaveExpense(const VSQLDatum& savedOn);
    // Writes the entries that changed and reports them to the approval workflow.
    void SaveExpenseRowSet(const VSQLDatum& effectiveDate);
    // Header and entries, then routing, as one action. Owner: 628 while waiting or approved;
    // approver: 630 unless waiting for that approver.
    void Save(const VSQLDatum& effectiveDate);
    // Removes the Expense row (its entries and approval rows go with it); the Id becomes null.
    void Delete();

    // --- Actions, refused by access mode (625) before the workflow's own checks ---
    using VBLApprovableSheet::AdminApprove;
    using VBLApprovableSheet::AdminReject;
    using VBLApprovableSheet::Approve;
    using VBLApprovableSheet::Reject;
    using VBLApprovableSheet::Reopen;
    using VBLApprovableSheet::Submit;
    using VBLApprovableSheet::Unsubmit;
    void Approve(const VSQLDatum& effectiveDate, const Vantrel::String& comments);
    void Reject(const VSQLDatum& effectiveDate, const Vantrel::String& comments);
    void Unsubmit(const VSQLDatum& effectiveDate);
    void Reopen(const VSQLDatum& effectiveDate);
    void AdminApprove(const VSQLDatum& effectiveDate);
    void AdminReject(const VSQLDatum& effectiveDate);
    // 635 for a sheet without entries; SubmittedOn becomes the effective date.
    void Submit(const VSQLDatum& effectiveDate, const Vantrel::String& comments,
                VBLApprovalPath& path);

    // --- What the sheet gives the approval workflow ---
    VBLUser GetUser() override;
    VSQLDatum GetSheetId() override;
    // The day of SubmittedOn plus the system preference ApprovalDueDaysExpense.
    VSQLDatum GetApprovalDueDate() override;
    const VBLApprovalPathColumns& GetPathTable() override;
    const VBLApprovalRequestColumns& GetRequestTable() override;
    const VBLApprovalHistoryColumns& GetHistoryTable() override;
    std::unique_ptr<VBLSheetApproverType> NewApproverType(const VSQLDatum& id) override;
    // The stored entry with the Id.
    VBLApprovableLine* GetApprovableLine(const VBLApprovableLineType& type,
                                         const VSQLDatum& id) override;
    void GetApprovableLines(VBLApprovableLineSet& lines) override;
    void SetStatus(int status) override;
    int GetStatus() override;
    void GetSystemApprovalLines(bool sheetLacksApproval, VBLApprovableLineSet& unapproved,
                                VBLApprovableLineSet& lines, VBLAccessMask& mask) override;

    // --- What the entries need of their sheet ---
    VBLApprovableSheet* GetApprovableSheet() override { return this; }
    ISQLDatabase* GetRowDatabase() override { return GetDatabase(); }
    int NextExpenseRowKey() override { return m_keyCounter++; }
    // 600 "VBLExpenseSheet::GetExpenseRowUniqueKey - Invalid Id." for an Id the sheet does
    // not hold.
    int GetExpenseRowUniqueKey(const VSQLDatum& id) override;
    VBLExpenseRow& AddExpenseRow(const VBLExpenseType& type) override { return AddEntry(type); }

protected:
    void BeginAction() override;
    void RestoreStatus(int status) override;

private:
    // What a failed save puts back.
    struct State;

    bool IsAdministrator() const { return m_accessMode != OWNER && m_accessMode != APPROVER; }
    // 625 "VBLExpenseSheet::<action> - Permission denied." unless allowed.
    void Allow(const char16_t* action, bool allowed) const;
    void AddNewRow();
    void ReadHeader();
    void ReadEntry(const Row& row);
    void UpdateEditable();
    void CopyEntries(const VBLExpenseSheet& other);
    State Capture() const;
    void Restore(State& state);
    // Fills the ExpenseEntry row from the entry.
    void WriteEntry(Row& row, VBLExpenseRow& entry);

    VSQLRowSet m_rows; // the Expense row
    VSQLDatum m_id;
    VBLModifyingUser m_modifyingUser;
    int m_accessMode;
    bool m_editable = true;
    int m_keyCounter = 0;
    std::map<uint32_t, int> m_keys; // ExpenseEntry Id -> entry key
    std::unique_ptr<VBLExpenseRowSet> m_saved;
    std::unique_ptr<VBLExpenseRowSet> m_current;
    VBLUser m_owner;
    VSQLDatum m_usersUnitId;
    VSQLDatum m_submittedOn;
    Vantrel::String m_description;
    int m_status = 0;
    VSQLDatum m_reimbursementCurrencyId;
    VSQLDatum m_savedOn;
    VSQLDatum m_expenseDate;
    bool m_paid = false;
    VSQLDatum m_generatedKey;
    bool m_headerChanged = false;
    bool m_loaded = false;
    bool m_modified = false;
};
