/*
 * Loads, changes and saves one project whose state is split into parts, each with a loaded flag
 * and a dirty flag. A getter loads its part on first use. A setter that replaces a whole set skips
 * the read, while one that changes a single value loads the part first. Save runs the part savers
 * in a fixed order: the project row comes first because it yields the Id that the root task and
 * the link rows refer to, and the billing follows the assignments and roles because those add
 * default rates to it. A null Id marks a new project and steers both the loaders, towards
 * defaults, and SaveProject, towards an insert.
 */
#include "business/projects/VBLProject.h"

#include "base/VPointerArray.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/sources/VDSException.h"

using Vantrel::String;

namespace {

// Marked noreturn, so a check is a single statement and the code after it can rely on the checked
// condition.
[[noreturn]] void Refuse(uint16_t code, const char16_t* text) {
    throw VBLObjectSoftException(code, text);
}

VSQLDatum NullRef() {
    return VSQLReference(SQL_NULLABLE);
}

VSQLDatum IntValue(int value) {
    return VSQLInt::VSQLIntFromValue(value);
}

// The Ids of the elements of a set keyed by Id, in ascending key order.
template <class Set>
std::vector<VSQLDatum> IdsOf(Set& set) {
    std::vector<VSQLDatum> ids;
    for (unsigned int i = 0; i < set.GetCount(); ++i)
        ids.push_back(set.GetObjectAt(i).GetId());
    return ids;
}

// The column of the rows of the table whose ProjectId is the project's.
std::vector<VSQLDatum> LinkIds(ISQLDatabase* database, const char16_t* table,
                               const char16_t* column, const VSQLDatum& projectId) {
    // Only the asked column is fetched. A project without rows in the table gives an empty vector,
    // not an error.
    VSQLFieldList fields;
    fields.AddField(column);
    VSQLRowSet rows(database, table, fields);
    rows.Select(WhereEqual(u"ProjectId", projectId));
    std::vector<VSQLDatum> ids;
    for (int i = 0; i < rows.GetRowCount(); ++i)
        ids.push_back(rows.GetRow(i).GetField(column));
    return ids;
}

} // namespace

// --- Construction and copying ---

VBLProject::VBLProject(ISQLDatabase* database)
    : m_database(database), m_row(database, u"Project"), m_rootTask(database), m_billing(this),
      m_assignments(database), m_roles(database), m_activities(database), m_leader(database),
      m_clientUser(database) {}

// A null Id leaves m_id null, so the object behaves as a new project. Nothing is read here, so an
// Id that no row has is noticed only when the row or the root task is first loaded.
VBLProject::VBLProject(ISQLDatabase* database, const VSQLDatum& id) : VBLProject(database) {
    if (!id.IsNull())
        m_id = VSQLReference::VSQLReferenceFromValue(id.Value(), SQL_NULLABLE);
}

// Delegating first builds every part on the source's database; the assignment then fills them in.
VBLProject::VBLProject(const VBLProject& other) : VBLProject(other.m_database) {
    *this = other;
}

VBLProject& VBLProject::operator=(const VBLProject& other) {
    if (this == &other)
        return *this;
    // The database is not among the copied members, so the target keeps its own. The row comes
    // along, so a value already written into it, such as the task rate Id, is carried over even
    // when unsaved. A method set to 2 while the row still says 1 arrives as 1.
    CopyState(other);
    // The leader, client user and method as the row holds them.
    if (m_loaded[ROW])
        ReadRowMembers();
    return *this;
}

VBLProject::~VBLProject() = default;

// Copies m_leader, m_clientUser and m_method as they stand, unsaved values included. Save depends
// on this for its snapshot. A new member that takes part in saving must be added here, or a failed
// save will not restore it.
void VBLProject::CopyState(const VBLProject& other) {
    m_row.Assign(other.m_row);
    m_rootTask = other.m_rootTask;
    m_billing = other.m_billing;
    m_assignments = other.m_assignments;
    m_roles = other.m_roles;
    m_expenseTypes = other.m_expenseTypes;
    m_activities = other.m_activities;
    m_clients = other.m_clients;
    m_leader = other.m_leader;
    m_clientUser = other.m_clientUser;
    for (int i = 0; i < PARTS; ++i) {
        m_loaded[i] = other.m_loaded[i];
        m_dirty[i] = other.m_dirty[i];
    }
    m_id = other.m_id;
    m_method = other.m_method;
    m_copy = other.m_copy;
    m_sourceRootTaskId = other.m_sourceRootTaskId;
}

// Every part of the source is loaded before the assignment. The flags are copied too, and once the
// Id below is null, a part still unloaded would fill itself with a new project's defaults instead
// of the source's data.
void VBLProject::CopyFrom(VBLProject& source) {
    source.LoadProject();
    source.LoadRootTask();
    source.LoadAssignments();
    source.LoadRoles();
    source.LoadExpenseTypes();
    source.LoadActivities();
    source.LoadClients();
    *this = source;
    // Cleared after the assignment, which has just brought in the source's Id. From here on IsNew
    // is true, and SaveProject inserts instead of updating the source's row.
    m_id = NullRef();
    // Only the root is copied now. Its children are copied in SaveRootTask, which finds them
    // through the source root's Id kept below.
    VBLTask root(m_database);
    root.CopyAsNew(source.m_rootTask);
    m_rootTask = root;
    m_copy = true;
    m_sourceRootTaskId = source.m_rootTask.GetId();
    m_billing.Copy(source.m_billing);
    // All parts were loaded from the source, so no loader will mark them dirty. Without this the
    // savers would skip them and the new project would get neither a row nor links.
    for (bool& dirty : m_dirty)
        dirty = true;
}

// --- The row ---

Row& VBLProject::ProjectRow() {
    LoadProject();
    return m_row.GetRow(0);
}

// Runs once per object: a second call returns at once, so values set since the first load are not
// overwritten. If the record is missing the loaded flag stays false, and the next call reads
// again.
void VBLProject::LoadProject() {
    if (m_loaded[ROW])
        return;
    if (!IsNew()) {
        m_row.Select(WhereEqual(u"Id", m_id));
        if (m_row.GetRowCount() == 0)
            Refuse(VBLErrorCode::RECORD_MISSING,
                   u"VBLProject::LoadProject - Record does not exist.");
    } else {
        // A new project is assigned to everybody, without cost allocation.
        m_row.RemoveAllRows();
        Row& row = *m_row.AddRow();
        row.GetField(u"ProjectLeaderId").Assign(NullRef());
        row.GetField(u"ClientUserId").Assign(NullRef());
        AssignConverted(row.GetField(u"AllAssignments"), IntValue(1));
        AssignConverted(row.GetField(u"ClientBillingAllocationMethod"),
                        IntValue(COST_ALLOCATION_NONE));
        // SaveProject returns early when the row is clean, so this flag is what gets a new project
        // inserted and given its Id, even if no setter was called.
        m_dirty[ROW] = true;
    }
    m_loaded[ROW] = true;
    ReadRowMembers();
}

// Neither m_id nor the dirty flag is touched. Leader, client user and method are reread, so values
// set earlier and not saved are replaced by those of the given row.
void VBLProject::TakeRow(const Row& row) {
    m_row.RemoveAllRows();
    m_row.AddRowObject(row);
    m_loaded[ROW] = true;
    ReadRowMembers();
}

// Requires a row at index 0 and overwrites the three members without looking at the dirty flag. A
// null column becomes a user object without an Id, which SaveProject writes back as null.
void VBLProject::ReadRowMembers() {
    const Row& row = m_row.GetRow(0);
    const VSQLDatum leader = row.GetField(u"ProjectLeaderId");
    const VSQLDatum client = row.GetField(u"ClientUserId");
    m_leader = leader.IsNull() ? VBLUser(m_database) : VBLUser(m_database, leader);
    m_clientUser = client.IsNull() ? VBLUser(m_database) : VBLUser(m_database, client);
    m_method = row.GetField(u"ClientBillingAllocationMethod").ValueInt();
}

VSQLDatum VBLProject::GetTaskRateId() {
    return ProjectRow().GetField(u"TaskRateId");
}

// Writes straight into the row, unlike the leader, client user and method setters, whose values
// wait in members until SaveProject moves them.
void VBLProject::SetTaskRateId(const VSQLDatum& id) {
    AssignConverted(ProjectRow().GetField(u"TaskRateId"), id);
    m_dirty[ROW] = true;
}

VBLUser VBLProject::GetProjectLeader() {
    LoadProject();
    return m_leader;
}

void VBLProject::SetProjectLeader(const VBLUser& leader) {
    // The load has to come first: a later one would go through ReadRowMembers and replace the
    // leader just set. The same holds for the client user and the method.
    LoadProject();
    m_leader = leader;
    m_dirty[ROW] = true;
}

VBLUser VBLProject::GetClientUser() {
    LoadProject();
    return m_clientUser;
}

void VBLProject::SetClientUser(const VBLUser& user) {
    LoadProject();
    m_clientUser = user;
    m_dirty[ROW] = true;
}

int VBLProject::GetClientBillingAllocationMethod() {
    LoadProject();
    return m_method;
}

void VBLProject::SetClientBillingAllocationMethod(int method) {
    LoadProject();
    // Only the member changes. The row keeps the stored method, and SaveProject compares the two
    // to see whether the method was changed.
    m_method = method;
    m_dirty[ROW] = true;
}

// --- The root task ---

void VBLProject::LoadRootTask() {
    // A stored project reads just the Id of its parentless task and builds the task object from
    // it. A new project gets a root in memory that is marked dirty, so the next save stores it.
    if (m_loaded[ROOT_TASK])
        return;
    if (!IsNew()) {
        VSQLFieldList fields;
        fields.AddField(u"Id");
        VSQLRowSet rows(m_database, u"Task", fields);
        rows.Select(WhereAnd(WhereEqual(u"ProjectId", m_id), WhereIsNull(u"ParentId")));
        if (rows.GetRowCount() == 0)
            Refuse(VBLErrorCode::RECORD_MISSING,
                   u"VBLProject::LoadRootTask - Record does not exist.");
        m_rootTask = VBLTask(m_database, rows.GetRow(0).GetField(u"Id"));
    } else {
        // Everybody may work on a new project's tasks.
        VBLTask root(m_database);
        VBLTaskAssignmentSet everybody(m_database);
        everybody.SetAllAssignmentState(VBLAllAssignment(m_database), ASSIGNMENT_ALLOW);
        root.SetUserAssignments(everybody);
        m_rootTask = root;
        m_dirty[ROOT_TASK] = true;
    }
    m_loaded[ROOT_TASK] = true;
}

VBLTask& VBLProject::GetRootTask() {
    // Refuses before loading, so no default root is created for a new project. The accessors below
    // go through Root instead, which serves new projects as well.
    if (IsNew())
        Refuse(VBLErrorCode::NULL_OBJECT, u"VBLProject::GetRootTask - Project is null.");
    LoadRootTask();
    return m_rootTask;
}

VBLTask& VBLProject::Root() {
    LoadRootTask();
    return m_rootTask;
}

// The dirty flag is set after the change has run, so a change that throws, such as a refused name,
// does not itself mark the part dirty.
void VBLProject::ChangeRoot(const std::function<void(VBLTask&)>& change) {
    change(Root());
    m_dirty[ROOT_TASK] = true;
}

// Even a getter loads the root task; on a new project the first such call creates the default
// root.
String VBLProject::GetName() {
    return Root().GetName();
}
void VBLProject::SetName(const String& name) {
    ChangeRoot([&](VBLTask& root) { root.SetName(name, true); });
}
String VBLProject::GetCode() {
    return Root().GetTaskCode();
}
void VBLProject::SetCode(const String& code) {
    ChangeRoot([&](VBLTask& root) { root.SetTaskCode(code); });
}
String VBLProject::GetDescription() {
    return Root().GetDescription();
}
void VBLProject::SetDescription(const String& description) {
    ChangeRoot([&](VBLTask& root) { root.SetDescription(description); });
}
void VBLProject::SetTimeEntryAllowed(bool allowed) {
    ChangeRoot([&](VBLTask& root) { root.SetTimeEntryAllowed(allowed); });
}
void VBLProject::SetEstimatedHours(const VSQLDatum& hours) {
    ChangeRoot([&](VBLTask& root) { root.SetEstimatedHours(hours); });
}
void VBLProject::SetEstimatedCost(const VBLMoney& cost) {
    ChangeRoot([&](VBLTask& root) { root.SetEstimatedCost(cost); });
}
VBLMoney VBLProject::GetEstimatedExpenses() {
    return Root().GetEstimatedExpenses();
}
void VBLProject::SetEstimatedExpenses(const VBLMoney& expenses) {
    ChangeRoot([&](VBLTask& root) { root.SetEstimatedExpenses(expenses); });
}
VBLDateRange VBLProject::GetEntryDateRange() {
    return Root().GetEntryDateRange();
}
void VBLProject::SetEntryDateRange(const VBLDateRange& range) {
    ChangeRoot([&](VBLTask& root) { root.SetEntryDateRange(range); });
}
VBLDateRange VBLProject::GetExpenseEntryDateRange() {
    return Root().GetExpenseEntryDateRange();
}
void VBLProject::SetExpenseEntryDateRange(const VBLDateRange& range) {
    ChangeRoot([&](VBLTask& root) { root.SetExpenseEntryDateRange(range); });
}
void VBLProject::SetClosed(bool closed) {
    ChangeRoot([&](VBLTask& root) { root.SetClosed(closed); });
}
bool VBLProject::GetApprovalRequired() {
    return Root().GetApprovalRequired();
}
void VBLProject::SetApprovalRequired(bool required) {
    ChangeRoot([&](VBLTask& root) { root.SetApprovalRequired(required); });
}

VBLUserDefinedFieldValue& VBLProject::GetInfoField(unsigned int index) {
    // Tested before the root task is loaded, so a refused index reads nothing. Index 9 passes and
    // 10 is refused; a negative argument turns into a very large unsigned number and is refused
    // too.
    if (index >= 10)
        Refuse(VBLErrorCode::OUT_OF_RANGE, u"VBLProject::GetInfoField - Invalid index.");
    // The caller gets a reference and may change the value without passing through ChangeRoot, so
    // the part's dirty flag does not show it. SaveRootTask therefore also asks the task itself
    // whether it is dirty.
    return Root().GetUserDefinedFieldValue(index);
}

void VBLProject::SetInfoField(unsigned int index, const VBLUserDefinedFieldValue& value) {
    if (index >= 10)
        Refuse(VBLErrorCode::OUT_OF_RANGE, u"VBLProject::SetInfoField - Invalid index.");
    ChangeRoot([&](VBLTask& root) { root.SetUserDefinedFieldValue(index, value); });
}

void VBLProject::UpdateRollUp() {
    Root().UpdateRollUp();
}

// --- The other parts ---

void VBLProject::LoadAssignments() {
    // Users and departments come from link tables, but "everybody" is a column of the project row,
    // so loading the assignments of a stored project loads the row as well.
    if (m_loaded[ASSIGNMENTS])
        return;
    VBLAllAssignmentSet everybody;
    if (!IsNew()) {
        VBLUserAssignmentSet users;
        for (const VSQLDatum& id : LinkIds(m_database, u"UserProjectAssignments", u"UserId", m_id))
            users.Add(VBLUserAssignment(VBLUser(m_database, id)));
        VBLDepartmentAssignmentSet departments;
        for (const VSQLDatum& id : LinkIds(m_database, u"UnitProjectAssignments", u"UnitId", m_id))
            departments.Add(VBLDepartmentAssignment(VBLUnit(m_database, id)));
        if (ProjectRow().GetField(u"AllAssignments").Value() == 1)
            everybody.Add(VBLAllAssignment(m_database));
        m_assignments.SetUserAssignmentSet(users);
        m_assignments.SetDepartmentAssignmentSet(departments);
    } else {
        everybody.Add(VBLAllAssignment(m_database));
        // Marked dirty so that SaveAssignments runs for a new project and gives everybody a
        // billing type.
        m_dirty[ASSIGNMENTS] = true;
    }
    m_assignments.SetAllAssignmentSet(everybody);
    m_loaded[ASSIGNMENTS] = true;
}

VBLProjectAssignmentSet VBLProject::GetAssignmentSet() {
    LoadAssignments();
    return m_assignments;
}

void VBLProject::SetAssignmentSet(const VBLProjectAssignmentSet& set) {
    // Counts as loaded without any read, because the whole set is replaced; otherwise the next
    // getter would load the stored set over the new one. The role, expense type, activity and
    // client setters work the same way.
    m_loaded[ASSIGNMENTS] = true;
    m_assignments = set;
    m_dirty[ASSIGNMENTS] = true;
}

void VBLProject::LoadRoles() {
    if (m_loaded[ROLES])
        return;
    // A new project has no default roles: the set stays as it is and the part stays clean, so
    // SaveRoles has nothing to write. Activities are handled alike.
    if (!IsNew()) {
        m_roles.RemoveAll();
        for (const VSQLDatum& id : LinkIds(m_database, u"ProjectRoleMap", u"ProjectRoleId", m_id))
            m_roles.Add(VBLRole(m_database, id));
    }
    m_loaded[ROLES] = true;
}

VBLRoleSet VBLProject::GetRoleSet() {
    LoadRoles();
    return m_roles;
}

void VBLProject::SetRoleSet(const VBLRoleSet& set) {
    m_loaded[ROLES] = true;
    m_roles = set;
    m_dirty[ROLES] = true;
}

void VBLProject::LoadExpenseTypes() {
    if (m_loaded[EXPENSE_TYPES])
        return;
    m_expenseTypes.RemoveAll();
    if (!IsNew()) {
        for (const VSQLDatum& id :
             LinkIds(m_database, u"TaskExpenseAllowed", u"ExpenseTypeId", m_id))
            m_expenseTypes.Add(VBLProjectExpenseType(m_database, id));
    } else {
        // A new project allows every expense type.
        VSQLFieldList fields;
        // The default is the explicit list of expense types that exist at this moment, which
        // SaveExpenseTypes then writes as one link row each.
        fields.AddField(u"Id");
        VSQLRowSet rows(m_database, u"ExpenseType", fields);
        rows.Select();
        for (int i = 0; i < rows.GetRowCount(); ++i)
            m_expenseTypes.Add(VBLProjectExpenseType(m_database, rows.GetRow(i).GetField(u"Id")));
        m_dirty[EXPENSE_TYPES] = true;
    }
    m_loaded[EXPENSE_TYPES] = true;
}

VBLProjectExpenseTypeSet VBLProject::GetExpenseTypeSet() {
    LoadExpenseTypes();
    return m_expenseTypes;
}

void VBLProject::SetExpenseTypeSet(const VBLProjectExpenseTypeSet& set) {
    m_loaded[EXPENSE_TYPES] = true;
    m_expenseTypes = set;
    m_dirty[EXPENSE_TYPES] = true;
}

void VBLProject::LoadActivities() {
    if (m_loaded[ACTIVITIES])
        return;
    if (!IsNew()) {
        m_activities.RemoveAll();
        for (const VSQLDatum& id :
             LinkIds(m_database, u"ProjectActivityAllowed", u"ActivityId", m_id))
            m_activities.Add(VBLActivity(m_database, id));
    }
    m_loaded[ACTIVITIES] = true;
}

VBLActivitySet VBLProject::GetActivitySet() {
    LoadActivities();
    return m_activities;
}

void VBLProject::SetActivitySet(const VBLActivitySet& set) {
    m_loaded[ACTIVITIES] = true;
    m_activities = set;
    m_dirty[ACTIVITIES] = true;
}

void VBLProject::LoadClients() {
    if (m_loaded[CLIENTS])
        return;
    m_clients.RemoveAll();
    if (!IsNew()) {
        VSQLRowSet rows(m_database, u"ProjectClient");
        rows.Select(WhereEqual(u"ProjectId", m_id));
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            m_clients.Add(VBLProjectClient(m_database, row.GetField(u"UnitId"),
                                           row.GetField(u"BillingPercentage")));
        }
    }
    m_loaded[CLIENTS] = true;
}

VBLProjectClientSet VBLProject::GetClientSet() {
    LoadClients();
    return m_clients;
}

void VBLProject::SetClientSet(const VBLProjectClientSet& set) {
    m_loaded[CLIENTS] = true;
    m_clients = set;
    m_dirty[CLIENTS] = true;
    // A method other than None is left alone, and an empty set never changes the method. With None
    // stored and two clients given, the method becomes Single here and SaveClients then refuses
    // the save, because Single takes one client at most.
    if (set.GetCount() > 0) {
        LoadProject();
        if (m_method == COST_ALLOCATION_NONE) {
            m_method = COST_ALLOCATION_SINGLE;
            m_dirty[ROW] = true;
        }
    }
}

// --- Saving ---

void VBLProject::Save() {
    // Loading every part makes the defaults exist and sets their dirty flags, so they are written.
    // A stored project loads nothing here, since a part that was never loaded has no change to
    // save.
    if (IsNew()) {
        LoadProject();
        LoadRootTask();
        LoadAssignments();
        LoadRoles();
        LoadExpenseTypes();
        LoadActivities();
        LoadClients();
    }
    // A failed save leaves the project as it was, Id and flags included, so that the caller
    // can mend it and save again.
    VBLProject before(m_database);
    // CopyState is used rather than assignment, which would reread leader, client user and method
    // from the row and so lose their unsaved values from the snapshot.
    before.CopyState(*this);
    try {
        // Declared inside the try block, so an exception ends the transaction uncommitted before
        // the handler puts the members back.
        VBLTransaction action(m_database);
        SaveProject();
        SaveRootTask();
        SaveAssignments();
        SaveRoles();
        // Placed after SaveAssignments and SaveRoles, so that the billing types and rates they add
        // for assignees and roles belong to this save.
        m_billing.Save();
        SaveExpenseTypes();
        SaveActivities();
        SaveClients();
        action.Commit();
    } catch (...) {
        CopyState(before);
        throw;
    }
    // Cleared only after the commit. A failed save stays a copy, and the retry copies the child
    // tasks again.
    m_copy = false;
}

void VBLProject::SaveProject() {
    // Whether everybody is assigned is stored in the project row, so a changed assignment set
    // makes the row dirty too. This has to happen before the early return below.
    if (m_dirty[ASSIGNMENTS]) {
        const bool everybody = m_assignments.GetAllAssignmentSet().GetCount() > 0;
        AssignConverted(ProjectRow().GetField(u"AllAssignments"), IntValue(everybody ? 1 : 0));
        m_dirty[ROW] = true;
    }
    if (!m_dirty[ROW])
        return;
    Row& row = ProjectRow();
    // Must be read before the row takes the new method further down. With 1 in the row and 2 in
    // m_method the change is restricted, and the entry tables are queried; for 0 to 1 they are
    // not.
    const int oldMethod = row.GetField(u"ClientBillingAllocationMethod").ValueInt();
    if (IsCostAllocationChangeRestricted(oldMethod, m_method) &&
        (HasExpenseEntries() || HasTimesheetEntries()))
        Refuse(VBLErrorCode::ALLOCATION_LOCKED,
               u"The project cost allocation can not be changed if timesheets or expenses "
               u"have been entered against the project.");
    if (!IsCostAllocationMethodAllowed(m_database, m_method))
        Refuse(VBLErrorCode::PROJECT_TYPE_NOT_ALLOWED,
               u"The system preferences do not allow for this type of project ");
    // A user object without an Id stands for "nobody" and is stored as a null reference.
    row.GetField(u"ProjectLeaderId").Assign(m_leader.IsNull() ? NullRef() : m_leader.GetId());
    row.GetField(u"ClientUserId").Assign(m_clientUser.IsNull() ? NullRef() : m_clientUser.GetId());
    AssignConverted(row.GetField(u"ClientBillingAllocationMethod"), IntValue(m_method));

    VBLTransaction action(m_database);
    try {
        if (IsNew()) {
            // The row needs its rate history first.
            m_billing.Save();
            m_row.Insert(1);
            // Taken from the row after the insert. From this point IsNew is false, and the later
            // savers can link their rows to the project.
            m_id = VSQLReference::VSQLReferenceFromValue(row.GetField(u"Id").Value(), SQL_NULLABLE);
        } else {
            m_row.Update();
        }
    } catch (const Vantrel::Database::VDSSoftException& e) {
        // Only an integrity violation is turned into the "already exists" refusal; other database
        // errors pass through unchanged.
        if (e.GetCode() != Vantrel::Database::DS_INTEGRITY)
            throw;
        Refuse(VBLErrorCode::ALREADY_EXISTS, u"VBLProject::SaveProject - Record already exists.");
    }
    action.Commit();
    m_dirty[ROW] = false;
}

void VBLProject::SaveRootTask() {
    // The task can be dirty while the part's flag is not, because GetRootTask and GetInfoField
    // hand out references.
    if (!m_loaded[ROOT_TASK] || !(m_dirty[ROOT_TASK] || m_rootTask.IsDirty()))
        return;
    // The task is tied to the project only now, when SaveProject has already given a new project
    // its Id.
    m_rootTask.SetProject(*this);
    m_rootTask.SaveAll();
    // The children are copied after SaveAll has saved the new root they belong under. The source
    // root is rebuilt from its Id, so the source project object need not exist any more.
    if (m_copy) {
        VBLTask source(m_database, m_sourceRootTaskId);
        m_rootTask.CopyChildren(source);
    }
    m_dirty[ROOT_TASK] = false;
}

void VBLProject::WriteLinks(const char16_t* table, const char16_t* column,
                            const std::vector<VSQLDatum>& ids) {
    // Replaces the stored links instead of comparing them. With 3 and 5 stored and 5 and 9 given,
    // both old rows are deleted, then 5 and 9 are inserted. An empty list leaves just the delete.
    // m_id must be set, since it both selects the old rows and fills the new ones.
    VBLTransaction action(m_database);
    m_database->DeleteWhere(table, WhereEqual(u"ProjectId", m_id));
    VSQLRowSet rows(m_database, table);
    for (const VSQLDatum& id : ids) {
        Row& row = *rows.AddRow();
        row.GetField(u"ProjectId").Assign(m_id);
        row.GetField(column).Assign(id);
    }
    if (rows.GetRowCount() > 0)
        rows.Insert();
    action.Commit();
}

void VBLProject::SaveAssignments() {
    if (!m_dirty[ASSIGNMENTS])
        return;
    VBLTransaction action(m_database);
    VBLUserAssignmentSet users = m_assignments.GetUserAssignmentSet();
    WriteLinks(u"UserProjectAssignments", u"UserId", IdsOf(users));
    // An assignee without billing types books at the project rate.
    for (unsigned int i = 0; i < users.GetCount(); ++i) {
        // The default is added only where the billing has no types for the user, so rates chosen
        // earlier are kept. Departments and "everybody" follow the same rule below.
        VBLUserBillingTypeSet types =
            m_billing.GetUserBillingTypeSet(users.GetObjectAt(i).GetUser());
        if (types.GetCount() == 0) {
            types.Add(VBLBillingTypeProjectRate(m_database));
            m_billing.SetUserBillingTypeSet(types);
        }
    }
    VBLDepartmentAssignmentSet departments = m_assignments.GetDepartmentAssignmentSet();
    WriteLinks(u"UnitProjectAssignments", u"UnitId", IdsOf(departments));
    for (unsigned int i = 0; i < departments.GetCount(); ++i) {
        const VBLDepartment department(m_database, departments.GetObjectAt(i).GetId());
        VBLDepartmentBillingTypeSet types = m_billing.GetDepartmentBillingTypeSet(department);
        if (types.GetCount() == 0) {
            types.Add(VBLBillingTypeProjectRate(m_database));
            m_billing.SetDepartmentBillingTypeSet(types);
        }
    }
    if (m_assignments.GetAllAssignmentSet().GetCount() > 0) {
        VBLBillingTypeSet types = m_billing.GetAllBillingTypeSet();
        if (types.GetCount() == 0) {
            types.Add(VBLBillingTypeProjectRate(m_database));
            m_billing.SetAllBillingTypeSet(types);
        }
    }
    action.Commit();
    m_dirty[ASSIGNMENTS] = false;
}

void VBLProject::SaveRoles() {
    if (!m_dirty[ROLES])
        return;
    VBLTransaction action(m_database);
    WriteLinks(u"ProjectRoleMap", u"ProjectRoleId", IdsOf(m_roles));
    // A role without a rate on the project takes its own rate.
    for (unsigned int i = 0; i < m_roles.GetCount(); ++i) {
        VBLRole& role = m_roles.GetObjectAt(i);
        // The new history has a single entry, the role's own rate, dated at the minimum date so
        // that no earlier period is left without one. A role that already has a history on the
        // project keeps it.
        if (m_billing.GetRoleHistoricalRateSet(role).GetCount() == 0) {
            VBLRateHistory history(m_database);
            history.AddHistoricalObject(VBLRateEntry(role.GetRate(), VSQLDatum::MinDate()));
            m_billing.SetRoleHistoricalRateSet(role, history);
        }
    }
    action.Commit();
    m_dirty[ROLES] = false;
}

void VBLProject::SaveExpenseTypes() {
    if (!m_dirty[EXPENSE_TYPES])
        return;
    WriteLinks(u"TaskExpenseAllowed", u"ExpenseTypeId", IdsOf(m_expenseTypes));
    m_dirty[EXPENSE_TYPES] = false;
}

void VBLProject::SaveActivities() {
    if (!m_dirty[ACTIVITIES])
        return;
    WriteLinks(u"ProjectActivityAllowed", u"ActivityId", IdsOf(m_activities));
    m_dirty[ACTIVITIES] = false;
}

void VBLProject::SaveClients() {
    if (!m_dirty[CLIENTS])
        return;
    // The row may not have been read if only the clients were touched, and m_method would then
    // still be its initial None and refuse valid clients.
    LoadProject();
    // Both checks come before the delete, so a refused set leaves the stored client rows alone.
    // Two clients pass with method 2 or 3 but not with 1.
    if (m_method == COST_ALLOCATION_NONE && m_clients.GetCount() > 0)
        Refuse(VBLErrorCode::CLIENTS_AGAINST_ALLOCATION,
               u"A project with cost allocation 'None' can not have clients.");
    if (m_method == COST_ALLOCATION_SINGLE && m_clients.GetCount() > 1)
        Refuse(VBLErrorCode::CLIENTS_AGAINST_ALLOCATION,
               u"Multiple clients can not be assigned to a project when the cost "
               u"allocation method is 'Single'.");
    VBLTransaction action(m_database);
    // Same replace-all approach as WriteLinks, written out here because each row also carries a
    // billing percentage.
    m_database->DeleteWhere(u"ProjectClient", WhereEqual(u"ProjectId", m_id));
    VSQLRowSet rows(m_database, u"ProjectClient");
    for (unsigned int i = 0; i < m_clients.GetCount(); ++i) {
        VBLProjectClient& client = m_clients.GetObjectAt(i);
        Row& row = *rows.AddRow();
        row.GetField(u"ProjectId").Assign(m_id);
        row.GetField(u"UnitId").Assign(client.GetId());
        AssignConverted(row.GetField(u"BillingPercentage"), client.GetBillingPercentage());
    }
    if (rows.GetRowCount() > 0)
        rows.Insert();
    action.Commit();
    m_dirty[CLIENTS] = false;
}

void VBLProject::Delete() {
    if (IsNew())
        Refuse(VBLErrorCode::NULL_OBJECT, u"VBLProject::Delete - Cannot delete a null Project.");
    VBLTransaction action(m_database);
    m_database->DeleteWhere(u"Project", WhereEqual(u"Id", m_id));
    action.Commit();
    // Reset after the commit, so a delete that throws leaves the object still referring to its
    // row.
    m_id = NullRef();
}

// --- Entries and cost allocation ---

bool VBLProject::HasExpenseEntries() {
    // The null Id is answered first, which lets SaveProject ask about entries for a project that
    // has no row yet.
    if (IsNew())
        return false;
    VSQLRowSet rows(m_database, u"ExpenseEntry");
    const VSQLQuery condition = WhereEqual(u"ProjectId", m_id);
    return rows.Count(&condition) > 0;
}

bool VBLProject::HasTimesheetEntries() {
    if (IsNew())
        return false;
    // An entry on a timesheet row of any task of the project.
    const VSQLQuery tasks =
        WhereInSelect(u"TaskId", u"Task", u"Id", WhereEqual(u"ProjectId", m_id));
    // Timesheet entries carry no project Id that is used here; the path is entry, timesheet row,
    // task, project, built from the inside out as nested selects.
    const VSQLQuery rowsOfTasks = WhereInSelect(u"TaskTimesheetId", u"TaskTimesheet", u"Id", tasks);
    VSQLRowSet rows(m_database, u"TimesheetEntry");
    rows.Select(rowsOfTasks, nullptr, 0, 1);
    return rows.GetRowCount() > 0;
}

bool VBLProject::HasNoEntries() {
    return !HasExpenseEntries() && !HasTimesheetEntries();
}

bool VBLProject::IsCostAllocationChangeRestricted(int oldMethod, int newMethod) {
    auto free = [](int method) {
        return method == COST_ALLOCATION_NONE || method == COST_ALLOCATION_SINGLE;
    };
    // Free moves are those that stay within None and Single. 0 to 1 gives false, 1 to 2 and 2 to 3
    // give true, and 2 to 2 gives false because nothing changes.
    return oldMethod != newMethod && !(free(oldMethod) && free(newMethod));
}

bool VBLProject::IsCostAllocationMethodAllowed(ISQLDatabase* database, int method) {
    const char16_t* name = method == COST_ALLOCATION_BUCKET ? u"AllowBucketProjects"
                           : method == COST_ALLOCATION_COST_ALLOCATION
                               ? u"AllowCostAllocationProjects"
                               : nullptr;
    // None and Single have no preference to look up, so they are allowed without asking the
    // context.
    if (!name)
        return true;
    String value;
    database->GetContext()->GetSystemPreference(value, name);
    // Only the exact text "1" allows the method; an empty or different value counts as a no.
    return value == String(u"1");
}

bool VBLProject::IsCostAllocationMethodInUse(ISQLDatabase* database, int method) {
    VSQLRowSet rows(database, u"Project");
    rows.Select(WhereEqual(u"ClientBillingAllocationMethod", IntValue(method)), nullptr, 0, 1);
    return rows.GetRowCount() > 0;
}

void VBLProject::RecordAssignmentRemovals(ISQLDatabase* database,
                                          const std::vector<uint32_t>& projectIds) {
    for (uint32_t id : projectIds) {
        VBLProject project(database, VSQLReference::VSQLReferenceFromValue(id));
        // Works on a copy of the root task. A project without a root task row raises the refusal
        // of LoadRootTask and ends the loop, after the projects before it have been handled.
        VBLTask root(project.GetRootTask());
        root.RecordAssignmentRemoval(true);
    }
}

std::vector<uint32_t> VBLProject::LedBy(ISQLDatabase* database,
                                        const std::vector<uint32_t>& projectIds, uint32_t userId) {
    std::vector<uint32_t> led;
    // Returns before a query is built, so the In condition is never made from an empty list.
    if (projectIds.empty())
        return led;
    VOwnedRecordArray<VSQLDatum> list;
    for (uint32_t id : projectIds)
        list.Add(new VSQLDatum(VSQLReference::VSQLReferenceFromValue(id)));
    VSQLRowSet rows(database, u"Project");
    rows.Select(MakeWhereColumnInList(u"Id", list), nullptr, 0, -1);
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const VSQLDatum leader = rows.GetRow(i).GetField(u"ProjectLeaderId");
        // The null test comes first, so a project without a leader is never compared with the
        // user. The result follows the order of the rows read, not that of projectIds, and an Id
        // given twice appears once.
        if (!leader.IsNull() && leader.Value() == userId)
            led.push_back(rows.GetRow(i).GetField(u"Id").Value());
    }
    return led;
}
