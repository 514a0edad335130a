// The task object: its row, parts, accessors, tree place, hierarchy names, save and delete.
#include "business/projects/VBLTask.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/money/VBLCurrency.h"
#include "business/projects/VBLTaskRows.h"
#include "business/projects/VBLTaskTreeContext.h"
#include "data/DatumValues.h"
#include "data/ISQLDatabase.h"
#include "data/ISQLRowDefinition.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTransaction.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

using Vantrel::String;
using namespace task_rows;

namespace {

const char16_t* const CLASS = u"VBLTask";

// Columns that only the hours and roll-up operations write: an ordinary save leaves them as
// the database holds them, since other requests add to them at the same time.
const char16_t* const SHARED_COLUMNS[] = {
    u"ActualHours",
    u"ActualHours_RU",
    u"EstimatedHours_RU",
    u"EstimatedCost_RU",
    u"EstimatedCostCurrencyId_RU",
    u"EstimatedExpenses_RU",
    u"EstimatedExpensesCurrencyId_RU",
};

bool IsSharedColumn(const String& name) {
    return std::any_of(std::begin(SHARED_COLUMNS), std::end(SHARED_COLUMNS),
                       [&](const char16_t* column) { return name == column; });
}

int IntOf(const Row& row, const char16_t* column) {
    const VSQLDatum& field = row.GetField(column);
    return field.IsNull() ? 0 : field.ValueInt();
}

// A money column with its currency column; a null currency is the base currency.
VBLMoney MoneyOf(ISQLDatabase* database, const Row& row, const char16_t* amount,
                 const char16_t* currency) {
    // A NULL amount counts as 0, so the result is a usable sum even for a row that was never given
    // an estimate.
    const VSQLDatum& value = row.GetField(amount);
    const VSQLMoney money = VSQLMoney::VSQLMoneyFromValue(NumberOrZero(value));
    const VSQLDatum& id = row.GetField(currency);
    if (id.IsNull())
        return VBLMoney(database, money);
    return VBLMoney(VBLCurrency(database, id), money);
}

// The estimate's currency; a stored NULL stays NULL while the estimate is in the base
// currency, which a NULL reads as, so that a task saved as it was keeps its row.
void PutCurrency(ISQLDatabase* database, Row& row, const char16_t* column, VBLMoney money,
                 bool stored) {
    const VSQLDatum currency = money.GetCurrency().GetId();
    // All three conditions must hold to leave the column alone. A new row, or a stored one whose
    // estimate is now in another currency, gets the currency's Id written.
    if (stored && row.GetField(column).IsNull() && !currency.IsNull() &&
        SameId(currency, VBLCurrency::GetBaseCurrencyId(database)))
        return;
    Put(row, column, currency);
}

// No text leaves a NULL column NULL.
void PutText(Row& row, const char16_t* column, const String& text) {
    // Only empty text over NULL is skipped. Clearing a task code that was stored as "A1" still
    // writes the empty text, so the old code does not survive the save.
    VSQLDatum& field = row.GetField(column);
    if (text.IsEmpty() && field.IsNull())
        return;
    field.SetValue(text);
}

VSQLDatum NumericOrZero(const VSQLDatum& value) {
    return Numeric(NumberOrZero(value));
}

} // namespace

// Callers rely on this not returning: the index checks and the name check go straight on to use
// the value after it.
void VBLTask::Refuse(uint16_t code, const char16_t* method, const char16_t* text) {
    ThrowBLSoft(code, CLASS, method, text);
}

// --- Construction ---

VBLTask::VBLTask(ISQLDatabase* database)
    : VBLHierarchyItemWithLevel(database, u"Task", maxLevels), m_projectId(NullReference()),
      m_actualHours(Numeric(0)), m_estimatedHours(Numeric(0)), m_actualHoursRU(Numeric(0)),
      m_estimatedHoursRU(Numeric(0)), m_estimatedCost(database), m_estimatedExpenses(database),
      m_estimatedCostRU(database), m_estimatedExpensesRU(database), m_assignments(database) {}

// Members start as null or zero and are filled by ReadRow. The money members need the database
// here because they are built with it.
VBLTask::VBLTask(ISQLDatabase* database, const VSQLDatum& id)
    : VBLHierarchyItemWithLevel(database, u"Task", maxLevels, id), m_projectId(NullReference()),
      m_actualHours(Numeric(0)), m_estimatedHours(Numeric(0)), m_actualHoursRU(Numeric(0)),
      m_estimatedHoursRU(Numeric(0)), m_estimatedCost(database), m_estimatedExpenses(database),
      m_estimatedCostRU(database), m_estimatedExpensesRU(database), m_assignments(database) {}

// Member by member, as the assignment below copies them: no defaults are made to be replaced.
VBLTask::VBLTask(const VBLTask& other)
    : VBLHierarchyItemWithLevel(other), m_projectId(other.m_projectId), m_name(other.m_name),
      m_taskCode(other.m_taskCode), m_description(other.m_description),
      m_hierarchyTaskName(other.m_hierarchyTaskName), m_timeEntryAllowed(other.m_timeEntryAllowed),
      m_actualHours(other.m_actualHours), m_estimatedHours(other.m_estimatedHours),
      m_actualHoursRU(other.m_actualHoursRU), m_estimatedHoursRU(other.m_estimatedHoursRU),
      m_estimatedCost(other.m_estimatedCost), m_estimatedExpenses(other.m_estimatedExpenses),
      m_estimatedCostRU(other.m_estimatedCostRU),
      m_estimatedExpensesRU(other.m_estimatedExpensesRU), m_entryRange(other.m_entryRange),
      m_expenseEntryRange(other.m_expenseEntryRange), m_approvalRequired(other.m_approvalRequired),
      m_closedCount(other.m_closedCount), m_billable(other.m_billable),
      m_assignmentFlag(other.m_assignmentFlag), m_fields(other.m_fields), m_copied(other.m_copied),
      m_parent(other.m_parent ? std::make_unique<VBLTask>(*other.m_parent) : nullptr),
      m_parentLoaded(other.m_parentLoaded && m_parent), m_closedComputed(other.m_closedComputed),
      m_closed(other.m_closed), m_closedStored(other.m_closedStored),
      m_assignments(other.m_assignments), m_assignmentsLoaded(other.m_assignmentsLoaded),
      m_assignmentsDirty(other.m_assignmentsDirty) {}

// Copies every member by hand, as the copy constructor does, because the owned parent rules out
// the generated one. A new member has to be added to both lists, or copies silently lose it.
VBLTask& VBLTask::operator=(const VBLTask& other) {
    if (this == &other)
        return *this;
    VBLHierarchyItemWithLevel::operator=(other);
    m_projectId = other.m_projectId;
    m_name = other.m_name;
    m_taskCode = other.m_taskCode;
    m_description = other.m_description;
    m_hierarchyTaskName = other.m_hierarchyTaskName;
    m_timeEntryAllowed = other.m_timeEntryAllowed;
    m_actualHours = other.m_actualHours;
    m_estimatedHours = other.m_estimatedHours;
    m_actualHoursRU = other.m_actualHoursRU;
    m_estimatedHoursRU = other.m_estimatedHoursRU;
    m_estimatedCost = other.m_estimatedCost;
    m_estimatedExpenses = other.m_estimatedExpenses;
    m_estimatedCostRU = other.m_estimatedCostRU;
    m_estimatedExpensesRU = other.m_estimatedExpensesRU;
    m_entryRange = other.m_entryRange;
    m_expenseEntryRange = other.m_expenseEntryRange;
    m_approvalRequired = other.m_approvalRequired;
    m_closedCount = other.m_closedCount;
    m_billable = other.m_billable;
    m_assignmentFlag = other.m_assignmentFlag;
    m_fields = other.m_fields;
    m_copied = other.m_copied;
    // The cached parent is copied along with its own cached parents, so the two tasks never share
    // one. The loaded flag is kept only when a parent object really came across; otherwise
    // LoadParent makes one on next use.
    m_parent.reset(other.m_parent ? new VBLTask(*other.m_parent) : nullptr);
    m_parentLoaded = other.m_parentLoaded && m_parent;
    m_closedComputed = other.m_closedComputed;
    m_closed = other.m_closed;
    m_closedStored = other.m_closedStored;
    m_assignments = other.m_assignments;
    m_assignmentsLoaded = other.m_assignmentsLoaded;
    m_assignmentsDirty = other.m_assignmentsDirty;
    return *this;
}

VBLTask::~VBLTask() = default;

// --- The row ---

void VBLTask::SetDefaults(Row& row) {
    VBLHierarchyItemWithLevel::SetDefaults(row);
    row.GetField(u"TimeEntryAllowed").SetBit(1);
    row.GetField(u"ApprovalRequired").SetBit(1);
    row.GetField(u"Billable").SetValue(2u);
    for (const char16_t* column :
         {u"ActualHours", u"EstimatedHours", u"ActualHours_RU", u"EstimatedHours_RU",
          u"EstimatedCost", u"EstimatedExpenses", u"EstimatedCost_RU", u"EstimatedExpenses_RU"})
        row.GetField(column).SetValue(sql_numeric(0.0));
    const VBLDateRange open;
    Put(row, u"EntryStartDate", open.GetStartDate());
    Put(row, u"EntryEndDate", open.GetEndDate());
    Put(row, u"ExpenseEntryStartDate", open.GetStartDate());
    Put(row, u"ExpenseEntryEndDate", open.GetEndDate());
}

// Everything derived from the previous row is dropped here. The user-defined values go back to
// unloaded, which makes WriteRow leave their columns alone until they are asked for, and the
// parent and closed flag are worked out again from the new row.
void VBLTask::ReadRow(const Row& row) {
    VBLHierarchyItemWithLevel::ReadRow(row);
    ReadTaskMembers(row);
    m_fields = VBLUserDefinedFieldValues(UDF_TASK, CLASS);
    m_closedComputed = false;
    m_parentLoaded = false;
}

// Fills the members from a row without touching the caches. CopyAsNew and PrepareInsert also use
// it to bring the members back in line after the row itself was changed. NULL text reads as empty,
// a NULL bit as false and a NULL number as zero.
void VBLTask::ReadTaskMembers(const Row& row) {
    ISQLDatabase* database = GetDatabase();
    m_projectId = Reference(row.GetField(u"ProjectId"));
    m_name = TextOrEmpty(row.GetField(u"Name"));
    m_taskCode = TextOrEmpty(row.GetField(u"TaskCode"));
    m_description = TextOrEmpty(row.GetField(u"Description"));
    m_hierarchyTaskName = TextOrEmpty(row.GetField(u"HierarchyTaskName"));
    m_timeEntryAllowed = BitOrFalse(row.GetField(u"TimeEntryAllowed"));
    m_actualHours = NumericOrZero(row.GetField(u"ActualHours"));
    m_actualHoursRU = NumericOrZero(row.GetField(u"ActualHours_RU"));
    m_estimatedHoursRU = NumericOrZero(row.GetField(u"EstimatedHours_RU"));
    // Unlike the other hours this one keeps its NULL, so a task with no estimate stays distinct
    // from one estimated at 0 hours.
    m_estimatedHours = row.GetField(u"EstimatedHours");
    m_estimatedCost = MoneyOf(database, row, u"EstimatedCost", u"EstimatedCostCurrencyId");
    m_estimatedExpenses =
        MoneyOf(database, row, u"EstimatedExpenses", u"EstimatedExpensesCurrencyId");
    m_estimatedCostRU = MoneyOf(database, row, u"EstimatedCost_RU", u"EstimatedCostCurrencyId_RU");
    m_estimatedExpensesRU =
        MoneyOf(database, row, u"EstimatedExpenses_RU", u"EstimatedExpensesCurrencyId_RU");
    m_entryRange.AssignDates(row.GetField(u"EntryStartDate"), row.GetField(u"EntryEndDate"));
    m_expenseEntryRange.AssignDates(row.GetField(u"ExpenseEntryStartDate"),
                                    row.GetField(u"ExpenseEntryEndDate"));
    m_approvalRequired = BitOrFalse(row.GetField(u"ApprovalRequired"));
    m_closedCount = IntOf(row, u"ClosedCount");
    m_billable = IntOf(row, u"Billable");
    m_assignmentFlag = IntOf(row, u"AssignmentFlag");
}

// Moves the members into the row. The shared hours and roll-up columns are absent on purpose:
// PrepareInsert sets them for a new task, and DoUpdate leaves them out for a stored one.
void VBLTask::WriteRow(Row& row) {
    Put(row, u"ProjectId", m_projectId);
    row.GetField(u"Name").SetValue(m_name);
    PutText(row, u"TaskCode", m_taskCode);
    PutText(row, u"Description", m_description);
    row.GetField(u"TimeEntryAllowed").SetBit(m_timeEntryAllowed ? 1 : 0);
    Put(row, u"EstimatedHours", m_estimatedHours);
    PutCurrency(GetDatabase(), row, u"EstimatedCostCurrencyId", m_estimatedCost, !IsNull());
    Put(row, u"EstimatedCost", m_estimatedCost.GetStoredAmount());
    PutCurrency(GetDatabase(), row, u"EstimatedExpensesCurrencyId", m_estimatedExpenses, !IsNull());
    Put(row, u"EstimatedExpenses", m_estimatedExpenses.GetStoredAmount());
    Put(row, u"EntryStartDate", m_entryRange.GetStartDate());
    Put(row, u"EntryEndDate", m_entryRange.GetEndDate());
    Put(row, u"ExpenseEntryStartDate", m_expenseEntryRange.GetStartDate());
    Put(row, u"ExpenseEntryEndDate", m_expenseEntryRange.GetEndDate());
    row.GetField(u"ClosedCount").SetValue(static_cast<int32_t>(m_closedCount));
    row.GetField(u"Billable").SetValue(static_cast<int32_t>(m_billable));
    row.GetField(u"AssignmentFlag").SetValue(static_cast<int32_t>(m_assignmentFlag));
    row.GetField(u"ApprovalRequired").SetBit(m_approvalRequired ? 1 : 0);
    row.GetField(u"HierarchyTaskName").SetValue(m_hierarchyTaskName);
    // Values never read are in the row as they were stored.
    if (m_fields.IsLoaded())
        m_fields.Write(GetDatabase(), row);
    VBLHierarchyItemWithLevel::WriteRow(row);
}

void VBLTask::PrepareInsert(Row& row) {
    // A new task starts with no hours and no roll-ups, whatever it was copied from.
    const VSQLDatum base = Reference(VBLCurrency::GetBaseCurrencyId(GetDatabase()));
    for (const char16_t* column : {u"ActualHours", u"ActualHours_RU", u"EstimatedHours_RU",
                                   u"EstimatedCost_RU", u"EstimatedExpenses_RU"})
        row.GetField(column).SetValue(sql_numeric(0.0));
    Put(row, u"EstimatedCostCurrencyId_RU", base);
    Put(row, u"EstimatedExpensesCurrencyId_RU", base);
    // The members are read back so that the getters show the zeroed hours rather than those of the
    // copied source. The row must already hold the result of WriteRow at this point, since every
    // member is overwritten from it.
    ReadTaskMembers(row);
    VBLHierarchyItemWithLevel::PrepareInsert(row);
}

// Updates through a second, narrower row set, because writing the loaded row whole would put back
// the hours as they were when this task was read and lose what others have added since.
void VBLTask::DoUpdate() {
    // Every column but the key and those that other requests change at the same time.
    Row& row = GetRow();
    const ISQLRowDefinition& definition = *row.GetRowSet().GetRowDefinition();
    VSQLFieldList fields;
    for (int f = 0; f < definition.GetFieldCount(); ++f) {
        const String name = definition.FieldName(f);
        if (!definition.IsPrimary(f) && !IsSharedColumn(name))
            fields.AddField(name);
    }
    VSQLRowSet update(GetDatabase(), u"Task", fields);
    Row& values = *update.AddRow();
    // The two rows have different column positions, as the key and shared columns are missing from
    // this one, so values are matched by name and not by index.
    for (int f = 0; f < values.GetFieldCount(); ++f) {
        const String name = update.GetRowDefinition()->FieldName(f);
        Put(values, name.GetText(), row.GetField(name));
    }
    // A result of 0 is taken to mean that the row has gone since it was loaded, and the save is
    // refused instead of passing unnoticed.
    if (GetDatabase()->UpdateWhere(values, WhereEqual(u"Id", GetId())) == 0)
        Refuse(VBLErrorCode::NULL_OBJECT, u"DoUpdate", u"Task does not exist.");
}

// --- Accessors ---

String VBLTask::GetName() {
    // Load comes first here and in the plain accessors below, as the members hold only defaults
    // until the row is read. The setters load before assigning for a further reason: a later first
    // read would overwrite the new value. MarkDirty is what makes Save write it.
    Load();
    return m_name;
}

// An empty name is refused before anything changes. With refresh, the stored subtasks are rebuilt
// and saved at once, while this task's own new name still waits for Save. Without it, the subtasks
// keep the old name in their hierarchy names until RefreshHierarchyTaskNames is called.
void VBLTask::SetName(const String& name, bool refresh) {
    if (name.IsEmpty())
        Refuse(VBLErrorCode::EMPTY_TEXT, u"SetName", u"Name cannot be empty.");
    Load();
    m_name = name;
    MarkDirty();
    if (refresh)
        RefreshHierarchyTaskNames();
}

String VBLTask::GetTaskCode() {
    Load();
    return m_taskCode;
}

void VBLTask::SetTaskCode(const String& code) {
    Load();
    m_taskCode = code;
    MarkDirty();
}

String VBLTask::GetDescription() {
    Load();
    return m_description;
}

void VBLTask::SetDescription(const String& description) {
    Load();
    m_description = description;
    MarkDirty();
}

bool VBLTask::GetTimeEntryAllowed() {
    Load();
    return m_timeEntryAllowed;
}

void VBLTask::SetTimeEntryAllowed(bool allowed) {
    Load();
    m_timeEntryAllowed = allowed;
    MarkDirty();
}

VSQLDatum VBLTask::GetEstimatedHours() {
    Load();
    return m_estimatedHours;
}

void VBLTask::SetEstimatedHours(const VSQLDatum& hours) {
    // An estimate of negative hours would take hours off the project's roll-up.
    if (!hours.IsNull() && NumberOrZero(hours) < 0)
        ThrowBLSoft(VBLErrorCode::BELOW_MINIMUM, u"VBLTask", u"SetEstimatedHours",
                    u"Value less than minimum.");
    Load();
    // Null clears the estimate and is kept as a typed null, not turned into 0.
    m_estimatedHours =
        hours.IsNull() ? VSQLDatum(VSQLNumeric(SQL_NULLABLE)) : Numeric(NumberOrZero(hours));
    MarkDirty();
}

VBLMoney VBLTask::GetEstimatedCost() {
    Load();
    return m_estimatedCost;
}

void VBLTask::SetEstimatedCost(const VBLMoney& cost) {
    Load();
    m_estimatedCost = cost;
    MarkDirty();
}

VBLMoney VBLTask::GetEstimatedExpenses() {
    Load();
    return m_estimatedExpenses;
}

void VBLTask::SetEstimatedExpenses(const VBLMoney& expenses) {
    Load();
    m_estimatedExpenses = expenses;
    MarkDirty();
}

VBLDateRange VBLTask::GetEntryDateRange() {
    Load();
    return m_entryRange;
}

void VBLTask::SetEntryDateRange(const VBLDateRange& range) {
    Load();
    m_entryRange = range;
    MarkDirty();
}

VBLDateRange VBLTask::GetExpenseEntryDateRange() {
    Load();
    return m_expenseEntryRange;
}

void VBLTask::SetExpenseEntryDateRange(const VBLDateRange& range) {
    Load();
    m_expenseEntryRange = range;
    MarkDirty();
}

int VBLTask::GetClosedCount() {
    Load();
    return m_closedCount;
}

// Sets the count alone and leaves the closed flag as it is. Save works the count out again from
// the parent when the task is new and not a copy, has moved, or has had its closed flag changed,
// and then replaces a value set here.
void VBLTask::SetClosedCount(int count) {
    Load();
    m_closedCount = count;
    MarkDirty();
}

int VBLTask::GetBillable() {
    Load();
    return m_billable;
}

void VBLTask::SetBillable(int billable) {
    Load();
    m_billable = billable;
    MarkDirty();
}

bool VBLTask::GetApprovalRequired() {
    Load();
    return m_approvalRequired;
}

void VBLTask::SetApprovalRequired(bool required) {
    Load();
    m_approvalRequired = required;
    MarkDirty();
}

int VBLTask::GetAssignmentFlag() {
    Load();
    return m_assignmentFlag;
}

void VBLTask::SetApplyChangesToSubTasks(bool apply) {
    Load();
    // The flag holds two independent bits, 1 for this choice and 2 for replacing assignments.
    // Clearing masks only its own bit: a flag of 3 becomes 2 here, and the other setter would turn
    // it into 1.
    m_assignmentFlag = apply ? (m_assignmentFlag | 1) : (m_assignmentFlag & ~1);
    MarkDirty();
}

void VBLTask::SetReplaceSubTaskAssignments(bool replace) {
    Load();
    m_assignmentFlag = replace ? (m_assignmentFlag | 2) : (m_assignmentFlag & ~2);
    MarkDirty();
}

VSQLDatum VBLTask::GetProjectId() {
    Load();
    return m_projectId;
}

// Leaves the parent as it is. For a stored task, Save compares the new project with the stored one
// and treats a difference as a move of the whole subtree.
void VBLTask::SetProjectId(const VSQLDatum& projectId) {
    Load();
    m_projectId = Reference(projectId);
    MarkDirty();
}

// This is the value as of the last read. There is no setter, and hours that other requests have
// added since then do not show here, which is why Delete reads its figure from the database again.
VSQLDatum VBLTask::GetActualHours() {
    Load();
    return m_actualHours;
}

VSQLDatum VBLTask::GetActualHoursRolledUp() {
    Load();
    return m_actualHoursRU;
}

VSQLDatum VBLTask::GetEstimatedHoursRolledUp() {
    Load();
    return m_estimatedHoursRU;
}

VBLMoney VBLTask::GetEstimatedCostRolledUp() {
    Load();
    return m_estimatedCostRU;
}

VBLMoney VBLTask::GetEstimatedExpensesRolledUp() {
    Load();
    return m_estimatedExpensesRU;
}

// Index runs from 0 to 9. Asking for a value does not mark the task dirty;
// SetUserDefinedFieldValue does.
VBLUserDefinedFieldValue& VBLTask::GetUserDefinedFieldValue(unsigned int index) {
    if (index >= 10)
        Refuse(VBLErrorCode::OUT_OF_RANGE, u"GetUserDefinedFieldValue", u"Invalid index.");
    return m_fields.Get(GetDatabase(), GetRow(), index);
}

void VBLTask::SetUserDefinedFieldValue(unsigned int index, const VBLUserDefinedFieldValue& value) {
    if (index >= 10)
        Refuse(VBLErrorCode::OUT_OF_RANGE, u"SetUserDefinedFieldValue", u"Invalid index.");
    m_fields.Set(GetDatabase(), GetRow(), index, value);
    MarkDirty();
}

// --- The tree ---

void VBLTask::LoadParent() {
    if (m_parentLoaded)
        return;
    const VSQLDatum parentId = GetParentId();
    // A task without a parent gets a null task object rather than no object, so once this has run
    // callers can dereference m_parent and need only test IsNull.
    m_parent = parentId.IsNull() ? std::make_unique<VBLTask>(GetDatabase())
                                 : std::make_unique<VBLTask>(GetDatabase(), parentId);
    if (!m_parent->IsNull())
        m_parent->Load();
    // Set last, so that if reading the parent throws, the next call tries again instead of using a
    // half-made parent.
    m_parentLoaded = true;
}

void VBLTask::GetParent(VBLTask& parent) {
    LoadParent();
    parent = *m_parent;
}

void VBLTask::SetParent(VBLTask& parent) {
    Load();
    // The own closed flag is read against the parent it was stored under.
    if (!IsNull())
        LoadClosedState();
    SetParentWithLevels(parent);
    m_parent = std::make_unique<VBLTask>(parent);
    m_parentLoaded = true;
    // The project follows the parent. A null parent therefore clears it, and a task made top-level
    // needs SetProjectId after this call, not before.
    m_projectId = parent.IsNull() ? NullReference() : parent.GetProjectId();
    MarkDirty();
}

// Turns this object into an unsaved copy of source. The m_copied mark tells Save to keep the
// copied closed count instead of taking one from the parent, and the parent cache is dropped
// because it belonged to this object's earlier state.
void VBLTask::CopyAsNew(VBLTask& source) {
    source.Load();
    VBLHierarchyItem::CopyAsNew(source);
    m_copied = true;
    ReadTaskMembers(GetRow());
    m_fields = source.m_fields;
    m_parent.reset();
    m_parentLoaded = false;
    m_closedComputed = false;
    // The source must load its assignments before they are copied, or an unread list would be
    // taken over and marked as loaded. The dirty mark makes Save store them for the new task.
    source.LoadUserAssignments();
    m_assignments = source.m_assignments;
    m_assignmentsLoaded = true;
    m_assignmentsDirty = true;
}

// A given prefix is the parent's full name and saves the walk up the tree. Without one, the stored
// text is returned while the task is clean, and otherwise the name is rebuilt and kept in the
// member, without marking the task dirty.
String VBLTask::GetHierarchyTaskName(const String* prefix) {
    Load();
    if (!prefix && !IsDirty() && !m_hierarchyTaskName.IsEmpty())
        return m_hierarchyTaskName;
    String text;
    const VSQLDatum parentId = GetParentId();
    if (prefix) {
        text = *prefix;
        text += u" / ";
    } else if (!parentId.IsNull()) {
        // The names of the ancestors, the root's first.
        VSQLDatum at = parentId;
        // Each turn puts one more ancestor in front. For "Plans" under "Design" under "Site" the
        // text becomes "Design / ", then "Site / Design / ", and the result is "Site / Design /
        // Plans". The depth limit ends the walk even if the stored parents form a loop.
        for (int depth = 0; !at.IsNull() && depth <= maxLevels; ++depth) {
            VBLTask ancestor(GetDatabase(), at);
            String above = ancestor.GetName();
            above += u" / ";
            above += text;
            text = above;
            at = ancestor.GetParentId();
        }
    }
    text += m_name;
    m_hierarchyTaskName = text;
    return text;
}

// Works down the tree, handing each child its parent's new full name. Letting a child look its
// ancestors up instead would read this task's row, which may still hold the old name.
void VBLTask::RefreshHierarchyTaskNames(const String* prefix) {
    const String name = GetHierarchyTaskName(prefix);
    if (IsNull())
        return;
    for (const VSQLDatum& id : ReadChildIds()) {
        VBLTask child(GetDatabase(), id);
        child.Load();
        // The rebuilt name alone does not make the child dirty, and Save would then skip writing
        // it.
        child.MarkDirty();
        child.RefreshHierarchyTaskNames(&name);
        child.Save();
    }
}

std::vector<VSQLDatum> VBLTask::ReadChildIds() {
    std::vector<VSQLDatum> ids;
    // Whole rows: the data layer pages only those.
    VSQLRowSet rows(GetDatabase(), u"Task");
    const VSQLSortOrder order =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(String(u"Id"))});
    const VSQLQuery children = WhereEqual(u"ParentId", Reference(GetId()));
    // A page at a time, so that a wide tree is not read at once.
    constexpr int page = 256;
    // The Id order keeps the pages from overlapping. A page that is not full is the last: 600
    // children come as 256, 256 and 88, while exactly 512 take a third, empty read before the loop
    // ends.
    for (int first = 0;; first += page) {
        rows.Select(children, &order, first, page);
        for (int i = 0; i < rows.GetRowCount(); ++i)
            ids.push_back(rows.GetRow(i).GetField(u"Id"));
        if (rows.GetRowCount() < page)
            break;
    }
    return ids;
}

// --- Saving ---

void VBLTask::Save() {
    VBLTransaction action(GetDatabase());
    VBLTransaction::Record(*this);
    Load();
    const bool isNew = IsNull();
    // A new task takes its count from its parent; a copy keeps the count it was copied with.
    if (isNew && !m_copied)
        LoadClosedState();
    // A stored task given another parent or project moves with its subtree.
    StoredPlace from;
    // The stored place is read only for a changed task that already has a row. In other cases from
    // keeps its initial state, and the move test below depends on its found mark.
    if (!isNew && IsDirty())
        from = ReadStoredPlace();
    const bool moved = from.found && (!SameId(from.parentId, Reference(GetParentId())) ||
                                      !SameId(from.projectId, m_projectId));
    // SetParent has already read the closed flag, but a task moved by SetProjectId alone may not
    // have. The flag is then taken from the stored place, because below it is added to the new
    // parent's count.
    if (moved && !m_closedComputed) {
        m_closed = from.closed;
        m_closedStored = from.closed;
        m_closedComputed = true;
    }
    const bool closedChanged = m_closedComputed && m_closed != m_closedStored;
    if ((isNew && !m_copied) || closedChanged || moved) {
        LoadParent();
        const int above = m_parent->IsNull() ? 0 : m_parent->GetClosedCount();
        // The count is the parent's plus one if this task is itself closed: under a parent with 2,
        // a closed task has 3 and an open one 2. This must come before the dirty test, as
        // SetClosedCount is what gets an otherwise unchanged task written.
        const int count = above + (m_closed ? 1 : 0);
        if (count != m_closedCount)
            SetClosedCount(count);
    }
    if (IsDirty()) {
        // The name is built when first needed; a renamed task rebuilds it on request, a moved
        // one at once.
        if (m_hierarchyTaskName.IsEmpty() || moved)
            GetHierarchyTaskName();
        {
            // Names must be unique among tasks with the same parent. Top-level tasks need the IS
            // NULL form, since an SQL comparison with NULL matches nothing, and a stored task
            // leaves its own row out so that it does not clash with itself.
            VSQLRowSet same(GetDatabase(), u"Task");
            const VSQLDatum parentId = GetParentId();
            VSQLQuery condition =
                WhereAnd(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(m_name)),
                         parentId.IsNull() ? WhereIsNull(u"ParentId")
                                           : WhereEqual(u"ParentId", Reference(parentId)));
            if (!isNew)
                condition = WhereAnd(condition, WhereNotEqual(u"Id", Reference(GetId())));
            if (same.Count(&condition) > 0)
                Refuse(VBLErrorCode::ALREADY_EXISTS, u"Save", u"Record already exists.");
        }
        VBLObject::Save();
    }
    // A moved task passes on the shift in its closed count: stored with 1 and now at 3, it gives
    // 2. The two branches exclude each other, so one save does not apply a change of count twice.
    // A new task needs neither.
    if (moved)
        CarryMove(from, m_closedCount - from.closedCount);
    else if (closedChanged && !isNew)
        UpdateClosedCount();
    // From here the flag counts as stored, so a second Save sees no change. Assignments follow the
    // row, because a new task's row has to exist before they can refer to it.
    m_closedStored = m_closed;
    if (m_assignmentsDirty)
        SaveUserAssignments();
    action.Commit();
}

void VBLTask::SaveAll() {
    Load();
    Save();
}

// Deleting a null task does nothing. For a stored one, the parent and the rolled-up hours are
// gathered first, as neither can be read from the row once it is gone.
void VBLTask::Delete() {
    if (IsNull())
        return;
    VBLTransaction action(GetDatabase());
    VBLTransaction::Record(*this);
    Load();
    LoadParent();
    VBLTask parent(*m_parent);
    VSQLFieldList fields;
    fields.AddField(u"ActualHours_RU");
    VSQLRowSet stored(GetDatabase(), u"Task", fields);
    stored.Select(WhereEqual(u"Id", GetId()));
    // Read from the database rather than from m_actualHoursRU, since other requests may have added
    // hours after this task was loaded.
    const double hours =
        stored.GetRowCount() > 0 ? NumberOrZero(stored.GetRow(0).GetField(u"ActualHours_RU")) : 0.0;
    {
        // Recorded while the task's row still exists, before the delete below.
        VBLTaskTreeContext context(GetDatabase(), m_projectId, GetId());
        RecordAssignmentRemoval(context, true);
    }
    VBLObject::Delete();
    // The parent gives up the hours that came from this task: 12.5 rolled-up hours are added as
    // -12.5.
    if (!parent.IsNull())
        parent.AddRolledUpActualHours(Numeric(-hours));
    action.Commit();
}

// Returns a function that puts back the state held at the time of the call, the base class's part
// first. It captures this, so the task must outlive it.
std::function<void()> VBLTask::CaptureState() {
    return [this, base = VBLHierarchyItemWithLevel::CaptureState(), stored = m_closedStored,
            assignmentsDirty = m_assignmentsDirty, closedCount = m_closedCount] {
        base();
        m_closedStored = stored;
        m_assignmentsDirty = assignmentsDirty;
        m_closedCount = closedCount;
    };
}

// --- Copies of subtrees ---

void VBLTask::CopyChildren(VBLTask& source) {
    // The copies are stored below this task, so it must have an Id of its own first.
    if (IsNull())
        Refuse(VBLErrorCode::NULL_OBJECT, u"CopyChildren", u"Parent object is null.");
    VBLHierarchyItemWithLevel::CopyChildren(source);
}

// Makes the copy but does not store it. SaveCopy does that after the copy has been given its
// place.
std::unique_ptr<VBLHierarchyItemWithLevel> VBLTask::NewCopyOf(const VSQLDatum& originalId) {
    VBLTask original(GetDatabase(), originalId);
    auto copy = std::make_unique<VBLTask>(GetDatabase());
    copy->CopyAsNew(original);
    return copy;
}

void VBLTask::SaveCopy(VBLHierarchyItemWithLevel& copy) {
    auto& task = static_cast<VBLTask&>(copy);
    // The copy joins this task's project, whichever one the original belongs to. Its hierarchy
    // name is rebuilt explicitly because CopyAsNew brought the original's along, and for a new
    // task Save builds a name only when it is empty.
    task.m_projectId = GetProjectId();
    // The copy's ancestors are stored: its name runs from this task's root.
    task.GetHierarchyTaskName();
    task.Save();
}

// Renumbers the direct children by the positions the callback gives and carries their subtrees
// along. Returns empty text on success and otherwise a message; every child is checked before the
// first row is written, so a refusal leaves the stored order unchanged.
String VBLTask::SortChildren(
    const std::function<bool(const String& childLevel, int& position)>& position) {
    ISQLDatabase* database = GetDatabase();
    const String level = GetHierarchyLevel();
    const size_t length = level.GetLength();
    VSQLRowSet rows(database, u"Task");
    const VSQLSortOrder order =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"HierarchyLevel")});
    // The prefix match finds all descendants, not only the children. Sorting by level puts a child
    // ahead of its own subtree, so the name used in a message below is the child's.
    rows.Select(WhereAnd(WhereLike(u"HierarchyLevel", VSQLChar::VSQLCharFromValue(level + u"%")),
                         WhereNotEqual(u"Id", GetId())),
                &order, 0, -1);
    VSQLTransaction transaction(database);
    std::map<String, int> positions; // child level -> new position
    std::set<int> taken;
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        Row& row = rows.GetRow(i);
        const String current = row.GetField(u"HierarchyLevel").ValueString().Trim();
        const std::u16string_view view = current.GetView();
        // One level is five digits and a dot, six characters; anything shorter than this task's
        // level plus one more is not a descendant.
        if (view.size() < length + 6)
            continue;
        const String child(view.substr(0, length + 6));
        const String rest(view.substr(length + 6));
        auto known = positions.find(child);
        // The callback is asked once for each child, and the rows of its subtree reuse the answer.
        if (known == positions.end()) {
            const String name = row.GetField(u"Name").ValueString();
            int posted = 0;
            if (!position(child, posted))
                return u"Missing sort value for \"" + name + u"\" (" + child + u")";
            // A position must fit the five digits of a level, and no two children may share one,
            // or their subtrees would merge under the same level.
            if (posted < 0 || posted > 99999 || !taken.insert(posted).second)
                return u"Invalid sort value for \"" + name + u"\" (" + child + u")";
            known = positions.emplace(child, posted).first;
        }
        String moved;
        // Only the child's own part changes. With this task at "00001." and a new position of 7,
        // "00001.00003.00002." becomes "00001.00007.00002.".
        moved.Printf(u"%s%05u.%s", level.GetText(), static_cast<unsigned>(known->second),
                     rest.GetText());
        row.GetField(u"HierarchyLevel").SetValue(moved);
    }
    if (rows.GetRowCount() > 0)
        rows.Update();
    transaction.Commit();
    return String();
}
