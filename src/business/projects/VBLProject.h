// One project: a row of Project plus the root task of its task tree and its link tables.
//
// The row holds only what is the project's own (leader, client approver user, whether
// everybody is assigned, the client cost allocation method and its rate history); what a
// project shares with its tasks (name, code, description, dates, estimates, flags, info
// fields) lives in its root task, the Task row of the project without a parent, and the
// project's accessors for it delegate to that task.
//
// Seven parts load lazily, each once: the row, the root task, the assignments, the roles, the
// allowed expense types, the allowed activities and the clients with their billing
// percentages; the billing (rates and billing types) loads its own parts. A new project (null
// Id) reads nothing and takes defaults: assigned to everybody, method None, a root task that
// allows everybody, every existing expense type allowed, and the project rate as the billing
// type of everybody.
//
// Save writes every changed part in one transaction; link tables are rewritten whole, in
// ascending key order. When the save fails the database keeps nothing of it and the project
// is put back as it was before (its Id, its parts and their flags), so that it can be saved
// again.
//
// Cost allocation methods: 0 None (no clients), 1 Single (at most one client), 2 Bucket and 3
// CostAllocation (any number of clients; each needs its system preference). Moving to, from
// or between 2 and 3 is refused once timesheet or expense entries exist for the project.
//
// Refusals are VBLObjectSoftExceptions with the codes 600, 601, 602, 616, 646, 647 and 648.
#pragma once

#include "business/base/VBLDateRange.h"
#include "business/money/VBLMoney.h"
#include "business/organisation/VBLClient.h"
#include "business/people/VBLUser.h"
#include "business/projects/VBLActivity.h"
#include "business/projects/VBLAssignment.h"
#include "business/projects/VBLBilling.h"
#include "business/projects/VBLProjectExpenseTypes.h"
#include "business/projects/VBLRole.h"
#include "business/projects/VBLTask.h"
#include "data/VSQLRowSet.h"

#include <functional>
#include <vector>

using VBLProjectClientSet = VBLObjectSet<VBLProjectClient>;

enum VBLCostAllocationMethod : int {
    COST_ALLOCATION_NONE = 0,
    COST_ALLOCATION_SINGLE = 1,
    COST_ALLOCATION_BUCKET = 2,
    COST_ALLOCATION_COST_ALLOCATION = 3,
};

class VBLProject {
public:
    static void* operator new(size_t size) { return AllocateBusinessObject(size); }
    static void operator delete(void* block) { FreeBusinessObject(block); }

    // A new project.
    explicit VBLProject(ISQLDatabase* database);
    // A stored project, read part by part on first use.
    VBLProject(ISQLDatabase* database, const VSQLDatum& id);
    VBLProject(const VBLProject& other);
    // Copies the Id, the parts and their flags; leader, client user and method come from the
    // source's row when it is loaded (values set on the source and not saved stay behind).
    VBLProject& operator=(const VBLProject& other);
    ~VBLProject();

    // The project's row as a read of Project gave it: the row part counts as loaded and is
    // not read again (the row is this project's, by its Id).
    void TakeRow(const Row& row);

    // This project becomes an unsaved copy of the source, whose next save inserts a new
    // project with a copy of the source's task tree and fresh rate histories.
    void CopyFrom(VBLProject& source);

    VSQLDatum GetId() const { return m_id; }
    bool IsNew() const { return m_id.IsNull(); }
    ISQLDatabase* GetDatabase() const { return m_database; }

    // The root task itself; 602 "VBLProject::GetRootTask - Project is null." for a new project.
    VBLTask& GetRootTask();
    // The billing itself; it loads its own parts.
    VBLBilling& GetBilling() { return m_billing; }

    VBLProjectAssignmentSet GetAssignmentSet();
    void SetAssignmentSet(const VBLProjectAssignmentSet& set);
    VBLRoleSet GetRoleSet();
    void SetRoleSet(const VBLRoleSet& set);
    VBLProjectExpenseTypeSet GetExpenseTypeSet();
    void SetExpenseTypeSet(const VBLProjectExpenseTypeSet& set);
    VBLActivitySet GetActivitySet();
    void SetActivitySet(const VBLActivitySet& set);
    VBLProjectClientSet GetClientSet();
    // A project of method None that gets a client becomes Single.
    void SetClientSet(const VBLProjectClientSet& set);

    VBLUser GetProjectLeader();
    void SetProjectLeader(const VBLUser& leader);
    VBLUser GetClientUser();
    void SetClientUser(const VBLUser& user);
    int GetClientBillingAllocationMethod();
    // Any value is taken; the save checks it.
    void SetClientBillingAllocationMethod(int method);

    // --- Kept in the root task ---
    Vantrel::String GetName();
    // 603 "VBLTask::SetName - Name cannot be empty." for an empty name.
    void SetName(const Vantrel::String& name);
    Vantrel::String GetCode();
    void SetCode(const Vantrel::String& code);
    Vantrel::String GetDescription();
    void SetDescription(const Vantrel::String& description);
    void SetTimeEntryAllowed(bool allowed);
    void SetEstimatedHours(const VSQLDatum& hours);
    void SetEstimatedCost(const VBLMoney& cost);
    VBLMoney GetEstimatedExpenses();
    void SetEstimatedExpenses(const VBLMoney& expenses);
    VBLDateRange GetEntryDateRange();
    void SetEntryDateRange(const VBLDateRange& range);
    VBLDateRange GetExpenseEntryDateRange();
    void SetExpenseEntryDateRange(const VBLDateRange& range);
    void SetClosed(bool closed);
    bool GetApprovalRequired();
    void SetApprovalRequired(bool required);
    // Indexes 0 to 9; 616 "VBLProject::GetInfoField - Invalid index." (SetInfoField) above.
    VBLUserDefinedFieldValue& GetInfoField(unsigned int index);
    void SetInfoField(unsigned int index, const VBLUserDefinedFieldValue& value);

    // --- Loading ---
    void LoadProject();
    void LoadRootTask();
    void LoadAssignments();
    void LoadRoles();
    void LoadExpenseTypes();
    void LoadActivities();
    void LoadClients();

    // --- Saving ---
    void Save();
    void SaveProject();
    void SaveRootTask();
    void SaveAssignments();
    void SaveRoles();
    void SaveExpenseTypes();
    void SaveActivities();
    void SaveClients();

    // Deletes the Project row (not its tasks, link rows or rates); the project becomes new.
    // 602 "VBLProject::Delete - Cannot delete a null Project." for a new project.
    void Delete();
    // Recomputes the estimate roll-ups of the whole task tree.
    void UpdateRollUp();

    // False for a new project, without reading anything.
    bool HasExpenseEntries();
    bool HasTimesheetEntries();
    bool HasNoEntries();

    // Moving between the methods old and new needs a project without entries.
    static bool IsCostAllocationChangeRestricted(int oldMethod, int newMethod);
    // The system preferences allow projects of the method.
    static bool IsCostAllocationMethodAllowed(ISQLDatabase* database, int method);
    // Some project has the method.
    static bool IsCostAllocationMethodInUse(ISQLDatabase* database, int method);
    // Logs the assignments of every task of the projects of the Ids, in order, as withdrawn.
    static void RecordAssignmentRemovals(ISQLDatabase* database,
                                         const std::vector<uint32_t>& projectIds);
    // The projects among the Ids that the user leads.
    static std::vector<uint32_t> LedBy(ISQLDatabase* database,
                                       const std::vector<uint32_t>& projectIds, uint32_t userId);

private:
    friend class VBLBilling;

    enum Part { ROW, ROOT_TASK, ASSIGNMENTS, ROLES, EXPENSE_TYPES, ACTIVITIES, CLIENTS, PARTS };

    // Everything but the database, as it is (the copy and the restore of a failed save).
    void CopyState(const VBLProject& other);
    // Leader, client user and method from the row.
    void ReadRowMembers();
    void MarkRowDirty() { m_dirty[ROW] = true; }
    VSQLDatum GetTaskRateId();
    void SetTaskRateId(const VSQLDatum& id);
    Row& ProjectRow();
    // Deletes the project's rows of the link table and inserts one per Id, in the Ids'
    // order, in a transaction.
    void WriteLinks(const char16_t* table, const char16_t* column,
                    const std::vector<VSQLDatum>& ids);
    // The root task for a delegating accessor (loaded, a new one's too).
    VBLTask& Root();
    // A delegating setter: loads the root task, runs the change, marks the part dirty.
    void ChangeRoot(const std::function<void(VBLTask&)>& change);

    ISQLDatabase* m_database;
    VSQLRowSet m_row;
    VBLTask m_rootTask;
    VBLBilling m_billing;
    VBLProjectAssignmentSet m_assignments;
    VBLRoleSet m_roles;
    VBLProjectExpenseTypeSet m_expenseTypes;
    VBLActivitySet m_activities;
    VBLProjectClientSet m_clients;
    VBLUser m_leader;
    VBLUser m_clientUser;
    bool m_loaded[PARTS] = {};
    bool m_dirty[PARTS] = {};
    VSQLReference m_id{SQL_NULLABLE};
    int m_method = COST_ALLOCATION_NONE;
    bool m_copy = false;
    VSQLReference m_sourceRootTaskId{SQL_NULLABLE};
};
