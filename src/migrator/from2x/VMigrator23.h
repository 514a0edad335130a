// The full migrator of 2.0 and 2.1 sources: copies the old database, table by table with its
// conversions, into a freshly created destination of the current schema. Every copied row gets
// a new key; references go through the id maps of the tables copied before it.
#pragma once

#include "base/StringT.h"
#include "base/VStringMap.h"
#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"
#include "data/sql_date.h"
#include "migrator/engine/VMigratorBase.h"
#include "migrator/full/VIdMaps.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class VSQLQuery;
class VSQLSortOrder;

class VMigrator23 : public VMigratorBase {
public:
    // Adds at most one destination row for the source row.
    using RowCallback = int (VMigrator23::*)(const Row& source, VSQLRowSet& destination);
    // Called after the insert with the source row and the inserted row, which holds its key.
    using AfterInsertHook = int (VMigrator23::*)(const Row& source, const Row& inserted);

    // Source rows are read, and destination rows written, this many at a time.
    static constexpr int kPage = 256;

    VMigrator23(VModuleHandle module, VLogger* log);
    ~VMigrator23() override;
    static VMigratorBase* Create(VModuleHandle module, VLogger* log);

    void Run() override;
    int GetProgressTotal() override { return static_cast<int>(CountRecords()); }
    unsigned CountRecords();

    static bool IsDestinationEmpty(ISQLDatabase& destination);

    // Copies the source rows the condition selects, a page at a time, through the callback; a
    // page whose insert fails is inserted again row by row.
    void CopyTable(RowCallback callback, const char16_t* sourceTable,
                   const char16_t* destinationTable, const VSQLQuery* condition = nullptr,
                   const VSQLSortOrder* order = nullptr);
    // As CopyTable, reading the new keys back and calling the hook for every pair.
    void CopyTableWithHook(RowCallback callback, AfterInsertHook hook, const char16_t* sourceTable,
                           const char16_t* destinationTable, const VSQLQuery* condition = nullptr,
                           const VSQLSortOrder* order = nullptr);
    // The first row that cannot be inserted alone ends the migration.
    void InsertRowsOneByOne(VSQLRowSet& rows, int reload);

    // Destination defaults and login names.
    void ReadDestinationDefaults();
    void LoadLoginNames();
    // Currencies and their exchange rates.
    int MigrateCurrencies();
    // Users, logins, roles, timesheet settings and supervisors.
    void MigrateUsers();
    void UpdateAdministrators();
    void CopyUsers(const VSQLQuery& condition);
    // Departments and clients become units.
    void MigrateDepartments();
    void MigrateClients();

    // Projects become projects with a root task each, their tasks the root's children.
    void MigrateProjects();
    void MigrateTasks();
    // Per-user rates of each project, with a history of the rates the user's time was billed at.
    void CreateTaskRates();
    void CreateUserTaskRateHistories();

    // Categories and project templates: the current schema has no place for them, so their
    // tables are named in the log with the rows left out.
    void LogLeftOutTables(std::initializer_list<const char16_t*> tables);

    // Per-project expense types merged by name, and expenses as entries on sheets.
    void MigrateExpenses();
    bool SourceHasExpenses();
    void MigrateExpenseTypes();
    void CopyExpenses();

    // The report period type and the mail server of the system information.
    void MigrateSystemInformation();
    void UpdateSystemInformation();
    sql_date GetFirstReportPeriodStart();

    // Report periods with their approval states, and fillers between a user's periods.
    void MigrateTimesheets();
    void MigrateReportPeriods();
    void FillReportPeriodGaps();
    void MigrateTimesheetData();

    // A rate record with one entry from the minimum date on; the new record's key.
    int32_t CreateTaskRate(const VSQLDatum& amount, int32_t currency, int32_t rateType);
    int32_t CreatePayrollRate(const VSQLDatum& amount, int32_t currency, int32_t rateType);
    int32_t CreateCostRate(int32_t currency);

    // Waiting periods get their approver's request; answered requests and history become
    // history entries.
    void MigrateApprovals();
    void MigrateApprovalRequests();
    void RequestExpenseApprovals();
    int MapApprovalHistoryRow(const Row& source, VSQLRowSet& destination);

    // What the run has read and built, for its callers' checks.
    int32_t GetBaseCurrencyId() const { return m_baseCurrencyId; }
    VIdMap& GetUserIdMap() { return m_userIds; }
    VIdMap& GetCurrencyIdMap() { return m_currencyIds; }
    VIdMap& GetProjectIdMap() { return m_projectIds; }
    VIdMap& GetTaskIdMap() { return m_taskIds; }
    VIdMap& GetUserReportPeriodMap() { return m_userReportPeriods; }
    std::optional<int32_t> GetUserProjectRate(int32_t rootTask, int32_t user) const {
        const auto found = m_userProjectRates.find({rootTask, user});
        if (found == m_userProjectRates.end())
            return std::nullopt;
        return found->second;
    }
    VIdMap& GetProjectExpenseTypeMap() { return m_projectExpenseTypes; }

private:
    int32_t CreateRate(const char16_t* table, const char16_t* entryTable, const char16_t* reference,
                       const VSQLDatum& amount, int32_t currency, int32_t rateType);
    // Calls visit(page) for every page of the source table's rows that the condition selects.
    template <typename Visit>
    void ForEachSourcePage(const char16_t* table, const VSQLQuery* condition,
                           const VSQLSortOrder* order, int size, Visit visit) {
        auto page = std::make_unique<VSQLRowSet>(&Source(), table);
        page->Select(condition, order, 0, size);
        while (page->GetRowCount() > 0) {
            visit(*page);
            auto next = std::make_unique<VSQLRowSet>(&Source(), table);
            next->SelectNext(*page, size);
            page = std::move(next);
        }
    }
    void CopyPages(RowCallback callback, AfterInsertHook hook, const char16_t* sourceTable,
                   const char16_t* destinationTable, const VSQLQuery* condition,
                   const VSQLSortOrder* order);
    ISQLDatabase& Source();
    ISQLDatabase& Destination();
    // The first destination row the condition selects; the data layer's index error without one.
    void ReadFirst(VSQLRowSet& rows, const VSQLQuery* condition);
    // The role's Id, or -1 without one.
    int32_t FindRole(const char16_t* name);
    // The role's Id; a role the destination lacks is made with the rights it stands for.
    int32_t RoleId(const char16_t* name);
    // Where a duplicate is found the name gets its count in brackets; true then.
    static bool MakeUnique(VStringIntMap& names, const Vantrel::String& key, Vantrel::String& name);
    void ShowCounter(unsigned long count);
    // Counts a copied page: progress, and the console counter of the copy.
    void PageCopied(const VSQLRowSet& page, unsigned long& done);
    void LogChange(const char* heading, const Vantrel::String& line);
    // The rows the source database holds in the table.
    int CountSourceRows(const char16_t* table);
    // The count line of a copy the run makes row by row, and the rows it left out, counted.
    void LogCopied(const char16_t* sourceTable, const char16_t* destinationTable,
                   unsigned long written);
    void CopyUnits(bool departments);
    void CopyProjects();
    void CopyTasks();
    Vantrel::String ProjectName(int32_t rootTask);
    static VSQLDatum AmountOrZero(const VSQLDatum& amount);

    void CopyPeriodExpenses(const Row& period, const Row& userPeriod, const char16_t* hierarchy,
                            const VSQLSortOrder& byDate);
    int32_t AddExpenseSheet(const Row& userPeriod, const Row& expense, int32_t user, int32_t status,
                            const char16_t* hierarchy);
    // The destination rate of the currency; 1 for the base currency.
    VSQLDatum ExchangeValueOf(int32_t currency);

    bool AppendHistoryRow(const Row& source, VSQLRowSet& destination);
    // The approval path copy and request tables of a sheet kind, and their sheet column.
    struct SheetTables {
        const char16_t* path;
        const char16_t* requests;
        const char16_t* sheetColumn;
    };
    static const SheetTables kTimesheetSheets;
    static const SheetTables kExpenseSheets;
    // Puts the sheet on a one-step supervisor path with the approver's request on it.
    void AskSupervisor(const SheetTables& tables, int32_t sheet, int32_t approver,
                       const VSQLDatum& submitted, uint32_t rights);
    uint32_t SupervisorRights();
    // The supervisor table under either spelling of its name.
    const char16_t* HierarchyTable();

    int MakeEmployeeTypeRow(const Row& source, VSQLRowSet& destination);
    int RecordEmployeeTypeId(const Row& source, const Row& inserted);
    int MakeLoginRow(const Row& source, VSQLRowSet& destination);
    int MakeTimesheetRoleRow(const Row& source, VSQLRowSet& destination);
    int MakeReportRoleRow(const Row& source, VSQLRowSet& destination);
    int MakeExpenseRoleRow(const Row& source, VSQLRowSet& destination);
    int MakeUserTypeRoleRow(const Row& source, VSQLRowSet& destination);
    int MakeTimesheetUserConfigRow(const Row& source, VSQLRowSet& destination);
    int MakeSupervisorRow(const Row& source, VSQLRowSet& destination);
    int MakeUserUnitRow(const Row& source, VSQLRowSet& destination);
    int MakeDepartmentConfigRow(const Row& source, VSQLRowSet& destination);
    int MakeClientConfigRow(const Row& source, VSQLRowSet& destination);
    // The user periods of the period; the rows written are added to written.
    void CopyUserPeriods(const Row& period, unsigned long& written);
    // Calls visit(row, first) for the source timesheet rows in task and date order.
    template <typename Visit>
    void ForEachTimesheetRow(const VSQLQuery& condition, Visit visit);
    void ReportUnmigratedTime(const VSQLQuery& condition, int32_t sourceUser);
    // The time of the period; the entries written are added to written.
    void CopyPeriodTime(const Row& period, int32_t sourceUser, const VSQLQuery& inPeriod,
                        unsigned long& written);
    // The user's rate on the project of the destination task, if any.
    std::optional<int32_t> UserRateOfTask(int32_t task, const VSQLDatum& user);
    // The field of the source row with the Id, as text; empty without one.
    Vantrel::String SourceText(const char16_t* table, int32_t id, const char16_t* field);
    // The approver of the latest request of the user period, else the user's supervisor.
    std::optional<int32_t> PeriodApprover(const Row& userPeriod, int32_t user);
    void AssignProjects();
    void AssignDepartments(int32_t sourceProject, int32_t project);
    int MapReportPeriodTypeRow(const Row& source, VSQLRowSet& destination);
    void SetPreference(const char16_t* name, const Vantrel::String& value);
    // The 2.x reminder settings onto the notices that took their place.
    void CopyNotificationSettings();
    int MakeTaskNoteRow(const Row& source, VSQLRowSet& destination);
    int MakeProjectClientRow(const Row& source, VSQLRowSet& destination);
    int MakeTaskFavoriteRow(const Row& source, VSQLRowSet& destination);
    void AppendUserRole(VSQLRowSet& destination, int32_t user, int32_t role, bool checkFirst);
    void AppendUnitConfig(VSQLRowSet& destination, std::optional<int32_t> unit);

    // (destination root task, destination user) -> the user's TaskRate on that project.
    std::map<std::pair<int32_t, int32_t>, int32_t> m_userProjectRates;
    VIdMap m_projectExpenseTypes;
    // Source expenses already copied, as a set.
    VIdMap m_copiedExpenses;
    // (destination user, destination task) of the favorites written.
    VIdPairMap m_favorites;
    VIdMap m_employeeTypeIds;
    VIdMap m_userIds;
    VIdMap m_departmentIds;
    VIdMap m_clientIds;
    VIdMap m_userTypeRoles;
    VIdMap m_unitHeads;
    VIdMap m_currencyIds;
    VIdMap m_projectIds;
    VIdMap m_taskIds;
    VIdMap m_projectOfTask;
    VIdMap m_userUnits;
    VIdMap m_supervisors;
    VIdMap m_supervisorRoles;
    VIdMap m_projectLeaders;
    VIdMap m_taskRoots;
    // Destination root task Id -> its Project Id: the current schema keeps a project row
    // beside the root task.
    VIdMap m_projectRows;
    VIdMap m_userReportPeriods;
    // Journal key (task, user, day) -> notes met so far beyond the first.
    VStringIntMap m_journalTimes;
    VStringIntMap m_loginNames;
    VIdMap m_reportPeriodTypes;
    VStringIntMap m_employeeTypeNames;

    int32_t m_administratorSourceId = 0;
    int32_t m_adminUserId = 0;
    int32_t m_timesheetLevel = 3;
    int32_t m_timesheetRoleId = 16;
    int32_t m_reportsRoleId = 5;
    int32_t m_expensesRoleId = 21;
    int32_t m_rootSourceId = 0;
    int32_t m_rootUserId = 0;
    int32_t m_departmentsUnitId = 1;
    int32_t m_clientsUnitId = 2;
    int32_t m_noTaskRateId = 1;
    int32_t m_baseCurrencyId = 0;
    int32_t m_supervisorRoleId = 0;
    int32_t m_languageId = 1;
    int32_t m_timesheetPathId = 1;
    int32_t m_expensePathId = 2;
    int32_t m_timeOffPathId = 3;
    int m_sourceVersion = 3;
    int32_t m_periodCorrectionType = 1;
    int32_t m_periodOffsetBase = 0;
    int32_t m_dueDays = 3;
    int32_t m_timesheetApprovals = 3;
    bool m_lineApprovals = true;
    uint32_t m_supervisorRights = 0;
};

// The value the id map holds for the source id, if any.
std::optional<int32_t> FindMapped(VIdMap& map, uint32_t sourceId);
// The id map's value for the row's field; none for a null field or an unmapped id.
std::optional<int32_t> FindMappedField(VIdMap& map, const Row& row, const char16_t* field);
// Adds the pair unless the source id is present (the first entry stays); true when added.
bool AddIdPair(VIdMap& map, uint32_t sourceId, int32_t destinationId);
// The current approval state of a 2.x user period's state.
int32_t MapApprovalStatus(const VSQLDatum& status);
// Typed values for conditions and amounts, and a number's decimal text.
VSQLDatum IntValue(int32_t number);
VSQLDatum TextValue(const char16_t* text);
VSQLDatum ZeroAmount();
// The current local date and time as a value.
VSQLDatum NowValue();
// The id map's value for the row's field; VMigratorException with the message without one.
int32_t RequireMapped(VIdMap& map, const Row& row, const char16_t* field, const char16_t* message);
Vantrel::String Decimal(long long number);
