/*
 * Loads, edits and stores one expense sheet with its entries, and answers the approval workflow's
 * questions about it. Accessors call Load, which reads the header row and the entries on first
 * use; setters change members and set marks, and SaveExpense copies the members into the row and
 * writes it when the header is marked. Entries are held twice: m_current is what callers edit,
 * m_saved is what the workflow is given. Save and Submit capture the state, run their steps inside
 * RunAction and put the state back when a step throws. The access mode decides who may edit or
 * take which action, and the status is written through the same header path.
 */
#include "business/expensesheet/VBLExpenseSheet.h"

#include "business/approval/VBLApprovalTables.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "business/expensesheet/VBLExpenseApprovers.h"
#include "business/money/VBLCurrency.h"
#include "business/money/VBLMoney.h"
#include "business/organisation/VBLClient.h"
#include "data/DatumValues.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLTransaction.h"
#include "data/sources/VDSException.h"

using Vantrel::String;

namespace {

const char16_t* const kClass = u"VBLExpenseSheet";

VSQLDatum NullOf(int type) {
    return VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE);
}

VSQLDatum NumberOr0(const VSQLDatum& datum) {
    return datum.IsNull() ? VSQLNumeric::VSQLNumericFromValue(sql_numeric(0.0)) : datum;
}

VSQLMoney MoneyOf(const VSQLDatum& datum) {
    return VSQLMoney::VSQLMoneyFromValue(datum.IsNull() ? sql_numeric(0.0) : datum.ValueNumeric());
}

} // namespace

// What a failed save or submit puts back: the Id, the header's marks and the values the
// action sets, and the entries as they were.
struct VBLExpenseSheet::State {
    // Null here while the row has an Id after a failed save means that the save had inserted the
    // row.
    VSQLDatum id;
    bool headerChanged;
    bool modified;
    VSQLDatum submittedOn;
    VSQLDatum savedOn;
    int keyCounter;
    std::map<uint32_t, int> keys;
    // Both sets stay null when the sheet was not loaded at capture time; Restore then leaves the
    // entries alone.
    std::unique_ptr<VBLExpenseRowSet> saved;
    std::unique_ptr<VBLExpenseRowSet> current;
};

// The sheet's row is not read here. A wrong Id therefore shows up at the first call that needs the
// data, as "Record does not exist." from Load.
VBLExpenseSheet::VBLExpenseSheet(ISQLDatabase* database, const VSQLDatum& id,
                                 const VBLModifyingUser& modifyingUser, int accessMode)
    : VBLApprovableSheet(database, id), m_rows(database, u"Expense"),
      m_id(id.IsNull() ? NullOf(TYPE_REFERENCE) : id), m_modifyingUser(modifyingUser),
      m_accessMode(accessMode), m_owner(database), m_usersUnitId(NullOf(TYPE_REFERENCE)),
      m_submittedOn(NullOf(TYPE_DATETIME)), m_reimbursementCurrencyId(NullOf(TYPE_REFERENCE)),
      m_savedOn(NullOf(TYPE_DATETIME)), m_expenseDate(NullOf(TYPE_DATE)),
      m_generatedKey(NullOf(TYPE_INT)) {}

// Makes a repeated post of a new sheet's form land on the same sheet. The first post inserts a row
// with the key; a second post with that key and user finds the row, takes over its Id and so
// updates it instead of inserting another. The user serves the lookup alone: the owner of a new
// sheet has to be set with SetUser.
VBLExpenseSheet::VBLExpenseSheet(ISQLDatabase* database, const VBLUser& user,
                                 const VSQLDatum& generatedKey,
                                 const VBLModifyingUser& modifyingUser, int accessMode)
    : VBLExpenseSheet(database, NullOf(TYPE_REFERENCE), modifyingUser, accessMode) {
    m_generatedKey = generatedKey;
    // Without a key or a user there is nothing to match, and the sheet stays new.
    if (generatedKey.IsNull() || user.IsNull())
        return;
    VSQLRowSet found(database, u"Expense");
    found.Select(
        WhereAnd(WhereEqual(u"GeneratedKey", generatedKey), WhereEqual(u"UserId", user.GetId())));
    if (found.GetRowCount() > 0) {
        m_id = found.GetRow(0).GetField(u"Id");
    }
}

VBLExpenseSheet::~VBLExpenseSheet() = default;

VBLExpenseSheet& VBLExpenseSheet::operator=(const VBLExpenseSheet& other) {
    if (this == &other)
        return *this;
    VBLApprovableSheet::Assign(other);
    m_saved.reset();
    m_current.reset();
    m_rows.RemoveAllRows();
    for (int i = 0; i < other.m_rows.GetRowCount(); ++i)
        m_rows.AddRowObject(other.m_rows.GetRow(i));
    m_id = other.m_id;
    m_accessMode = other.m_accessMode;
    m_modifyingUser = other.m_modifyingUser;
    m_editable = other.m_editable;
    m_keyCounter = other.m_keyCounter;
    m_keys = other.m_keys;
    m_headerChanged = other.m_headerChanged;
    // Has to be copied before ReadHeader runs, which returns at once on a sheet that is not
    // loaded.
    m_loaded = other.m_loaded;
    m_generatedKey = other.m_generatedKey;
    if (m_loaded) {
        CopyEntries(other);
        ReadHeader();
    }
    m_modified = other.m_modified;
    return *this;
}

// The entries are rebuilt rather than shared because a row is constructed for the sheet it belongs
// to; rows of the other sheet would still refer to that one.
void VBLExpenseSheet::CopyEntries(const VBLExpenseSheet& other) {
    m_current = std::make_unique<VBLExpenseRowSet>(*this);
    m_saved = std::make_unique<VBLExpenseRowSet>(*this);
    for (unsigned int i = 0; i < other.m_current->GetCount(); ++i)
        m_current->AddObject(VBLExpenseRow(*this, other.m_current->GetObjectAt(i)));
    for (unsigned int i = 0; i < other.m_saved->GetCount(); ++i)
        m_saved->AddObject(VBLExpenseRow(*this, other.m_saved->GetObjectAt(i)));
}

void VBLExpenseSheet::Allow(const char16_t* action, bool allowed) const {
    if (!allowed)
        ThrowBLSoft(VBLErrorCode::PERMISSION_DENIED, kClass, action, u"Permission denied.");
}

// --- Loading ---

void VBLExpenseSheet::AddNewRow() {
    // The row set holds exactly one row from here on; ReadHeader and SaveExpense rely on it being
    // row 0.
    m_rows.RemoveAllRows();
    Row& row = *m_rows.AddRow();
    row.GetField(u"UsersUnitId").Assign(NullOf(TYPE_REFERENCE));
    row.GetField(u"ApprovalStatus").SetValue(static_cast<int32_t>(OPEN));
    row.GetField(u"SubmittedOn").Assign(NullOf(TYPE_DATETIME));
    row.GetField(u"Description").SetValue(u"");
    row.GetField(u"Paid").Assign(VSQLBit::VSQLBitFromValue(false));
    // The key has to be in the row because ReadHeader reads it back into m_generatedKey right
    // after; left out, the key given to the constructor would be lost.
    row.GetField(u"GeneratedKey").Assign(m_generatedKey);
}

void VBLExpenseSheet::Load() {
    if (m_loaded)
        return;
    // Both sets must exist before the entries are read, since ReadEntry adds to them directly.
    m_current = std::make_unique<VBLExpenseRowSet>(*this);
    m_saved = std::make_unique<VBLExpenseRowSet>(*this);
    try {
        if (m_id.IsNull()) {
            AddNewRow();
        } else {
            m_rows.RemoveAllRows();
            m_rows.Select(WhereEqual(u"Id", m_id));
            if (m_rows.GetRowCount() == 0)
                ThrowBLSoft(VBLErrorCode::RECORD_MISSING, kClass, u"Load",
                            u"Record does not exist.");
            VSQLRowSet entries(GetDatabase(), u"ExpenseEntry");
            entries.Select(WhereEqual(u"ExpenseId", m_id));
            for (int i = 0; i < entries.GetRowCount(); ++i)
                ReadEntry(entries.GetRow(i));
        }
    } catch (...) {
        // Drops what was read so far. As m_loaded is still false, the next call starts the load
        // from the beginning instead of working on half a sheet.
        m_current.reset();
        m_saved.reset();
        m_keys.clear();
        throw;
    }
    // Set before ReadHeader, which does nothing on an unloaded sheet. UpdateEditable follows
    // because it needs the status ReadHeader takes from the row.
    m_loaded = true;
    ReadHeader();
    UpdateEditable();
}

// Builds one entry through its setters. The type is set before the money, and the rate and units
// go through the Init methods after the amount, so that the stored amount stands.
void VBLExpenseSheet::ReadEntry(const Row& row) {
    ISQLDatabase* database = GetDatabase();
    VBLExpenseRow entry(*this, row.GetField(u"Id"));
    // Links the stored Id to the key the entry has in memory; GetExpenseRowUniqueKey answers from
    // this map.
    m_keys[row.GetField(u"Id").Value()] = entry.GetUniqueKey();
    entry.SetProjectId(row.GetField(u"ProjectId"));
    entry.SetClient(VBLClient(database, row.GetField(u"ClientId")));
    VBLExpenseType type(database, row.GetField(u"ExpenseTypeId"));
    entry.SetExpenseType(type);
    entry.SetDescription(TextOrEmpty(row.GetField(u"Description")));
    entry.SetEntryDate(row.GetField(u"EntryDate"));
    entry.SetPaidOn(row.GetField(u"PaidOn"));
    entry.SetInvoicedOn(row.GetField(u"InvoicedOn"));
    const VBLCurrency currency(database, row.GetField(u"CurrencyId"));
    entry.SetAmount(VBLMoney(currency, MoneyOf(row.GetField(u"Amount"))));
    if (type.HasTaskRate()) {
        // As stored: the amount is not computed again from them.
        entry.InitExpenseRate(VBLMoney(currency, MoneyOf(row.GetField(u"ExpenseRate"))));
        entry.InitNumberOfUnits(NumberOr0(row.GetField(u"NumberOfUnits")));
    } else if (!row.GetField(u"NumberOfUnits").IsNull() || !row.GetField(u"ExpenseRate").IsNull()) {
        // A plain type's noted units and price, as stored.
        entry.InitExpenseRate(VBLMoney(currency, MoneyOf(row.GetField(u"ExpenseRate"))));
        entry.InitNumberOfUnits(NumberOr0(row.GetField(u"NumberOfUnits")));
    }
    entry.SetRequestReimbursement(BitOrFalse(row.GetField(u"RequestReimbursement")));
    entry.SetBillToClient(BitOrFalse(row.GetField(u"BillToClient")));
    entry.SetExchangeValue(NumberOr0(row.GetField(u"ExchangeValue")));
    entry.SetPaymentMethodId(row.GetField(u"PaymentMethodId"));
    entry.SetNetAmount(MoneyOf(row.GetField(u"NetAmount")));
    for (unsigned int i = 0; i < VBLExpenseRow::userDefinedCount; ++i) {
        const auto field =
            VBLUserDefinedField::GetNewUserDefinedField(database, UDF_EXPENSE_ENTRY, i);
        // Slots count from 0 and columns from 1: slot 0 is read from Info1, slot 4 from Info5. The
        // tax columns below follow the same rule.
        const String column = String(u"Info") + String(i + 1, 10);
        const auto value = field->CreateValue(TextOrEmpty(row.GetField(column.GetText())));
        // What is stored is taken as it is, even where today's field settings would refuse it.
        entry.SetUserDefinedFieldValue(i, *value, false);
    }
    for (unsigned int i = 0; i < VBLExpenseRow::taxSlotCount; ++i) {
        const String number(i + 1, 10);
        entry.SetTaxCodeId(i, row.GetField((String(u"TaxCodeId") + number).GetText()));
        entry.SetTaxAmount(i, row.GetField((String(u"TaxAmount") + number).GetText()));
    }
    // Comes after the last setter, so that an entry just read does not count as edited by the
    // caller.
    entry.ClearChanged();
    // Both sets start out with the same values. Edits then go to m_current, while m_saved keeps
    // showing the workflow what is stored.
    m_current->AddObject(entry);
    m_saved->AddObject(entry);
}

void VBLExpenseSheet::ReadHeader() {
    if (!m_loaded)
        return;
    const Row& row = m_rows.GetRow(0);
    const VSQLDatum userId = row.GetField(u"UserId");
    m_owner = userId.IsNull() ? VBLUser(GetDatabase()) : VBLUser(GetDatabase(), userId);
    m_usersUnitId = row.GetField(u"UsersUnitId");
    m_status =
        row.GetField(u"ApprovalStatus").IsNull() ? 0 : row.GetField(u"ApprovalStatus").ValueInt();
    m_submittedOn = row.GetField(u"SubmittedOn");
    m_description = TextOrEmpty(row.GetField(u"Description"));
    m_reimbursementCurrencyId = row.GetField(u"ReimbursementCurrencyId");
    m_savedOn = row.GetField(u"SavedOn");
    m_expenseDate = row.GetField(u"ExpenseDate");
    m_paid = BitOrFalse(row.GetField(u"Paid"));
    m_generatedKey = row.GetField(u"GeneratedKey");
}

// An owner may edit unless the sheet is waiting or approved, and an approver while the sheet waits
// for them; any other access mode may edit in every status. The result depends on m_status, so it
// has to be computed again when the status may have changed.
void VBLExpenseSheet::UpdateEditable() {
    m_editable = true;
    if (m_accessMode == OWNER)
        m_editable = m_status != WAITING && m_status != APPROVED;
    else if (m_accessMode == APPROVER)
        m_editable = IsWaitingForApprover(m_modifyingUser.GetUser());
}

// --- Header ---

bool VBLExpenseSheet::IsEditable() {
    Load();
    // The answer dates from the load or the last Save; SetStatus and BeginAction change the status
    // without computing it anew.
    return m_editable;
}

String VBLExpenseSheet::GetDescription() {
    Load();
    return m_description;
}

VSQLDatum VBLExpenseSheet::GetSubmittedOn() {
    Load();
    return m_submittedOn;
}

VSQLDatum VBLExpenseSheet::GetSavedOn() {
    Load();
    return m_savedOn;
}

VSQLDatum VBLExpenseSheet::GetExpenseDate() {
    Load();
    return m_expenseDate;
}

VSQLDatum VBLExpenseSheet::GetReimbursementCurrencyId() {
    Load();
    return m_reimbursementCurrencyId;
}

VSQLDatum VBLExpenseSheet::GetUsersUnitId() {
    Load();
    return m_usersUnitId;
}

bool VBLExpenseSheet::GetPaid() {
    Load();
    return m_paid;
}

void VBLExpenseSheet::SetUser(const VBLUser& user) {
    Load();
    m_owner = user;
    VBLUser owner(user);
    // The unit is taken from the owner at this moment and stored with the sheet, so a later move
    // of the owner to another unit does not alter it.
    m_usersUnitId = owner.IsNull() ? NullOf(TYPE_REFERENCE) : owner.GetUnitId();
    m_headerChanged = true;
}

void VBLExpenseSheet::SetDescription(const String& description) {
    Load();
    // A text that differs only in letter case is a correction the user means to keep.
    if (m_description.GetView() == description.GetView())
        return;
    m_description = description;
    m_headerChanged = true;
    m_modified = true;
}

void VBLExpenseSheet::SetReimbursementCurrencyId(const VSQLDatum& id) {
    Load();
    // Null is compared first so that Value is not read from a null. Null against null is no
    // change, null against 3 is one, and so is 3 against null; an unchanged currency leaves the
    // header unmarked.
    if (m_reimbursementCurrencyId.IsNull()
            ? id.IsNull()
            : !id.IsNull() && m_reimbursementCurrencyId.Value() == id.Value())
        return;
    m_reimbursementCurrencyId = id;
    m_headerChanged = true;
    m_modified = true;
}

void VBLExpenseSheet::SetExpenseDate(const VSQLDatum& date) {
    Load();
    if (date.IsNull()) {
        if (m_expenseDate.IsNull())
            return;
        m_expenseDate = NullOf(TYPE_DATE);
    } else {
        // The sheet's date is a calendar day.
        if (!m_expenseDate.IsNull() && m_expenseDate.ValueDate() == date.ValueDate())
            return;
        // The time of day is cut off. With 09:00 stored as a day and 17:00 of that same day passed
        // in, the test above finds no change and the header stays unmarked.
        m_expenseDate = VSQLDate::VSQLDateFromValue(date.ValueDate(), SQL_NULLABLE);
    }
    m_headerChanged = true;
    m_modified = true;
}

// Unlike the setters above, this one writes at once, and other header changes still pending go out
// with it. The old SavedOn is passed on, so marking a sheet paid does not look like a newer save
// to a caller who compares that time.
void VBLExpenseSheet::SetPaid(bool paid) {
    Load();
    m_paid = paid;
    m_headerChanged = true;
    SaveExpense(GetSavedOn());
}

// --- Entries ---

VBLExpenseRowSet& VBLExpenseSheet::GetEntries() {
    Load();
    return *m_current;
}

VBLExpenseRow& VBLExpenseSheet::GetEntry(const VSQLDatum& id) {
    Load();
    return m_current->GetObject(id);
}

// The new entry goes into m_current alone; the workflow, which is given m_saved, does not see it
// yet.
VBLExpenseRow& VBLExpenseSheet::AddEntry(const VBLExpenseType& type) {
    Load();
    return m_current->AddObject(VBLExpenseRow(*this, type));
}

// Does not load the sheet: the map is filled while entries are read, so before a load every Id is
// refused, as a null one is.
int VBLExpenseSheet::GetExpenseRowUniqueKey(const VSQLDatum& id) {
    auto found = id.IsNull() ? m_keys.end() : m_keys.find(id.Value());
    if (found == m_keys.end())
        ThrowBLSoft(VBLErrorCode::RECORD_MISSING, kClass, u"GetExpenseRowUniqueKey",
                    u"Invalid Id.");
    return found->second;
}

// --- Writing ---

void VBLExpenseSheet::SaveExpense(const VSQLDatum& savedOn) {
    // Copies every member into the row, but the database is touched only under the marks below.
    // Callers that are not saving on the user's behalf pass GetSavedOn() to keep the stored time.
    Load();
    Row& row = m_rows.GetRow(0);
    row.GetField(u"UserId").Assign(m_owner.GetId());
    row.GetField(u"UsersUnitId").Assign(m_usersUnitId);
    row.GetField(u"ApprovalStatus").SetValue(static_cast<int32_t>(m_status));
    row.GetField(u"SubmittedOn").Assign(m_submittedOn);
    row.GetField(u"Description").SetValue(m_description);
    row.GetField(u"ReimbursementCurrencyId").Assign(m_reimbursementCurrencyId);
    row.GetField(u"SavedOn").Assign(savedOn);
    row.GetField(u"ExpenseDate").Assign(m_expenseDate);
    row.GetField(u"Paid").Assign(VSQLBit::VSQLBitFromValue(m_paid));
    row.GetField(u"GeneratedKey").Assign(m_generatedKey);
    if (m_headerChanged) {
        // The supervisor is the one on the sheet's date, not today's. Without a date or an owner
        // the column is written as null.
        VSQLDatum supervisorId = NullOf(TYPE_REFERENCE);
        if (!m_expenseDate.IsNull() && !m_owner.IsNull()) {
            const VSQLDatum day = VSQLDate::VSQLDateFromValue(m_expenseDate.ValueDate());
            supervisorId = m_owner.GetSupervisor(day).GetId();
        }
        row.GetField(u"SupervisorId").Assign(supervisorId);
        VSQLDatum newId;
        {
            VSQLTransaction transaction(GetDatabase());
            try {
                if (m_id.IsNull()) {
                    m_rows.Insert(1);
                    // Kept in a local until the commit is through; m_id must not name a row that
                    // was not committed here.
                    newId = row.GetField(u"Id");
                } else {
                    GetDatabase()->UpdateWhere(row, WhereEqual(u"Id", m_id));
                }
            } catch (const Vantrel::Database::VDSSoftException& e) {
                // An integrity violation, such as a second row with a key that must be unique,
                // becomes a refusal the caller can report. Other database errors pass unchanged.
                if (e.GetCode() != Vantrel::Database::DS_INTEGRITY)
                    throw;
                ThrowBLSoft(VBLErrorCode::ALREADY_EXISTS, kClass, u"SaveExpense",
                            u"Record already exists.");
            }
            transaction.Commit();
        }
        if (!newId.IsNull())
            m_id = VSQLReference::VSQLReferenceFromValue(newId.Value(), SQL_NULLABLE);
        // The value now stored, so that a later status write keeps it.
        m_savedOn = savedOn;
        // Reached only after the commit. A failed write leaves the mark set, so the next call
        // writes the header again.
        m_headerChanged = false;
    }
    if (m_modified) {
        Modify(m_modifyingUser, savedOn);
        m_modified = false;
    }
}

// Copies the entry sets, so later edits do not reach the captured state. The status is not part of
// it; RestoreStatus puts that back.
VBLExpenseSheet::State VBLExpenseSheet::Capture() const {
    State state{m_id,         m_headerChanged, m_modified, m_submittedOn, m_savedOn,
                m_keyCounter, m_keys,          nullptr,    nullptr};
    if (m_loaded) {
        state.saved = std::make_unique<VBLExpenseRowSet>(*m_saved);
        state.current = std::make_unique<VBLExpenseRowSet>(*m_current);
    }
    return state;
}

// Undoes in memory what the rollback undid in the database. Suppose a new sheet is inserted as Id
// 57 and an entry then fails: m_id is 57 and the captured Id null, so the row is replaced by a
// fresh one and m_id goes back to null. The next Save inserts again instead of updating a row 57
// that is not there.
void VBLExpenseSheet::Restore(State& state) {
    if (m_id.IsNull() != state.id.IsNull()) {
        // The row inserted was rolled back: a fresh one takes its place.
        AddNewRow();
    }
    m_id = state.id;
    m_headerChanged = state.headerChanged;
    m_modified = state.modified;
    m_submittedOn = state.submittedOn;
    m_savedOn = state.savedOn;
    m_keyCounter = state.keyCounter;
    m_keys = state.keys;
    if (!state.saved)
        return;
    *m_saved = *state.saved;
    // The edited entries stay the objects callers hold; their Ids and marks go back.
    for (unsigned int i = 0; i < m_current->GetCount(); ++i) {
        // Matched by the key in memory, not by Id, because the failed save may have given a new
        // entry an Id. That Id is taken back below.
        VBLExpenseRow& entry = m_current->GetObjectAt(i);
        if (VBLExpenseRow* before = state.current->FindByKey(entry.GetUniqueKey())) {
            entry = *before;
            entry.SetId(before->GetId());
        }
    }
}

void VBLExpenseSheet::Save(const VSQLDatum& effectiveDate) {
    Load();
    // Computed again because the status may have changed since the sheet was loaded.
    UpdateEditable();
    if (!m_editable) {
        if (m_accessMode == OWNER)
            ThrowBLSoft(VBLErrorCode::ALREADY_SUBMITTED, kClass, u"Save",
                        u"Sheet has already been submitted.");
        ThrowBLSoft(VBLErrorCode::NOT_WAITING_FOR_APPROVER, kClass, u"Save",
                    u"Not waiting for approver.");
    }
    // Taken after the load and the checks: a refusal has nothing to put back, and the entry sets
    // exist to be copied.
    State state = Capture();
    try {
        RunAction([&] {
            // The header goes first because entries refer to the sheet by ExpenseId, which a new
            // sheet has only after its insert. Routing comes last, when the entries it deals with
            // are stored.
            SaveExpense(effectiveDate);
            SaveExpenseRowSet(effectiveDate);
            ClearModifyRecorded();
            Route(effectiveDate);
        });
    } catch (...) {
        Restore(state);
        throw;
    }
}

void VBLExpenseSheet::Delete() {
    if (m_id.IsNull())
        ThrowBLSoft(VBLErrorCode::NULL_OBJECT, kClass, u"DeleteExpense",
                    u"Cannot delete a null Expense.");
    // An approver may not delete in any status. An owner may unless the sheet is waiting or
    // approved, which is tested after the load; the other modes are not held back by the status.
    Allow(u"Delete", m_accessMode != APPROVER);
    Load();
    if (m_accessMode == OWNER && (m_status == WAITING || m_status == APPROVED))
        ThrowBLSoft(VBLErrorCode::ALREADY_SUBMITTED, kClass, u"Delete",
                    u"Sheet has already been submitted.");
    {
        VSQLTransaction transaction(GetDatabase());
        GetDatabase()->DeleteWhere(u"Expense", WhereEqual(u"Id", m_id));
        transaction.Commit();
    }
    // Cleared only after the commit, so a delete that throws leaves the object tied to its row.
    m_id = NullOf(TYPE_REFERENCE);
    UnloadApprovalData();
}

// --- Actions ---

void VBLExpenseSheet::Approve(const VSQLDatum& effectiveDate, const String& comments) {
    // Checks the access mode alone; the approval itself is left to the base class. The Admin
    // actions and Reopen ask IsAdministrator instead.
    Allow(u"Approve", m_accessMode != OWNER);
    VBLApprovableSheet::Approve(m_modifyingUser, effectiveDate, comments);
}

void VBLExpenseSheet::Reject(const VSQLDatum& effectiveDate, const String& comments) {
    Allow(u"Reject", m_accessMode != OWNER);
    VBLApprovableSheet::Reject(m_modifyingUser, effectiveDate, comments);
}

void VBLExpenseSheet::Unsubmit(const VSQLDatum& effectiveDate) {
    Allow(u"Unsubmit", m_accessMode != APPROVER);
    VBLApprovableSheet::Unsubmit(m_modifyingUser, effectiveDate);
}

void VBLExpenseSheet::Reopen(const VSQLDatum& effectiveDate) {
    Allow(u"Reopen", IsAdministrator());
    VBLApprovableSheet::Reopen(m_modifyingUser, effectiveDate);
}

void VBLExpenseSheet::AdminApprove(const VSQLDatum& effectiveDate) {
    Allow(u"AdminApprove", IsAdministrator());
    VBLApprovableSheet::AdminApprove(m_modifyingUser, effectiveDate);
}

void VBLExpenseSheet::AdminReject(const VSQLDatum& effectiveDate) {
    Allow(u"AdminReject", IsAdministrator());
    VBLApprovableSheet::AdminReject(m_modifyingUser, effectiveDate);
}

void VBLExpenseSheet::Submit(const VSQLDatum& effectiveDate, const String& comments,
                             VBLApprovalPath& path) {
    Allow(u"Submit", m_accessMode != APPROVER);
    Load();
    // Counts the entries being edited, but Submit itself writes only the header. Edited entries
    // have to go through Save first, because the workflow is given m_saved.
    if (m_current->GetCount() == 0)
        ThrowBLSoft(VBLErrorCode::EMPTY_SHEET, kClass, u"Submit", u"Cannot submit empty sheet.");
    State state = Capture();
    try {
        RunAction([&] {
            // Set and written before the base class submits, since GetApprovalDueDate counts from
            // this time. It lies inside the action so that a failure restores the earlier value.
            m_submittedOn = effectiveDate;
            m_headerChanged = true;
            SaveExpense(GetSavedOn());
            VBLApprovableSheet::Submit(m_modifyingUser, effectiveDate, comments, path);
        });
    } catch (...) {
        Restore(state);
        throw;
    }
}

// --- What the sheet gives the approval workflow ---

VBLUser VBLExpenseSheet::GetUser() {
    Load();
    return m_owner;
}

// Null until a new sheet has been inserted; no load is needed for it.
VSQLDatum VBLExpenseSheet::GetSheetId() {
    return m_id;
}

VSQLDatum VBLExpenseSheet::GetApprovalDueDate() {
    const VSQLDatum submittedOn = GetSubmittedOn();
    if (submittedOn.IsNull())
        return NullOf(TYPE_DATE);
    String text;
    if (IDatabaseContext* context = GetDatabase()->GetContext())
        context->GetSystemPreference(text, u"ApprovalDueDaysExpense");
    // The calendar day, without the time of day.
    sql_date day = submittedOn.ValueDate();
    // The preference is a number of days as text. With "5", a sheet submitted at 16:30 on a Monday
    // is due on the Saturday, weekends counting like other days.
    day.AddDays(text.ToInt());
    return VSQLDate::VSQLDateFromValue(day);
}

const VBLApprovalPathColumns& VBLExpenseSheet::GetPathTable() {
    return ExpensePathColumns();
}

const VBLApprovalRequestColumns& VBLExpenseSheet::GetRequestTable() {
    return ExpenseRequestColumns();
}

const VBLApprovalHistoryColumns& VBLExpenseSheet::GetHistoryTable() {
    return ExpenseHistoryColumns();
}

std::unique_ptr<VBLSheetApproverType> VBLExpenseSheet::NewApproverType(const VSQLDatum& id) {
    return std::make_unique<VBLExpenseApproverType>(GetDatabase(), id);
}

VBLApprovableLine* VBLExpenseSheet::GetApprovableLine(const VBLApprovableLineType&,
                                                      const VSQLDatum& id) {
    Load();
    // Points into m_saved, so the pointer lasts only as long as that set keeps its rows; assigning
    // another sheet to this one drops them.
    return &m_saved->GetObject(id);
}

void VBLExpenseSheet::GetApprovableLines(VBLApprovableLineSet& lines) {
    Load();
    lines.RemoveAll();
    for (unsigned int i = 0; i < m_saved->GetCount(); ++i)
        lines.Add(&m_saved->GetObjectAt(i));
}

// Writes the new status at once, with SavedOn unchanged, so that a step of the workflow does not
// pass for a save by the user.
void VBLExpenseSheet::SetStatus(int status) {
    Load();
    m_status = status;
    m_headerChanged = true;
    SaveExpense(GetSavedOn());
}

int VBLExpenseSheet::GetStatus() {
    Load();
    return m_status;
}

void VBLExpenseSheet::GetSystemApprovalLines(bool, VBLApprovableLineSet& unapproved,
                                             VBLApprovableLineSet& lines, VBLAccessMask& mask) {
    // The list is replaced, while the rights are added to what the mask already holds. Every
    // unapproved line is handed over; the flag plays no part.
    lines.RemoveAll();
    mask.Add(VBLAccessMask::APPROVE | VBLAccessMask::VIEW | VBLAccessMask::EDIT);
    for (unsigned int i = 0; i < unapproved.GetCount(); ++i)
        lines.Add(unapproved.GetLineAt(i));
}

void VBLExpenseSheet::BeginAction() {
    // A sheet not yet stored has no row to take, and its status in memory is the only one.
    if (m_id.IsNull())
        return;
    // Takes the sheet's row, then reads its status afresh.
    VSQLRowSet stored(GetDatabase(), u"Expense");
    // The status in memory may be out of date: if the sheet was loaded as waiting and somebody
    // else has approved it since, the action must start from approved. If the row is gone, the
    // loaded status stays.
    TakeAndReadSheetRow(stored, m_id);
    if (stored.GetRowCount() > 0)
        m_status = stored.GetRow(0).GetField(u"ApprovalStatus").ValueInt();
}

// Changes memory only. Going through SetStatus would mark the header and write to the database
// again.
void VBLExpenseSheet::RestoreStatus(int status) {
    m_status = status;
}
