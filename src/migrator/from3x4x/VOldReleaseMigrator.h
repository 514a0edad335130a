// What the full migrators of the 3.x and 4.x releases share: every copied row gets a new key,
// and its references are translated through maps of old to new keys filled by the tables
// copied before it. The two families differ in a few conversion rules, chosen by the family
// flag; their runs (the ordered lists of copy steps) are their own classes.
#pragma once

#include "base/StringT.h"
#include "base/VStringMap.h"
#include "data/VSQLDatum.h"
#include "migrator/engine/VMigratorBase.h"
#include "migrator/full/VIdMaps.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class ISQLDatabase;
class Row;
class VSQLQuery;
class VSQLRowSet;
class VSourceTextRepair;
class VSQLSortOrder;
struct VCopyStep;

class VCopyConsoleLine;

class VOldReleaseMigrator : public VMigratorBase {
    friend class VOldDataConversions;

public:
    // Converts one source row into at most one row appended to the destination row set; the
    // column map names each translated column's id map (by slot, see IdMapSlot).
    using RowCallback = int (VOldReleaseMigrator::*)(const Row& source, VSQLRowSet& destination,
                                                     VStringIntMap& columns);

    VOldReleaseMigrator(VModuleHandle module, VLogger* log, bool release4x);
    ~VOldReleaseMigrator() override;

    int GetProgressTotal() override { return CountRecords(); }
    virtual int CountRecords() = 0;

    // The id map of a source table's keys, made empty on first use; its slot is what a column
    // map holds.
    int IdMapSlot(const char16_t* table);
    VIdMap& IdMap(const char16_t* table) { return *m_idMaps[IdMapSlot(table)].map; }

    // One insert per row; the hook records {source Id, new Id} in the map.
    void CopyTableWithIdMap(RowCallback callback, VStringIntMap& columns, VIdMap& ids,
                            const char16_t* sourceTable, const char16_t* destinationTable,
                            const VSQLQuery* condition, const VSQLSortOrder* order);
    // One insert per page, row by row when the page is refused; with tolerate, rows the
    // destination refuses are left out.
    void CopyTable(RowCallback callback, VStringIntMap& columns, const char16_t* sourceTable,
                   const char16_t* destinationTable, const VSQLQuery* condition,
                   const VSQLSortOrder* order, bool tolerate = false);
    void InsertRowsOneByOne(VSQLRowSet& rows, int reload, bool tolerate);

    // Row callbacks.
    int MapReferences(const Row& source, VSQLRowSet& destination, VStringIntMap& columns);
    int MapExpenseTypeRow(const Row& source, VSQLRowSet& destination, VStringIntMap& columns);
    int MapTimesheetEntryRow(const Row& source, VSQLRowSet& destination, VStringIntMap& columns);
    int MapCurrencyRow(const Row& source, VSQLRowSet& destination, VStringIntMap& columns);
    int MapHierarchyRow(const Row& source, VSQLRowSet& destination, VStringIntMap& columns);
    int MapTaskRow(const Row& source, VSQLRowSet& destination, VStringIntMap& columns);
    int MapEmployeeTypeRow(const Row& source, VSQLRowSet& destination, VStringIntMap& columns);
    int MapTimesheetUserConfigRow(const Row& source, VSQLRowSet& destination,
                                  VStringIntMap& columns);
    int MapApprovalRow(const Row& source, VSQLRowSet& destination, VStringIntMap& columns);
    int MapHistoryRow(const Row& source, VSQLRowSet& destination, VStringIntMap& columns);
    int MapReferencesOrSkip(const Row& source, VSQLRowSet& destination, VStringIntMap& columns);
    int MapProjectStatusRow(const Row& source, VSQLRowSet& destination, VStringIntMap& columns);
    int MapUnitRow(const Row& source, VSQLRowSet& destination, VStringIntMap& columns);
    int MapUserHierarchyRow(const Row& source, VSQLRowSet& destination, VStringIntMap& columns);
    int MapSystemInformationRow(const Row& source, VSQLRowSet& destination, VStringIntMap& columns);
    // A role's grant of an action, through the action map: a grant of an action with no
    // counterpart here is left out and counted, and a second grant of one action is merged.
    int MapPermissionRow(const Row& source, VSQLRowSet& destination, VStringIntMap& columns);
    // A waiting approval request as the request of its approver on a one-step supervisor path.
    int MapWaitingApprovalRow(const Row& source, VSQLRowSet& destination, VStringIntMap& columns);

    // The destination's root units, and the source's roots mapped onto them.
    void SetUpUnitRoots();
    void UpdateSystemPreferences();
    // After the grants are copied: the roles named as the old releases named theirs get
    // today's rights for that name; the grants left out are logged with their count.
    void GiveOldRolesTodaysRights();
    void CopyEmailNotifyTemplates();
    // Empties the destination tables that a new database fills with defaults.
    void ClearSeededTables();
    // A 4.x build before the approval paths names none: its system information and timesheet
    // settings take the new company's default paths, which it keeps. Read before the clearing.
    void KeepDefaultPaths();
    void FillDefaultPaths(Row& row);
    // Reads the source's tables with the described columns they hold; a missing key or
    // column the run relies on ends the run, naming the table and the column.
    void FitSourceColumns(const VCopyStep* steps, size_t count);

    // Whether the source's description has the table and its database holds it.
    bool SourceHas(const char16_t* table);
    bool SourceHasColumn(const char16_t* table, const char16_t* column);
    // Whether the destination has a table of the name (a view does not count).
    bool DestinationHas(const char16_t* table);
    // The table that keeps the rows the destination shows through the view of the source
    // table's name, for waiting approvals; null otherwise.
    const char16_t* WaitingApprovalTable(const char16_t* table);

    int GetClientRootId() const { return m_clientRootId; }
    int GetDepartmentRootId() const { return m_departmentRootId; }
    int GetSourceVersion() const { return m_sourceVersion; }
    // The rows of the source table; 0 when the source lacks it.
    int CountTable(const char16_t* table);
    // The rows the source database holds in the table, counted without the description's
    // columns (a table that is only counted may hold columns no step reads); fails when the
    // database lacks the table.
    int CountSourceRows(const char16_t* table);

protected:
    // The checks and preparation before the first step: the destination must be new, its
    // defaults go where the source has its own, and its root units are found; the source is
    // read with the columns its tables hold that the steps describe.
    void PrepareRun(const VCopyStep* steps, size_t count);
    void RunSteps(const VCopyStep* steps, size_t count);
    // The last progress call, when the count was not reached.
    void EndRun();
    bool Applies(const VCopyStep& step);
    // The steps that are not a plain copy.
    virtual void RunSpecial(const VCopyStep& step, VStringIntMap& columns) = 0;
    virtual void BeforeStep(int) {}
    virtual void AfterStep(int) {}
    virtual void FillColumns(const VCopyStep& step, VStringIntMap& columns);
    // Logs the rows of a table the source's description lacks, when the database has them.
    void LogUndescribedRows(const char16_t* table);
    // Copies the step's table; a table the current schema no longer has is left out, logged.
    void Copy(const VCopyStep& step, VStringIntMap& columns);
    bool m_exportStatus = false;
    int m_sourceVersion = 0;
    int m_destinationVersion = 0;

    // What a conversion does with a translated value its map lacks.
    enum class Miss { Fail, Keep, Drop };
    struct ColumnRules {
        bool anyId = false;    // leave out every column named Id, not only a sequence
        bool translate = true; // consult the column map
        bool rootRule = true;  // a row that is its own root gets its RootId after the insert
        bool zeroRule = true;  // a zero reference becomes no reference
        const char16_t* leave = nullptr; // a column the callback converts itself
    };
    template <typename OnMiss>
    bool ConvertColumns(const Row& source, Row& target, VStringIntMap& columns,
                        const ColumnRules& rules, OnMiss onMiss);
    // The converted row; a translated value its map lacks is a data consistency failure.
    Row ConvertStrictly(const Row& source, const VSQLRowSet& destination, VStringIntMap& columns,
                        const ColumnRules& rules);
    // Appends the converted row unless a rule dropped it.
    template <typename OnMiss>
    int ConvertInto(const Row& source, VSQLRowSet& destination, VStringIntMap& columns,
                    const ColumnRules& rules, OnMiss onMiss);
    // The name made unique against the names seen so far, logged when changed.
    Vantrel::String UniqueName(VStringIntMap& seen, const Vantrel::String& prefix,
                               const Vantrel::String& name, const char* what);
    void FillHierarchyLevel(const Row& source, Row& target);
    VSQLDatum BaseCurrencyId();
    // The values of the fields from firstField on that the other row has by name.
    static void CopyFieldsByName(const Row& from, Row& to, int firstField);
    // Gives the rows of a page read from the source their text as stored (see SourceText.h).
    static void ApplyStoredText(VSourceTextRepair& text, VSQLRowSet& page);
    // Logs the values of the table read as Windows-1252 text, which counts as changed data.
    void ReportStoredText(const char16_t* table, const VSourceTextRepair& text);
    ISQLDatabase& Source();
    ISQLDatabase& Destination();
    // What the destination's supervisor approver type lets an approver do on a sheet.
    uint32_t SupervisorRights(bool timesheet);

    bool m_release4x;
    int m_pendingRootId = 0;
    int m_clientRootId = 0;
    int m_departmentRootId = 0;
    int m_placeholder = 2147483647;
    // The rows of the table being copied that a rule left out.
    int m_leftOut = 0;
    // Column name to the new company's default path, for a source without approval paths.
    std::map<std::u16string, VSQLDatum> m_defaultPaths;
    VStringIntMap m_employeeTypeNames;
    // The rights of the new company's administrator, read before its roles are cleared.
    std::vector<Vantrel::String> m_administratorRights;
    // The role and action of each grant copied, and the grants left out or merged.
    std::set<std::pair<int32_t, int32_t>> m_grants;
    int m_unmappedGrants = 0;
    int m_mergedGrants = 0;
    VStringIntMap m_taskNames;

private:
    // Reads the source table page by page, handing each page over, with the progress and the
    // console line of a table copy.
    template <typename PerPage>
    void CopyPages(const char16_t* sourceTable, const VSQLQuery* condition,
                   const VSQLSortOrder* order, PerPage perPage);
    // Counts the page's rows and reads the next page after it.
    void NextPage(std::unique_ptr<VSQLRowSet>& page, VCopyConsoleLine& console,
                  unsigned long& total);

    struct Slot {
        Vantrel::String table;
        std::unique_ptr<VIdMap> map;
    };
    std::vector<Slot> m_idMaps;
    // Whether the source database holds each described table asked about.
    std::map<std::u16string, bool> m_sourceTables;
};

// The console line of one table copy: its name padded to 55 columns, then the running count.
class VCopyConsoleLine {
public:
    VCopyConsoleLine(const Vantrel::String& table, bool empty);
    void Count(unsigned long total);
    void End();
};
