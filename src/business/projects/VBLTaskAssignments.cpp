// Who is allowed or denied on a task: loading, saving, merging and spreading the assignments
// down a subtree, and the log of pending changes for the assignment notification.
#include "base/Exception.h"
#include "business/base/VBLTransaction.h"
#include "business/projects/VBLTask.h"
#include "business/projects/VBLTaskRows.h"
#include "business/projects/VBLTaskTreeContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"

#include <map>
#include <set>
#include <tuple>

using Vantrel::String;
using namespace task_rows;

namespace {

// Reads and writes the assignment rows of a task, either through the in-memory set or straight in
// the table. LoadUserAssignments fills m_assignments, SetUserAssignments replaces it and marks it
// dirty, and SaveUserAssignments writes it back by replacing the task's rows. MergeUserAssignments
// and ApplyAssignmentChanges skip the set and rewrite just the rows they are given names for; the
// subtree methods call them, or the set path, task by task. Each of these writers calls
// RecordAssignmentChanges before it deletes or inserts, because the log is worked out from the
// rows still stored. The log keeps, per assignment, the state before the first pending change, so
// changes that cancel out leave no entry.
const char16_t* const ASSIGNMENTS = u"TaskUserAssignments";
const char16_t* const CHANGES = u"TaskUserAssignmentsChanges";

// An assignment as its rows name it: type, user and department (0 for null).
using AssignmentKey = std::tuple<int, uint32_t, uint32_t>;

// Two rows with equal keys are the same assignment whatever their AllowDeny says. A row for
// everybody has neither Id, so its key is its type followed by two zeros.
AssignmentKey KeyOf(const Row& row) {
    return {row.GetField(u"Type").ValueInt(), IdValue(row.GetField(u"UserId")),
            IdValue(row.GetField(u"DepartmentId"))};
}

int StateOf(const Row& row) {
    const VSQLDatum& state = row.GetField(u"AllowDeny");
    // A null AllowDeny reads as 0, which is deny.
    if (state.IsNull())
        return 0;
    // Both tables pass through here: assignment rows are written with a bit, log rows with an
    // integer because they also hold the value 2.
    return state.GetType() == TYPE_BIT ? state.ValueBit() : state.ValueInt();
}

// A new row of the assignment table or the change log for the task.
Row& AddAssignmentRow(VSQLRowSet& rows, const VSQLDatum& taskId, int type, const VSQLDatum& id) {
    // AllowDeny is left for the caller to fill, since the two tables write it differently. For
    // everybody both Ids stay null and the id argument is ignored.
    Row& row = *rows.AddRow();
    Put(row, u"TaskId", Reference(taskId));
    row.GetField(u"Type").SetValue(static_cast<int32_t>(type));
    Put(row, u"UserId", type == ASSIGN_USER ? Reference(id) : NullReference());
    Put(row, u"DepartmentId", type == ASSIGN_DEPARTMENT ? Reference(id) : NullReference());
    return row;
}

// For assignment rows, not for the log: a bit would turn the log's state 2 into 1.
void SetAllowDeny(Row& row, int allowed) {
    row.GetField(u"AllowDeny").SetBit(allowed ? 1 : 0);
}

// The state of a set (1 allow, 0 deny) as a change (1 allow, 2 deny).
int ChangeState(int state) {
    // The numbers cannot be passed through unchanged: 0 is deny in a set but remove in a change.
    return state == ASSIGNMENT_ALLOW ? VBLTaskAssignmentChange::ALLOW
                                     : VBLTaskAssignmentChange::DENY;
}

// The changes that turn the stored state set into the target's.
template <class Set>
void CompareSets(Set stored, Set target, int type, VBLTaskAssignmentChangeList& changes) {
    // The first pass finds removals and changed states, the second finds additions. With A allowed
    // and B denied in stored, and A denied and C allowed in target, the result is A with state 2,
    // B with state 0, then C with state 1. Elements with the same state in both sets give no
    // change.
    for (unsigned int i = 0; i < stored.GetCount(); ++i) {
        const auto element = stored.GetObject(i);
        if (!target.Contains(element))
            changes.push_back({VBLTaskAssignmentChange::REMOVE, type, Reference(element.GetId())});
        else if (target.GetState(element) != stored.GetState(element))
            changes.push_back(
                {ChangeState(target.GetState(element)), type, Reference(element.GetId())});
    }
    for (unsigned int i = 0; i < target.GetCount(); ++i) {
        const auto element = target.GetObject(i);
        if (!stored.Contains(element))
            changes.push_back(
                {ChangeState(target.GetState(element)), type, Reference(element.GetId())});
    }
}

// Deletes the task's rows of the named users, of the named departments and, with all, of
// everybody.
void DeleteNamedRows(ISQLDatabase* database, const VSQLDatum& taskId,
                     const std::vector<VSQLDatum>& users, const std::vector<VSQLDatum>& departments,
                     bool all) {
    // Each delete is limited to this task. An empty list is skipped, as it names no rows to
    // delete.
    const VSQLQuery task = WhereEqual(u"TaskId", Reference(taskId));
    if (!users.empty())
        database->DeleteWhere(ASSIGNMENTS, WhereAnd(task, WhereIdIn(u"UserId", users)));
    if (!departments.empty())
        database->DeleteWhere(ASSIGNMENTS, WhereAnd(task, WhereIdIn(u"DepartmentId", departments)));
    // Rows for everybody carry no Id to match, so they are found by their type.
    if (all)
        database->DeleteWhere(
            ASSIGNMENTS,
            WhereAnd(task, WhereEqual(u"Type", VSQLInt::VSQLIntFromValue(ASSIGN_ALL))));
}

} // namespace

// --- The part ---

void VBLTask::LoadUserAssignments() {
    if (m_assignmentsLoaded)
        return;
    ISQLDatabase* database = GetDatabase();
    VBLTaskAssignmentSet set(database);
    // A new task has no rows to read and gets an empty set, which still counts as loaded.
    if (!IsNull()) {
        VSQLRowSet rows(database, ASSIGNMENTS);
        // Reading by pages needs a fixed order; without one a row could turn up on two pages or on
        // none.
        const VSQLSortOrder order =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(String(u"Id"))});
        const VSQLQuery mine = WhereEqual(u"TaskId", Reference(GetId()));
        constexpr int page = 255;
        // Stops at the first page that is not full. 600 rows take three reads (255, 255, 90); 510
        // rows also take three, the last one empty.
        for (int first = 0;; first += page) {
            rows.Select(mine, &order, first, page);
            for (int i = 0; i < rows.GetRowCount(); ++i) {
                const Row& row = rows.GetRow(i);
                const int state = StateOf(row);
                switch (row.GetField(u"Type").ValueInt()) {
                case ASSIGN_DEPARTMENT:
                    set.SetDepartmentAssignmentState(
                        VBLDepartmentAssignment(VBLUnit(database, row.GetField(u"DepartmentId"))),
                        state);
                    break;
                case ASSIGN_USER:
                    set.SetUserAssignmentState(
                        VBLUserAssignment(VBLUser(database, row.GetField(u"UserId"))), state);
                    break;
                case ASSIGN_ALL:
                    set.SetAllAssignmentState(VBLAllAssignment(database), state);
                    break;
                default:
                    Vantrel::ThrowNeverHere();
                }
            }
            if (rows.GetRowCount() < page)
                break;
        }
    }
    // The set is built aside and taken over at the end, so a read that throws leaves the members
    // as they were and the next call reads again.
    m_assignments = set;
    m_assignmentsLoaded = true;
}

void VBLTask::GetUserAssignments(VBLTaskAssignmentSet& assignments) {
    LoadUserAssignments();
    assignments = m_assignments;
}

void VBLTask::SetUserAssignments(const VBLTaskAssignmentSet& assignments) {
    // The stored assignments again leave their rows as they are: written anew they would take
    // new Ids and log changes that nobody made.
    if (!m_assignmentsDirty) {
        // This comparison is made only while the members still mirror the table. Once a set is
        // waiting to be saved, a later one replaces it without being compared, even if it equals
        // the stored rows.
        VBLTaskAssignmentChangeList changes;
        ComputeAssignmentChanges(assignments, changes);
        if (changes.empty())
            return;
    }
    m_assignments = assignments;
    m_assignmentsLoaded = true;
    m_assignmentsDirty = true;
}

void VBLTask::BuildAssignmentRows(VBLTaskAssignmentSet& set, VSQLRowSet& rows) {
    // Rows take GetId() as their TaskId, so the task must have its Id before this runs.
    for (unsigned int i = 0; i < set.GetUserCount(); ++i)
        SetAllowDeny(AddAssignmentRow(rows, GetId(), ASSIGN_USER, set.GetUserAssignment(i).GetId()),
                     set.GetUserAssignmentState(i));
    for (unsigned int i = 0; i < set.GetDepartmentCount(); ++i)
        SetAllowDeny(AddAssignmentRow(rows, GetId(), ASSIGN_DEPARTMENT,
                                      set.GetDepartmentAssignment(i).GetId()),
                     set.GetDepartmentAssignmentState(i));
    for (unsigned int i = 0; i < set.GetAllCount(); ++i)
        SetAllowDeny(AddAssignmentRow(rows, GetId(), ASSIGN_ALL, NullReference()),
                     set.GetAllAssignmentState(i));
}

void VBLTask::SaveUserAssignments() {
    // A set that was merely loaded, or never loaded, causes no writes.
    if (!m_assignmentsDirty)
        return;
    VBLTransaction action(GetDatabase());
    VSQLRowSet rows(GetDatabase(), ASSIGNMENTS);
    BuildAssignmentRows(m_assignments, rows);
    {
        VBLTaskTreeContext context(GetDatabase(), GetProjectId(), GetId());
        // The whole set is about to replace the stored rows, so passing true logs every stored
        // assignment missing from it as removed. This has to come before the delete below, which
        // takes away the rows it compares with.
        RecordAssignmentChanges(context, &rows, nullptr, true);
    }
    GetDatabase()->DeleteWhere(ASSIGNMENTS, WhereEqual(u"TaskId", Reference(GetId())));
    if (rows.GetRowCount() > 0)
        rows.Insert();
    action.Commit();
    // Cleared after the commit, so a save that fails partway leaves the set marked as still to be
    // written.
    m_assignmentsDirty = false;
}

// --- Writing the stored rows at once ---

void VBLTask::MergeUserAssignments(VBLTaskTreeContext& context, const VBLTaskAssignmentSet& set) {
    // The set becomes rows of this task directly; m_assignments and its dirty flag are not
    // touched.
    VBLTaskAssignmentSet merged(set);
    VBLTransaction action(GetDatabase());
    VSQLRowSet rows(GetDatabase(), ASSIGNMENTS);
    BuildAssignmentRows(merged, rows);
    // With false, stored assignments that the set does not name are not logged as removed, because
    // they stay.
    RecordAssignmentChanges(context, &rows, nullptr, false);
    std::vector<VSQLDatum> users;
    std::vector<VSQLDatum> departments;
    for (unsigned int i = 0; i < merged.GetUserCount(); ++i)
        users.push_back(merged.GetUserAssignment(i).GetId());
    for (unsigned int i = 0; i < merged.GetDepartmentCount(); ++i)
        departments.push_back(merged.GetDepartmentAssignment(i).GetId());
    // The old rows of the named users, departments and everybody go first, so the insert below
    // does not leave a second row for the same assignment.
    DeleteNamedRows(GetDatabase(), GetId(), users, departments, merged.GetAllCount() > 0);
    if (rows.GetRowCount() > 0)
        rows.Insert();
    action.Commit();
}

void VBLTask::ApplyAssignmentChanges(VBLTaskTreeContext& context,
                                     const VBLTaskAssignmentChangeList& changes) {
    VBLTransaction action(GetDatabase());
    VSQLRowSet added(GetDatabase(), ASSIGNMENTS);
    VSQLRowSet removed(GetDatabase(), ASSIGNMENTS);
    std::vector<VSQLDatum> users;
    std::vector<VSQLDatum> departments;
    bool all = false;
    // Every change puts its user, department or everybody on the delete list; allow and deny also
    // add a new row. Allowing user 7 and removing department 3 deletes both rows and inserts user
    // 7 again with AllowDeny 1.
    for (const VBLTaskAssignmentChange& change : changes) {
        switch (change.type) {
        case ASSIGN_DEPARTMENT:
            departments.push_back(change.id);
            break;
        case ASSIGN_USER:
            users.push_back(change.id);
            break;
        case ASSIGN_ALL:
            all = true;
            break;
        default:
            Vantrel::ThrowNeverHere();
        }
        if (change.state == VBLTaskAssignmentChange::REMOVE) {
            // Only the assignment of a removed row counts.
            SetAllowDeny(AddAssignmentRow(removed, GetId(), change.type, change.id), 0);
        } else {
            SetAllowDeny(AddAssignmentRow(added, GetId(), change.type, change.id),
                         change.state == VBLTaskAssignmentChange::ALLOW);
        }
    }
    // A descendant may lack an assignment that the list removes. Such a removal then logs nothing
    // and its delete finds no row, so one list can serve a whole subtree.
    RecordAssignmentChanges(context, &added, &removed, false);
    DeleteNamedRows(GetDatabase(), GetId(), users, departments, all);
    if (added.GetRowCount() > 0)
        added.Insert();
    action.Commit();
}

void VBLTask::ComputeAssignmentChanges(const VBLTaskAssignmentSet& target,
                                       VBLTaskAssignmentChangeList& changes) {
    // Compares against m_assignments, which is the stored state unless SetUserAssignments has
    // replaced it since. The changes come out in the order everybody, departments, users.
    LoadUserAssignments();
    changes.clear();
    CompareSets(m_assignments.GetAllAssignmentSet(), target.GetAllAssignmentSet(), ASSIGN_ALL,
                changes);
    CompareSets(m_assignments.GetDepartmentAssignmentSet(), target.GetDepartmentAssignmentSet(),
                ASSIGN_DEPARTMENT, changes);
    CompareSets(m_assignments.GetUserAssignmentSet(), target.GetUserAssignmentSet(), ASSIGN_USER,
                changes);
}

// --- Down the tree ---

void VBLTask::ApplyAssignmentChangesToSubtree(VBLTaskTreeContext& context,
                                              const VBLTaskAssignmentChangeList& changes,
                                              bool applyHere) {
    VBLTransaction action(GetDatabase());
    if (applyHere)
        ApplyAssignmentChanges(context, changes);
    // The context answers with row indexes into its own rows, not Ids, and with a null pointer
    // where there are no children.
    if (const std::vector<int>* children = context.GetChildren(GetId())) {
        for (int k : *children) {
            VBLTask child(GetDatabase(), context.GetRows().GetRow(k).GetField(u"Id"));
            // The recursion writes the child's assignment rows at once, without marking its
            // in-memory set dirty, so SaveUserAssignments has nothing to write for this child.
            child.ApplyAssignmentChangesToSubtree(context, changes, true);
            child.Save();
        }
    }
    action.Commit();
}

void VBLTask::PropagateUserAssignments(VBLTaskTreeContext& context, const VBLTaskAssignmentSet& set,
                                       bool applyHere, bool merge) {
    VBLTransaction action(GetDatabase());
    if (!merge) {
        VBLTaskAssignmentChangeList changes;
        // The differences are worked out once, here, and the same list goes to all descendants. If
        // user 5 turns from allow to deny on this task, a descendant gets that one change and
        // keeps its own row for user 9. Call this before SetUserAssignments on the same object: a
        // set already placed there shows no differences, and nothing would go down.
        ComputeAssignmentChanges(set, changes);
        if (!changes.empty())
            ApplyAssignmentChangesToSubtree(context, changes, applyHere);
    } else {
        // Merging does not look for differences: the full set goes into every task below, even
        // when this task already has it.
        if (applyHere)
            MergeUserAssignments(context, set);
        if (const std::vector<int>* children = context.GetChildren(GetId())) {
            for (int k : *children) {
                VBLTask child(GetDatabase(), context.GetRows().GetRow(k).GetField(u"Id"));
                child.PropagateUserAssignments(context, set, true, true);
                child.Save();
            }
        }
    }
    action.Commit();
}

void VBLTask::ReplaceSubtreeAssignments(const VBLTaskAssignmentSet& set, bool setHere) {
    VBLTransaction action(GetDatabase());
    // Only the members change here; for the task the call started on, the caller has to save. The
    // descendants are saved in the loop below.
    if (setHere)
        SetUserAssignments(set);
    if (!IsNull()) {
        for (const VSQLDatum& id : ReadChildIds()) {
            VBLTask child(GetDatabase(), id);
            // Each child finishes its own subtree before it is saved itself.
            child.ReplaceSubtreeAssignments(set, true);
            child.Save();
        }
    }
    action.Commit();
}

void VBLTask::RecordAssignmentRemoval(VBLTaskTreeContext& context, bool recursive) {
    if (IsNull())
        return;
    if (recursive) {
        for (const VSQLDatum& id : ReadChildIds()) {
            VBLTask child(GetDatabase(), id);
            child.RecordAssignmentRemoval(context, true);
        }
    }
    // With no added rows and true as the last argument, every stored assignment counts as removed.
    // This writes to the log and deletes no assignments, so it must run while the rows still
    // exist.
    RecordAssignmentChanges(context, nullptr, nullptr, true);
}

// The same with a context of their own.

void VBLTask::MergeUserAssignments(const VBLTaskAssignmentSet& set) {
    VBLTaskTreeContext context(GetDatabase(), GetProjectId(), GetId());
    MergeUserAssignments(context, set);
}

void VBLTask::ApplyAssignmentChangesToSubtree(const VBLTaskAssignmentChangeList& changes,
                                              bool applyHere) {
    VBLTaskTreeContext context(GetDatabase(), GetProjectId(), GetId());
    ApplyAssignmentChangesToSubtree(context, changes, applyHere);
}

void VBLTask::PropagateUserAssignments(const VBLTaskAssignmentSet& set, bool applyHere,
                                       bool merge) {
    VBLTaskTreeContext context(GetDatabase(), GetProjectId(), GetId());
    PropagateUserAssignments(context, set, applyHere, merge);
}

void VBLTask::RecordAssignmentRemoval(bool recursive) {
    VBLTaskTreeContext context(GetDatabase(), GetProjectId(), GetId());
    RecordAssignmentRemoval(context, recursive);
}

// --- The change log ---

void VBLTask::RecordAssignmentChanges(VBLTaskTreeContext& context, VSQLRowSet* added,
                                      VSQLRowSet* removed, bool allMissingRemoved) {
    // Leaves before any query, so with the notification off neither table is read and pending
    // entries stay as they are.
    if (!context.IsAssignmentNotificationEnabled())
        return;
    ISQLDatabase* database = GetDatabase();
    const VSQLQuery mine = WhereEqual(u"TaskId", Reference(GetId()));
    VSQLRowSet storedRows(database, ASSIGNMENTS);
    storedRows.Select(mine);
    VSQLRowSet pendingRows(database, CHANGES);
    pendingRows.Select(mine);
    const String name = GetHierarchyTaskName();

    std::map<AssignmentKey, int> stored;
    for (int i = 0; i < storedRows.GetRowCount(); ++i)
        stored[KeyOf(storedRows.GetRow(i))] = StateOf(storedRows.GetRow(i));
    // Holds the row index rather than the state, since dropping an entry also needs its Id.
    std::map<AssignmentKey, int> pending; // key to row index
    for (int i = 0; i < pendingRows.GetRowCount(); ++i)
        pending.emplace(KeyOf(pendingRows.GetRow(i)), i);

    std::vector<VSQLDatum> drop;
    // Lets each key lead to at most one new entry or one dropped entry in this call; the first
    // decision stands.
    std::set<AssignmentKey> handled;
    VSQLRowSet log(database, CHANGES);
    const auto addPending = [&](const AssignmentKey& key, int before) {
        if (!handled.insert(key).second)
            return;
        const auto [type, user, department] = key;
        const VSQLDatum id = type == ASSIGN_USER
                                 ? Reference(VSQLReference::VSQLReferenceFromValue(user))
                             : type == ASSIGN_DEPARTMENT
                                 ? Reference(VSQLReference::VSQLReferenceFromValue(department))
                                 : NullReference();
        Row& row = AddAssignmentRow(log, GetId(), type, id);
        // The state before the change, not the new one, and as an integer because it may be 2.
        row.GetField(u"AllowDeny").SetValue(static_cast<int32_t>(before));
        row.GetField(u"TaskName").SetValue(name);
    };
    const auto dropPending = [&](const AssignmentKey& key) {
        if (handled.insert(key).second)
            drop.push_back(pendingRows.GetRow(pending.at(key)).GetField(u"Id"));
    };
    // Beside 0 for deny and 1 for allow, this marks an assignment that did not exist before the
    // change.
    constexpr int NOT_ASSIGNED = 2;

    std::set<AssignmentKey> named;
    for (int i = 0; added && i < added->GetRowCount(); ++i) {
        const AssignmentKey key = KeyOf(added->GetRow(i));
        const int state = StateOf(added->GetRow(i));
        named.insert(key);
        // An assignment already in the log keeps its entry, with the older state, unless the new
        // state returns to it. Turning a stored allow into deny logs 1; allowing it again later
        // finds that 1 and drops the entry.
        if (auto p = pending.find(key); p != pending.end()) {
            if (StateOf(pendingRows.GetRow(p->second)) == state)
                dropPending(key);
        } else if (auto s = stored.find(key); s != stored.end()) {
            if (s->second != state)
                addPending(key, s->second);
        } else {
            // Neither logged nor stored, so the assignment is new and removing it again must
            // cancel the entry.
            addPending(key, NOT_ASSIGNED);
        }
    }
    const auto removeOne = [&](const AssignmentKey& key) {
        if (auto p = pending.find(key); p != pending.end()) {
            // The assignment was added after the log began, so removing it brings back the
            // starting point. With any other earlier state the entry stays, as it already tells
            // what the assignment was.
            if (StateOf(pendingRows.GetRow(p->second)) == NOT_ASSIGNED)
                dropPending(key);
        } else if (auto s = stored.find(key); s != stored.end()) {
            addPending(key, s->second);
        }
    };
    // When true, the removals come from the stored keys that added does not name, and the removed
    // rows are not looked at.
    if (allMissingRemoved) {
        for (const auto& [key, state] : stored)
            if (!named.count(key))
                removeOne(key);
    } else {
        for (int i = 0; removed && i < removed->GetRowCount(); ++i)
            removeOne(KeyOf(removed->GetRow(i)));
    }
    // The entries dropped and the ones inserted never share a key, as handled admits each key
    // once.
    if (!drop.empty())
        database->DeleteWhere(CHANGES, WhereIdIn(u"Id", drop));
    if (log.GetRowCount() > 0)
        log.Insert();
}
