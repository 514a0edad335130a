// What the in-place updates of the releases after the source's did to their data, done to the
// rows the copy wrote into today's schema. The copy takes an old release's rows as they were;
// an update walking the chain would have converted them on its way up (payroll items became
// tasks, task assignments project assignments, time keepers substitutes, symbols and names were
// made distinct, preferences rewritten). Each conversion runs only when the source's release
// predates the update that made it, and works on the destination after every step's copy.
#pragma once

#include "base/StringT.h"

#include <cstdint>
#include <map>
#include <optional>

class ISQLDatabase;
class VIdMap;
class VOldReleaseMigrator;
class VSQLDatum;

class VOldDataConversions {
public:
    explicit VOldDataConversions(VOldReleaseMigrator& run);
    // Whether a conversion takes the rows of the source table, so that the copy does not name
    // them as left out: the conversion accounts for them itself.
    static bool Takes(VOldReleaseMigrator& run, const char16_t* table);
    void Run();

private:
    // The releases' updates, in the order a walk would run them.
    void GiveAdministratorsFullTaskPaths();
    void AddNamingPreferences();
    void GiveTasksProjects();
    void ConvertPayrollItemsToTasks();
    // The payroll timesheets with time on them become task timesheets of their item's task
    // (payroll item Id -> task Id), their entries moved onto them.
    void MovePayrollTime(const std::map<uint32_t, int32_t>& tasks);
    void FillTaskLevels();
    void ConvertProjectClients();
    void ConvertTaskAssignments();
    void FlattenClientUnits();
    void ConvertTimekeepers();
    void ConvertApprovalForwards();
    void AddDateFormatPreference();
    void GroupLooseExpenseEntries();
    void NameLastAccessTemplates();
    void AddDefaultTaskRateEntries();
    void FixPayrollRateEntries();

    static bool HasPayrollTime(VOldReleaseMigrator& run);
    // The destination key of a source key, through the table's id map.
    std::optional<int32_t> Mapped(const char16_t* table, const VSQLDatum& id);
    int32_t ProjectOfTask(int32_t task);
    int32_t TaskRateOfProject(int32_t project);
    int32_t NewProject(int32_t taskRate);
    void AddPreferenceIfMissing(const char16_t* name, const char16_t* value);
    long long CountRows(const Vantrel::String& select);
    void LogRead(const char16_t* table, long long rows);
    void LogAndFlag(const Vantrel::String& line);

    VOldReleaseMigrator& m_run;
    ISQLDatabase& m_source;
    ISQLDatabase& m_destination;
    std::map<int32_t, int32_t> m_taskProjects;
    std::map<int32_t, int32_t> m_projectRates;
};
