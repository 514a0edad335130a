// One node of a project's task tree: one row of the table Task. The project's root task is
// the row with a null ParentId; it carries the project's name, code, dates, estimates and
// user-defined fields. Tasks place themselves in the tree through the hierarchy base (the
// "%05d." sort paths and the ancestor columns Level1..Level10), so a task has at most ten
// ancestors.
//
// Besides the row a task has three parts of its own, each loaded on first use: its parent (a
// copy), its own closed flag (a task is closed itself when its ClosedCount is above its
// parent's, ClosedCount being the number of closed tasks from the root down to it), and its
// assignments (who is allowed or denied on it, in TaskUserAssignments).
//
// Hours and roll-ups. ActualHours (hours booked on the task by saved timesheets) and
// ActualHours_RU (those of the task and all its descendants) are changed by many requests at
// once: they are written only by AddActualHours and AddRolledUpActualHours, each one atomic
// addition in the database, never from the object's members. The estimate roll-ups
// (EstimatedHours_RU, EstimatedCost_RU, EstimatedExpenses_RU and their currencies, in the base
// currency) are written only by UpdateRollUp. An ordinary save writes neither; a save that
// moves the task takes them along (below).
//
// Saving a task (Save) is one action: the row with a unique name among its siblings (601
// "VBLTask::Save - Record already exists."), the closed counts of its descendants when its own
// closed flag changed from the stored one, and its assignments when they were set. Changes of
// assignments are logged in TaskUserAssignmentsChanges while the notification of changed task
// assignments is enabled (see VBLTaskTreeContext). A save that gives a stored task another
// parent or project moves its whole subtree in the same action: the descendants take its
// project, every closed count below follows the new parent's, the old ancestors give up the
// subtree's roll-ups (actual hours and estimates) and the new ones take them, and the
// hierarchy names of the subtree are rebuilt.
//
// Refusals are VBLObjectSoftExceptions "VBLTask::<method> - <text>".
#pragma once

#include "business/base/VBLDateRange.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "business/money/VBLMoney.h"
#include "business/organisation/VBLHierarchyItem.h"
#include "business/projects/VBLAssignment.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class VBLProject;
class VBLTaskTreeContext;

// One change of a change list: state 0 remove, 1 allow, 2 deny; type 0 department, 1 user, 2
// everybody; the Id of the department or user (1 for everybody).
struct VBLTaskAssignmentChange {
    enum State : int { REMOVE = 0, ALLOW = 1, DENY = 2 };
    int state;
    int type;
    VSQLDatum id;
};
using VBLTaskAssignmentChangeList = std::vector<VBLTaskAssignmentChange>;

class VBLTask : public VBLHierarchyItemWithLevel {
public:
    static constexpr int maxLevels = 10;

    // A new task.
    explicit VBLTask(ISQLDatabase* database);
    // A stored task, read on first use.
    VBLTask(ISQLDatabase* database, const VSQLDatum& id);
    VBLTask(const VBLTask& other);
    VBLTask& operator=(const VBLTask& other);
    ~VBLTask() override;

    void LoadTask() { Load(); }

    // --- The row ---
    Vantrel::String GetName();
    // 603 "VBLTask::SetName - Name cannot be empty."; with refresh the hierarchy names of the
    // task and of its subtree are rebuilt (the descendants are saved at once).
    void SetName(const Vantrel::String& name, bool refresh = false);
    Vantrel::String GetTaskCode();
    void SetTaskCode(const Vantrel::String& code);
    Vantrel::String GetDescription();
    void SetDescription(const Vantrel::String& description);
    bool GetTimeEntryAllowed();
    void SetTimeEntryAllowed(bool allowed);
    VSQLDatum GetEstimatedHours();
    void SetEstimatedHours(const VSQLDatum& hours);
    VBLMoney GetEstimatedCost();
    void SetEstimatedCost(const VBLMoney& cost);
    VBLMoney GetEstimatedExpenses();
    void SetEstimatedExpenses(const VBLMoney& expenses);
    VBLDateRange GetEntryDateRange();
    void SetEntryDateRange(const VBLDateRange& range);
    VBLDateRange GetExpenseEntryDateRange();
    void SetExpenseEntryDateRange(const VBLDateRange& range);
    int GetClosedCount();
    void SetClosedCount(int count);
    // The task or one of its ancestors is closed.
    bool IsEffectivelyClosed() { return GetClosedCount() > 0; }
    int GetBillable();
    void SetBillable(int billable);
    bool GetApprovalRequired();
    void SetApprovalRequired(bool required);
    int GetAssignmentFlag();
    void SetApplyChangesToSubTasks(bool apply);
    void SetReplaceSubTaskAssignments(bool replace);
    VSQLDatum GetProjectId();
    void SetProjectId(const VSQLDatum& projectId);
    // The project of ProjectId (a new project when the task has none); SetProject takes the
    // project's Id.
    VBLProject GetProject();
    void SetProject(VBLProject& project);
    VSQLDatum GetParentTaskId() { return GetParentId(); }

    // The values as the database holds them when the row was read (no setters).
    VSQLDatum GetActualHours();
    VSQLDatum GetActualHoursRolledUp();
    VSQLDatum GetEstimatedHoursRolledUp();
    VBLMoney GetEstimatedCostRolledUp();
    VBLMoney GetEstimatedExpensesRolledUp();

    // 616 "VBLTask::GetUserDefinedFieldValue - Invalid index." /
    // "VBLTask::SetUserDefinedFieldValue - Invalid index." past index 9; the field
    // definition's refusals reach the caller with nothing changed.
    VBLUserDefinedFieldValue& GetUserDefinedFieldValue(unsigned int index);
    void SetUserDefinedFieldValue(unsigned int index, const VBLUserDefinedFieldValue& value);

    // --- The tree ---
    // A copy of the parent (a task with a null Id for a root task).
    void GetParent(VBLTask& parent);
    // Places the task under the parent (a new parent: the top, as a root) with its ancestor
    // columns; ProjectId becomes the parent's.
    void SetParent(VBLTask& parent);
    using VBLHierarchyItem::SetParent;
    // This new task becomes an unsaved copy of the source: row, user-defined fields and
    // assignments; a save inserts it with its own hours and roll-ups at 0.
    void CopyAsNew(VBLTask& source);
    // The names from the root down joined by " / "; with a prefix: the prefix, " / " and the
    // task's own name. Kept in the row's HierarchyTaskName by the next save.
    Vantrel::String GetHierarchyTaskName(const Vantrel::String* prefix = nullptr);
    void RefreshHierarchyTaskNames(const Vantrel::String* prefix = nullptr);

    // --- Saving ---
    void Save();
    void SaveAll() override;
    // Deletes the task and its subtree (the catalogue's delete rules), logs the removal of
    // their assignments, and takes the task's rolled-up hours off its ancestors; the task
    // becomes new. Nothing for a new task.
    void Delete();
    // Gives each child of the task the position that position(childLevel, out) reads for it;
    // every row below a child keeps its place under it. Positions must be distinct and fit the
    // five digits of a level. All rows move in one transaction, or none: the answer is then the
    // refusal ("Missing sort value for ..." when position answers false, "Invalid sort value
    // for ..." for a position out of range or taken), empty when the rows moved.
    Vantrel::String SortChildren(
        const std::function<bool(const Vantrel::String& childLevel, int& position)>& position);

    // --- Hours, roll-ups and closed counts ---
    // Adds the hours (negative to take hours off) to ActualHours of the task and to
    // ActualHours_RU of the task and its ancestors, each in one atomic update. 602
    // "VBLTask::AddActualHours - Task does not exist." when the row is gone.
    void AddActualHours(const VSQLDatum& hours);
    // Adds the hours to ActualHours_RU of the task and its ancestors only.
    void AddRolledUpActualHours(const VSQLDatum& hours);
    // Recomputes the estimate roll-ups of the task's subtree in the base currency and writes
    // the rows that changed, in one transaction.
    void UpdateRollUp();
    bool IsClosed();
    void SetClosed(bool closed);
    // Moves the ClosedCount of every descendant by the change of the task's own closed flag
    // since it was stored. 602 "VBLTask::UpdateClosedCount - Object is null." for a new task.
    void UpdateClosedCount();

    // --- Assignments ---
    void GetUserAssignments(VBLTaskAssignmentSet& assignments);
    // Replaces the assignments in memory; written by the next Save.
    void SetUserAssignments(const VBLTaskAssignmentSet& assignments);
    // Writes the set's assignments over the stored ones of the same users, departments and
    // everybody at once; the others stay.
    void MergeUserAssignments(const VBLTaskAssignmentSet& assignments);
    // The changes that turn the stored assignments into the target.
    void ComputeAssignmentChanges(const VBLTaskAssignmentSet& target,
                                  VBLTaskAssignmentChangeList& changes);
    // Writes the changes into the stored assignments of the task (when applyHere) and of
    // every descendant.
    void ApplyAssignmentChangesToSubtree(const VBLTaskAssignmentChangeList& changes,
                                         bool applyHere);
    // Spreads the set down the subtree: with merge, merged into every task; without, the
    // differences between this task's stored assignments and the set are applied below.
    void PropagateUserAssignments(const VBLTaskAssignmentSet& assignments, bool applyHere,
                                  bool merge);
    // Gives the task (when setHere; saved by the caller) and every descendant the set.
    void ReplaceSubtreeAssignments(const VBLTaskAssignmentSet& assignments, bool setHere);
    // Logs the removal of the stored assignments of the task (and, recursive, its subtree).
    void RecordAssignmentRemoval(bool recursive);

    // The same, within one operation's tree context.
    void MergeUserAssignments(VBLTaskTreeContext& context, const VBLTaskAssignmentSet& set);
    void ApplyAssignmentChanges(VBLTaskTreeContext& context,
                                const VBLTaskAssignmentChangeList& changes);
    void ApplyAssignmentChangesToSubtree(VBLTaskTreeContext& context,
                                         const VBLTaskAssignmentChangeList& changes,
                                         bool applyHere);
    void PropagateUserAssignments(VBLTaskTreeContext& context, const VBLTaskAssignmentSet& set,
                                  bool applyHere, bool merge);
    void RecordAssignmentRemoval(VBLTaskTreeContext& context, bool recursive);

    // Copies the subtree below the source (not the source) under this stored task: names,
    // codes, flags, estimates, dates, user-defined fields and assignments, with new Ids,
    // parents, paths and ancestor columns, the project and hierarchy names of this task; in
    // one transaction. 602 "VBLTask::CopyChildren - Parent object is null." for a new task.
    void CopyChildren(VBLTask& source);

    std::function<void()> CaptureState() override;

protected:
    void SetDefaults(Row& row) override;
    void ReadRow(const Row& row) override;
    void WriteRow(Row& row) override;
    void PrepareInsert(Row& row) override;
    void DoUpdate() override;
    std::unique_ptr<VBLHierarchyItemWithLevel> NewCopyOf(const VSQLDatum& originalId) override;
    void SaveCopy(VBLHierarchyItemWithLevel& copy) override;

private:
    friend class VBLTaskTreeContext;

    // VBLObjectSoftException "VBLTask::<method> - <text>".
    [[noreturn]] static void Refuse(uint16_t code, const char16_t* method, const char16_t* text);

    void ReadTaskMembers(const Row& row);
    void LoadParent();
    void LoadClosedState();
    void LoadUserAssignments();
    void SaveUserAssignments();
    // A copy of the task's assignments as rows of TaskUserAssignments (not inserted).
    void BuildAssignmentRows(VBLTaskAssignmentSet& set, VSQLRowSet& rows);
    void RecordAssignmentChanges(VBLTaskTreeContext& context, VSQLRowSet* added,
                                 VSQLRowSet* removed, bool allMissingRemoved);
    // The Ids of the children in ascending order, read from the table.
    std::vector<VSQLDatum> ReadChildIds();
    void RollUpEstimates(VBLTaskTreeContext& context, int row, double& hours, VBLMoney& cost,
                         VBLMoney& expenses);
    // Adds the hours to the columns of the rows with the Ids, in one statement.
    int AddToRows(std::initializer_list<const char16_t*> columns, const std::vector<VSQLDatum>& ids,
                  double hours);
    // Adds the hours to the task's rolled-up hours (and, own, its ActualHours) and to its
    // ancestors' rolled-up hours.
    void AddHours(const VSQLDatum& hours, bool own);
    // The Ids of the task's ancestors, from its ancestor columns.
    std::vector<VSQLDatum> AncestorIds();

    // Where a stored task stands in the database, read before its row is written: a save that
    // changes its parent or project moves the task and its subtree from there.
    struct StoredPlace {
        bool found = false;
        VSQLDatum parentId;
        VSQLDatum projectId;
        std::vector<VSQLDatum> ancestors;
        int closedCount = 0;
        // The task's own closed flag as stored.
        bool closed = false;
        // The subtree's roll-ups: ActualHours_RU, EstimatedHours_RU, EstimatedCost_RU and
        // EstimatedExpenses_RU (base currency).
        double rolledUp[4] = {0, 0, 0, 0};
    };
    StoredPlace ReadStoredPlace();
    // After the row of a moved task is written: the subtree takes the task's project and closed
    // counts, the old ancestors give up the subtree's roll-ups and the new ones take them, and
    // the subtree's hierarchy names are rebuilt.
    void CarryMove(const StoredPlace& from, int closedDelta);

    VSQLDatum m_projectId;
    Vantrel::String m_name;
    Vantrel::String m_taskCode;
    Vantrel::String m_description;
    Vantrel::String m_hierarchyTaskName;
    bool m_timeEntryAllowed = true;
    VSQLDatum m_actualHours;
    VSQLDatum m_estimatedHours;
    VSQLDatum m_actualHoursRU;
    VSQLDatum m_estimatedHoursRU;
    VBLMoney m_estimatedCost;
    VBLMoney m_estimatedExpenses;
    VBLMoney m_estimatedCostRU;
    VBLMoney m_estimatedExpensesRU;
    VBLDateRange m_entryRange;
    VBLDateRange m_expenseEntryRange;
    bool m_approvalRequired = true;
    int m_closedCount = 0;
    int m_billable = 2;
    int m_assignmentFlag = 0;
    VBLUserDefinedFieldValues m_fields{UDF_TASK, u"VBLTask"};

    // The row was copied from another task: it keeps that task's values.
    bool m_copied = false;

    std::unique_ptr<VBLTask> m_parent;
    bool m_parentLoaded = false;

    // The own closed flag, and the flag as stored, which the counts in the database follow.
    bool m_closedComputed = false;
    bool m_closed = false;
    bool m_closedStored = false;

    VBLTaskAssignmentSet m_assignments;
    bool m_assignmentsLoaded = false;
    bool m_assignmentsDirty = false;
};
