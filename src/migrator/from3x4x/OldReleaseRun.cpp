// The run that the 3.x and 4.x migrators share: the checks and preparation, then their steps,
// each under its condition, with its progress text, its column map and its copy.
#include "base/Exception.h"
#include "base/VLogger.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "migrator/engine/OldRoleRights.h"
#include "migrator/engine/VMigrationConnection.h"
#include "migrator/engine/VMigrationContext.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/from3x4x/CopyStep.h"
#include "migrator/from3x4x/OldDataConversions.h"
#include "migrator/full/VMigratorFrom5x.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

using Vantrel::String;

namespace {

// Checks the two databases, then drives a list of copy steps from the old one into the new one and
// finishes with the data conversions. PrepareRun has to come first: it reads the versions that
// Applies compares, resets the grant counters and saves the administrator rights that
// GiveOldRolesTodaysRights hands out later. RunSteps takes the steps in array order, and Copy
// picks one of three routes for a step that is not special. Rows that cannot be migrated set
// m_error_flag and the run goes on, while a filled destination or a missing required column ends
// it with a VMigratorException.
constexpr int kFirst4xBuild = 12;
constexpr int kRelease31 = 6;
constexpr int kRelease32 = 7;

// Columns that the run cannot do without, besides the Id of a table whose copy records its
// keys: the names the conversions make unique or derive symbols from, and the tree columns the
// copies order their passes by.
struct RequiredColumn {
    const char16_t* table;
    const char16_t* column;
};
const RequiredColumn kRequired[] = {
    {u"CurrencyInfo", u"Name"},
    {u"CurrencyInfo", u"Symbol"},
    {u"EmployeeType", u"Name"},
    {u"Unit", u"Name"},
    {u"Unit", u"ParentId"},
    {u"Unit", u"RootId"},
    {u"Task", u"Name"},
    {u"Task", u"ParentId"},
    {u"Task", u"RootId"},
    {u"TaskTmplt", u"ParentId"},
    {u"TaskTmplt", u"RootId"},
    {u"PayrollItemTmplt", u"ParentId"},
    {u"PayrollItemTmplt", u"RootId"},
    {u"PayrollItem", u"ParentId"},
    {u"PayrollItem", u"RootId"},
    {u"OutgoingEmailBlock", u"ParentId"},
    {u"OutgoingEmailBlock", u"RootId"},
    {u"IncomingEmailBlock", u"ParentId"},
    {u"IncomingEmailBlock", u"RootId"},
};

// A missing Id matters only for a table whose step names a map to fill, since old keys are
// recorded against new ones there. The step's condition is not looked at, so even a step that
// would be skipped makes its Id required.
bool IsRequired(const VMigrationConnection::AbsentColumn& absent, const VCopyStep* steps,
                size_t count) {
    if (absent.column.EqualsText(u"Id"))
        for (size_t i = 0; i < count; ++i)
            if (steps[i].fills != nullptr && absent.table.EqualsText(steps[i].table))
                return true;
    for (const RequiredColumn& required : kRequired)
        if (absent.table.EqualsText(required.table) && absent.column.EqualsText(required.column))
            return true;
    return false;
}

} // namespace

// The table name is pasted into the SQL text, so it has to be a plain identifier such as those in
// the step list. A failing query is not handled here: CountTable asks SourceHas first, and
// LogUndescribedRows catches the exception.
int VOldReleaseMigrator::CountSourceRows(const char16_t* table) {
    VSQLRowSet count;
    Source().SelectManual(count, String(u"SELECT COUNT(*) FROM ") + table, 0, 1, {});
    if (count.GetRowCount() == 0)
        return 0;
    return std::atoi(Vantrel::WideToUtf8(count.GetRow(0).GetFieldAt(0).Format()).GetText());
}

int VOldReleaseMigrator::CountTable(const char16_t* table) {
    return SourceHas(table) ? CountSourceRows(table) : 0;
}

void VOldReleaseMigrator::LogUndescribedRows(const char16_t* table) {
    // The release's description lacks the table; rows the database holds in it are named.
    int rows = 0;
    try {
        rows = CountSourceRows(table);
    } catch (const Vantrel::Exception&) {
        // A count that fails is taken to mean that the database has no such table, so nothing is
        // logged and the error flag stays as it was.
        return;
    }
    if (rows == 0)
        return;
    if (m_log)
        m_log->Printf("The table %s is not read from this release: %d rows were not migrated.",
                      String(table), rows);
    m_error_flag = 1;
}

// Both checks that can refuse the run stand before ClearSeededTables, so a refused destination
// keeps its rows. What is needed from the destination's own rows, the default paths and the
// administrator's action names, is also read before that call.
void VOldReleaseMigrator::PrepareRun(const VCopyStep* steps, size_t count) {
    m_sourceVersion = m_context->SourceVersion();
    m_destinationVersion = m_context->DestinationVersion();
    std::fputs("Checking Empty Database...          \n", stdout);
    if (!IsDestinationEmpty(Destination())) {
        if (m_error)
            m_error(u"The destination database is not empty.",
                    u"Please create a clean Orvane Database.");
        throw VMigratorException(
            u"The destination database is not empty. Create a clean Orvane Database.\n");
    }
    FitSourceColumns(steps, count);
    std::fputs("Preparing database for Migration...          \n", stdout);
    KeepDefaultPaths();
    m_administratorRights = ActionNamesOfRole(Destination(), u"Administrator");
    m_grants.clear();
    m_unmappedGrants = m_mergedGrants = 0;
    ClearSeededTables();
    SetUpUnitRoots();
    std::fputs("Transfering Data...          \n", stdout);
}

void VOldReleaseMigrator::FitSourceColumns(const VCopyStep* steps, size_t count) {
    // A build before the release's last lacks some of the described columns: they are not
    // read, and the destination keeps its own value for them. A column the run cannot do
    // without ends it before anything is written.
    const std::vector<VMigrationConnection::AbsentColumn> absent =
        m_context->SourceConnection().FitDescriptorsToColumns();
    for (const VMigrationConnection::AbsentColumn& column : absent) {
        if (!IsRequired(column, steps, count))
            continue;
        const String message =
            String().Printf(u"The table %s of the source database lacks its column %s.",
                            column.table, column.column);
        if (m_log)
            m_log->Printf("%s", message);
        if (m_error)
            m_error(message.GetText(), u"The source database cannot be migrated.");
        throw VMigratorException(message);
    }
    // The fit may have changed the descriptors, so what was remembered about the source's tables
    // before it is dropped.
    m_sourceTables.clear();
}

// Each path is stored under two column names, the one in SystemInformation and the one in the user
// configuration, so that FillDefaultPaths can serve both row callbacks from one map.
void VOldReleaseMigrator::KeepDefaultPaths() {
    m_defaultPaths.clear();
    // Leaving here keeps the map empty, which turns FillDefaultPaths into a no-op. That is the
    // case for every 3.x source and for a 4.x source that brings its own ApprovalPath table.
    if (!m_release4x || SourceHas(u"ApprovalPath") || !DestinationHas(u"SystemInformation"))
        return;
    VSQLRowSet system(&Destination(), u"SystemInformation");
    system.Select(nullptr, nullptr, 0, 1);
    if (system.GetRowCount() == 0)
        return;
    const Row& row = system.GetRow(0);
    const struct {
        const char16_t* system;
        const char16_t* config;
    } paths[] = {{u"DftTSApprPathId", u"TsApprPathId"},
                 {u"DftExpApprPathId", u"ExpApprPathId"},
                 {u"DftTimeOffReqApprPathId", u"TimeOffReqApprPathId"}};
    for (const auto& path : paths) {
        if (row.FindFieldIndex(path.system) == -1)
            continue;
        m_defaultPaths.emplace(path.system, row.GetField(path.system));
        m_defaultPaths.emplace(path.config, row.GetField(path.system));
    }
}

void VOldReleaseMigrator::FillDefaultPaths(Row& row) {
    for (const auto& [column, value] : m_defaultPaths) {
        const int index = row.FindFieldIndex(column.c_str());
        // Only a null column is filled, so a path that came over from the source wins over the
        // destination's default.
        if (index != -1 && row.GetFieldAt(index).IsNull())
            row.GetFieldAt(index).Assign(value);
    }
}

// Has to run after the permission rows were copied, because the two counters are raised by
// MapPermissionRow, and after the roles are in the destination. Unmapped grants are a loss and set
// the error flag; merged ones lose nothing and are only logged.
void VOldReleaseMigrator::GiveOldRolesTodaysRights() {
    if (m_unmappedGrants > 0) {
        if (m_log)
            m_log->Printf("RolePermission: %d grants were not migrated: their action is none "
                          "this server has or the source names.",
                          m_unmappedGrants);
        m_error_flag = 1;
    }
    if (m_mergedGrants > 0 && m_log)
        m_log->Printf("RolePermission: %d grants of the same role were merged: their actions "
                      "are one action here.",
                      m_mergedGrants);
    VSQLRowSet roles(&Destination(), u"Role");
    roles.Select(nullptr, nullptr, 0, -1);
    for (int i = 0; i < roles.GetRowCount(); ++i) {
        const String name = roles.GetRow(i).GetField(u"Name").Format();
        const VOldRoleRights* rights = FindOldRoleRights(name);
        if (rights == nullptr)
            continue;
        const int32_t role = roles.GetRow(i).GetField(u"Id").ValueInt();
        // An administrator role gets the action names saved in PrepareRun, so it also receives
        // rights that no old release knew; another known role gets the fixed list that belongs to
        // its name.
        const int given = rights->administrator
                              ? GrantActionsByName(Destination(), role, m_administratorRights)
                              : GrantActionsByName(Destination(), role, rights->actions);
        if (given > 0 && m_log)
            m_log->Printf("Role %s: given %d rights of this server that the role of the old "
                          "release's name holds.",
                          name, given);
    }
}

// Skipped steps do not report progress, so the count can end short of the total; this last call
// brings it there.
void VOldReleaseMigrator::EndRun() {
    if (m_progress && m_current != m_total) {
        m_current = m_total;
        Progress(u"");
    }
    std::fflush(stdout);
}

bool VOldReleaseMigrator::Applies(const VCopyStep& step) {
    switch (step.condition) {
    case StepIf::Always:
        return true;
    case StepIf::SourceHas:
        return SourceHas(step.conditionTable);
    case StepIf::Row12:
        // True for 3.x sources as well, whose rows are lower: 11 and 12 pass, 13 does not.
        return m_sourceVersion <= kFirst4xBuild;
    case StepIf::Favorites:
        // Skipped only when the source is at row 6 or below and the destination at 7 or above: 6
        // to 7 is skipped, while 7 to 7 and 6 to 6 run.
        return m_sourceVersion > kRelease31 || m_destinationVersion < kRelease32;
    case StepIf::Roles32:
        return m_destinationVersion == kRelease32 && m_sourceVersion != kRelease32;
    }
    return false;
}

void VOldReleaseMigrator::FillColumns(const VCopyStep& step, VStringIntMap& columns) {
    FillColumnMap(*this, step, columns, m_sourceVersion <= kFirst4xBuild);
}

// One column map serves all steps and is emptied after each, since an entry left behind would
// translate a column of the same name in the next table. No exception is caught here, so a failing
// step also keeps the conversions from running.
void VOldReleaseMigrator::RunSteps(const VCopyStep* steps, size_t count) {
    VStringIntMap columns;
    for (size_t i = 0; i < count; ++i) {
        const VCopyStep& step = steps[i];
        if (!Applies(step)) {
            // Only this condition can hide rows, because the source's description lacks the table
            // while the database may still hold it. Steps skipped for their version are passed
            // over silently.
            if (step.condition == StepIf::SourceHas)
                LogUndescribedRows(step.conditionTable);
            continue;
        }
        if (step.text != nullptr)
            Progress(step.text);
        // A special step does its own work, so BeforeStep, FillColumns and AfterStep are not
        // called for it.
        if (step.copy == StepCopy::Special) {
            RunSpecial(step, columns);
            columns.DeleteAll();
            continue;
        }
        BeforeStep(step.number);
        FillColumns(step, columns);
        Copy(step, columns);
        columns.DeleteAll();
        AfterStep(step.number);
    }
    // The copy takes the old rows as they were; the updates after the source's release would
    // have converted them.
    VOldDataConversions(*this).Run();
}

void VOldReleaseMigrator::Copy(const VCopyStep& step, VStringIntMap& columns) {
    // Tested before DestinationHas: these rows go into another table, so the absence of their own
    // table from the destination must not count as a loss.
    if (const char16_t* requests = WaitingApprovalTable(step.table)) {
        CopyTableWithIdMap(&VOldReleaseMigrator::MapWaitingApprovalRow, columns,
                           IdMap(step.fills ? step.fills : step.table), step.table, requests,
                           nullptr, nullptr);
        return;
    }
    if (!DestinationHas(step.table)) {
        // The current schema dropped the table; its rows cannot go anywhere.
        const int rows = CountTable(step.table);
        VCopyConsoleLine console(step.table, rows == 0);
        console.End();
        // Rows that a later conversion accounts for are not reported here, otherwise migrated data
        // would be logged as lost and the run flagged as faulty.
        if (rows > 0 && !VOldDataConversions::Takes(*this, step.table)) {
            if (m_log)
                m_log->Printf("The table %s is not part of the current schema: %d rows were "
                              "not migrated.",
                              String(step.table), rows);
            m_error_flag = 1;
        }
        return;
    }
    CopyStepTable(*this, step, columns, m_exportStatus);
}
