// The upgrade from 3.3 to 4.0 (step row 10). The 4.0 release reshaped the data model, so the
// step converts data on both sides of its scripts: payroll items become tasks, duplicate task
// timesheets merge and projects lose multiple clients on the 3.3 schema; the task tree is cut to
// four levels, task assignments become project assignments, client units are flattened, time
// keepers and approval forwarding become substitute users and the roles get the 4.0 actions on
// the 4.0 schema.
#pragma once

#include "base/VLogger.h"
#include "data/sql_date.h"
#include "migrator/updates/VScriptedStep.h"

#include <functional>
#include <initializer_list>
#include <map>

class Row;

class VUpdate11To12 : public VScriptedStep {
public:
    VUpdate11To12(VModuleHandle module, VLogger* log, int row,
                  VMigrationContext* context = nullptr);

    // Payroll items and their time (3.3 schema). True when there was payroll time to convert.
    bool ConvertPayrollItemsToTasks();
    void ConvertPayrollTimesheets();
    void MergeDuplicateTaskTimesheets();
    // The level text of a new top-level task.
    Vantrel::String NextRootHierarchyLevel();
    static void IncrementHierarchyLevel(Vantrel::String& level);
    // Keeps the status that comes first in the order 3, 0, 1, 2.
    static void MergeApprovalStatus(int& current, int incoming, bool& changed);

    // Projects linked to more than one client lose all their clients (3.3 schema).
    void RemoveMultipleProjectClients();
    // Every currency without a symbol gets one made from its name (3.3 schema).
    void FillCurrencySymbols();

    // The 4.0 schema.
    void ConvertTaskHierarchyLevels();
    void ConvertTaskAssignments();
    void FlattenClientUnits();
    void ConvertUserTimekeepers();
    void ConvertApprovalForwards();
    void ConvertRolePermissions();

protected:
    void RunStep() override;
    int ExtraUnits() override;

private:
    template <typename... Args>
    void LogAndFlag(const char* format, const Args&... args) {
        if (m_log)
            m_log->Printf(format, args...);
        m_error_flag = 1;
    }
    // Reads the query's rows in pages of 256; the query's order must not depend on what each
    // visit writes.
    void ForEachRow(const Vantrel::String& query, std::initializer_list<int> types,
                    const std::function<void(const Row&)>& visit);
    void DropTimesheetEntryIndexes();
    // Numbers the task tree again from its roots (tasks that are their own root), 0. up.
    void RenumberTaskHierarchy();
    int GetProjectOfTask(const VSQLDatum& task);
    // Adds the project's rate-type row of the kind (0 user, 1 unit, 2 all).
    void AddProjectRateType(int kind, const VSQLDatum& project, const VSQLDatum& subject);
    // Inserts the assignment and its rate-type row; a repeated assignment adds neither.
    void AddProjectAssignment(bool unit, const VSQLDatum& project, const VSQLDatum& subject);
    void AddSubstitute(bool approvals, const VSQLDatum& user, const VSQLDatum& substitute,
                       const sql_date& start, const sql_date& end);
    bool PreferenceOn(const char16_t* name);
    void AddDateFormatPreference();
    int CountWhere(const char16_t* table, const char16_t* condition);

    // 3.3 payroll item -> the task made for it; 0 stands for the "Payroll Items" task.
    std::map<int32_t, int32_t> m_payrollTasks;
};

VMigratorBase* CreateUpdate11To12(VModuleHandle module, VLogger* log, int row);
