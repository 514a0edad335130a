#include "migrator/updates/VUpdate11To12.h"
#include "base/TextUtil.h"

#include "base/VLogger.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLDatum.h"
#include "data/VSQLDialect.h"
#include "data/VSQLRowSet.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/updates/SourceSql.h"

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

using Vantrel::String;

namespace {

constexpr int kPage = 256;

String Text(const VSQLDatum& value) {
    return value.IsNull() ? String() : value.Format();
}

VSQLDatum DateDatum(const sql_date& date) {
    return VSQLDate::VSQLDateFromValue(date);
}

} // namespace

VUpdate11To12::VUpdate11To12(VModuleHandle module, VLogger* log, int row,
                             VMigrationContext* context)
    : VScriptedStep(module, log, row, context) {
    m_weight = 50;
}

void VUpdate11To12::ForEachRow(const String& query, std::initializer_list<int> types,
                               const std::function<void(const Row&)>& visit) {
    for (int first = 0;; first += kPage) {
        VSQLRowSet rows;
        SelectRows(Db(), rows, query, types, first, kPage);
        for (int r = 0; r < rows.GetRowCount(); ++r)
            visit(rows.GetRow(r));
        if (rows.GetRowCount() < kPage)
            return;
    }
}

int VUpdate11To12::CountWhere(const char16_t* table, const char16_t* condition) {
    VSQLRowSet rows;
    String query = String(u"SELECT COUNT(*) FROM ") + table;
    if (condition)
        query += String(u" WHERE ") + condition;
    SelectRows(Db(), rows, query, {TYPE_INT});
    return rows.GetRowCount() ? rows.GetRow(0).GetFieldAt(0).ValueInt() : 0;
}

int VUpdate11To12::ExtraUnits() {
    int units = 0;
    const int payrollEntries = CountWhere(
        u"TimesheetEntry", u"TaskTimesheetId IS NULL AND PayrollTimesheetId IS NOT NULL");
    if (payrollEntries > 0)
        units = CountWhere(u"PayrollItem", nullptr) + 3 * payrollEntries;
    units += CountWhere(u"TaskTimesheet", nullptr) + CountWhere(u"TaskUnit", nullptr) +
             2 * CountWhere(u"Task", nullptr) + 2 * CountWhere(u"UserTaskAssignments", nullptr) +
             2 * CountWhere(u"UnitTaskAssignments", nullptr) +
             5 * CountWhere(u"EmployeeTypeTaskAssignments", nullptr) +
             2 * CountWhere(u"AllTaskAssignments", nullptr);
    VSQLRowSet clients;
    SelectRows(Db(), clients,
               String(u"SELECT Id FROM Unit WHERE ParentId IS NULL AND Name = ") +
                   TextLiteral(Db(), u"Clients") + u" ORDER BY Id",
               {TYPE_REFERENCE}, 0, 1);
    if (clients.GetRowCount() > 0) {
        const String condition = String(u"RootId = ") +
                                 Literal(Db(), clients.GetRow(0).GetFieldAt(0)) +
                                 u" AND ParentId IS NOT NULL";
        units += 2 * CountWhere(u"Unit", condition.GetText());
    }
    units += CountWhere(u"UserTimekeeper", nullptr) + CountWhere(u"ApprovalForward", nullptr);
    for (const char16_t* action :
         {u"ActionId = 16", u"ActionId = 6", u"ActionId = 18", u"ActionId = 23", u"ActionId = 5"})
        units += CountWhere(u"RolePermission", action);
    units += CountWhere(u"TimesheetUserConfig", nullptr);
    return units * m_weight;
}

void VUpdate11To12::RunStep() {
    DropTimesheetEntryIndexes();
    if (ConvertPayrollItemsToTasks())
        ConvertPayrollTimesheets();
    MergeDuplicateTaskTimesheets();
    ExecuteStatement(Db(), u"DELETE FROM TimesheetUserPreferences");
    RemoveMultipleProjectClients();
    FillCurrencySymbols();
    RunOwnScript();
    RunSecondScript();
    // The script runner has logged an error it does not tolerate.
    if (m_error_flag && m_fatal)
        return;
    CheckTargetVersion();
    ConvertTaskHierarchyLevels();
    ConvertTaskAssignments();
    FlattenClientUnits();
    ConvertUserTimekeepers();
    ConvertApprovalForwards();
    ConvertRolePermissions();
    MakeTopLevelTaskNamesUnique();
    FixPayrollRateEntries();
    // The payroll repair works per rate; the total counted its configurations.
    const int configs = CountWhere(u"TimesheetUserConfig", nullptr);
    for (int c = 0; c < configs; ++c)
        StepRecord();
    AddDateFormatPreference();
}

void VUpdate11To12::DropTimesheetEntryIndexes() {
    const char16_t* statements[2] = {};
    switch (Db().GetDBMS()) {
    case DBMS_ACCESS:
        statements[0] = u"DROP INDEX uq4TETaskTimesheetId ON TimesheetEntry";
        statements[1] = u"DROP INDEX uq3TETaskTimesheetId ON TimesheetEntry";
        break;
    case DBMS_SQLSERVER:
    case DBMS_MSDE:
        statements[0] = u"DROP INDEX TimesheetEntry.uq4TETaskTimesheetId";
        statements[1] = u"DROP INDEX TimesheetEntry.uq3TETaskTimesheetId";
        break;
    case DBMS_ORACLE:
        statements[0] = u"DROP INDEX uq4TETaskTimesheetId";
        statements[1] = u"DROP INDEX uq3TETaskTimesheetId";
        break;
    default:
        return;
    }
    for (const char16_t* statement : statements) {
        try {
            ExecuteStatement(Db(), statement);
        } catch (const VException&) {
            // The index may be gone already; the release's script does not need it either way.
        }
    }
}

void VUpdate11To12::AddDateFormatPreference() {
    ISQLDatabase& database = Db();
    const String name = TextLiteral(database, u"UserPrefs.DateFormat");
    const String condition = String(u"Name = ") + name;
    if (CountWhere(u"SystemPreferences", condition.GetText()) > 0)
        return;
    ExecuteStatement(database,
                     String(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES (") +
                         name + u", " + TextLiteral(database, u"%B %#d, %Y") + u")");
}

void VUpdate11To12::FillCurrencySymbols() {
    ISQLDatabase& database = Db();
    VSQLRowSet currencies;
    SelectRows(database, currencies,
               u"SELECT Id, Name FROM CurrencyInfo WHERE Symbol IS NULL OR Symbol = '' ORDER BY Id",
               {TYPE_REFERENCE, TYPE_TEXT | SQL_NULLABLE});
    std::vector<std::pair<String, String>> symbols;
    for (int r = 0; r < currencies.GetRowCount(); ++r) {
        const Row& row = currencies.GetRow(r);
        const String name = Text(row.GetFieldAt(1));
        String symbol;
        if (name.CompareIgnoringCase(String(u"Euro")) == 0) {
            // The old releases' code 128 is the euro sign of the Windows code page.
            symbol = u"\u20ac";
        } else {
            // The shortest prefix no stored symbol uses, else the whole name.
            for (unsigned int j = 1;; ++j) {
                symbol = name.Left(j).ToUpper();
                if (name.GetLength() < j + 1)
                    break;
                const String condition = String(u"Symbol = ") + TextLiteral(database, symbol);
                if (CountWhere(u"CurrencyInfo", condition.GetText()) == 0)
                    break;
            }
        }
        symbols.emplace_back(Literal(database, row.GetFieldAt(0)), symbol);
    }
    for (const auto& [id, symbol] : symbols)
        ExecuteStatement(database, String(u"UPDATE CurrencyInfo SET Symbol = ") +
                                       TextLiteral(database, symbol) + u" WHERE Id = " + id);
}

// ---- Payroll items and task timesheets (3.3 schema) ----

String VUpdate11To12::NextRootHierarchyLevel() {
    long largest = 0;
    ForEachRow(u"SELECT Id, HierarchyLevel FROM Task WHERE ParentId IS NULL ORDER BY Id",
               {TYPE_REFERENCE, TYPE_TEXT | SQL_NULLABLE}, [&](const Row& row) {
                   const std::string level = Vantrel::WideToUtf8(Text(row.GetFieldAt(1))).GetText();
                   largest = std::max(largest, std::strtol(level.c_str(), nullptr, 10));
               });
    return Vantrel::DecimalText(largest + 1) + u".";
}

void VUpdate11To12::IncrementHierarchyLevel(String& level) {
    const std::u16string text(level.GetText());
    const size_t last = text.rfind(u'.');
    if (last == std::u16string::npos)
        return;
    const size_t previous = last == 0 ? std::u16string::npos : text.rfind(u'.', last - 1);
    const size_t start = previous == std::u16string::npos ? 0 : previous + 1;
    const std::string number =
        Vantrel::WideToUtf8(String(text.substr(start, last - start).c_str())).GetText();
    level = String(text.substr(0, start).c_str()) +
            Vantrel::DecimalText(std::strtol(number.c_str(), nullptr, 10) + 1) + u".";
}

bool VUpdate11To12::ConvertPayrollItemsToTasks() {
    ISQLDatabase& database = Db();
    if (CountWhere(u"TimesheetEntry",
                   u"TaskTimesheetId IS NULL AND PayrollTimesheetId IS NOT NULL") == 0)
        return false;
    VSQLRowSet rows;
    SelectRows(database, rows, u"SELECT Id FROM TaskDefinition WHERE ParentId IS NULL ORDER BY Id",
               {TYPE_REFERENCE}, 0, 1);
    if (rows.GetRowCount() == 0)
        throw VMigratorException(u"No TaskDefinition entries");
    const String definition = Literal(database, rows.GetRow(0).GetFieldAt(0));
    SelectRows(database, rows, u"SELECT Id FROM TaskRate ORDER BY Id", {TYPE_REFERENCE}, 0, 1);
    if (rows.GetRowCount() == 0)
        throw VMigratorException(u"No TaskRate entries");
    const String rate = Literal(database, rows.GetRow(0).GetFieldAt(0));

    const String today = Literal(database, DateDatum(sql_date::Today()));
    const String rootLevel = NextRootHierarchyLevel();
    const VSQLDatum rootId = InsertReturningId(
        database, String(u"INSERT INTO Task (Name, TimeEntryAllowed, TaskDefinitionId, "
                         u"TaskRateId, EntryStartDate, EntryEndDate, TaskCode, ClosedCount, "
                         u"HierarchyLevel) VALUES (") +
                      TextLiteral(database, u"Payroll Items") + u", 0, " + definition + u", " +
                      rate + u", " + today + u", " + today + u", " + TextLiteral(database, u"PAY") +
                      u", 0, " + TextLiteral(database, rootLevel) + u")");
    const String root = Literal(database, rootId);
    ExecuteStatement(database,
                     String(u"UPDATE Task SET RootId = ") + root + u" WHERE Id = " + root);
    ExecuteStatement(database,
                     String(u"INSERT INTO TaskRootInfo (TaskId, Draft) VALUES (") + root + u", 0)");

    // Task -> the level text its next child receives.
    std::map<int32_t, String> levels;
    m_payrollTasks.emplace(0, rootId.ValueInt());
    levels.emplace(rootId.ValueInt(), rootLevel + u"0.");
    // A parent's level text is a prefix of its children's, so parents come first.
    ForEachRow(
        u"SELECT Id, ParentId, Name, Description, Comments, PayrollCode, TimeEntryAllowed, "
        u"EntryStartDate, EntryEndDate, ClosedDate, ClosedCount FROM PayrollItem ORDER BY "
        u"HierarchyLevel, Id",
        {TYPE_REFERENCE, TYPE_REFERENCE | SQL_NULLABLE, TYPE_TEXT | SQL_NULLABLE,
         TYPE_TEXT | SQL_NULLABLE, TYPE_TEXT | SQL_NULLABLE, TYPE_TEXT | SQL_NULLABLE,
         TYPE_INT | SQL_NULLABLE, TYPE_DATE | SQL_NULLABLE, TYPE_DATE | SQL_NULLABLE,
         TYPE_DATE | SQL_NULLABLE, TYPE_INT | SQL_NULLABLE},
        [&](const Row& item) {
            const int32_t parentItem =
                item.GetFieldAt(1).IsNull() ? 0 : item.GetFieldAt(1).ValueInt();
            const auto parent = m_payrollTasks.find(parentItem);
            if (parent == m_payrollTasks.end())
                throw VMigratorException(
                    u"ParentId points to non-existant record or HierarchyLevel is incorrect.");
            String& parentLevel = levels[parent->second];
            const String level = parentLevel;
            auto value = [&](int field) { return Literal(database, item.GetFieldAt(field)); };
            const VSQLDatum task = InsertReturningId(
                database,
                String(u"INSERT INTO Task (ParentId, RootId, Name, Description, Comments, "
                       u"TimeEntryAllowed, EntryStartDate, EntryEndDate, ClosedDate, ClosedCount, "
                       u"TaskCode, TaskDefinitionId, TaskRateId, HierarchyLevel) VALUES (") +
                    IdLiteral(database, static_cast<uint32_t>(parent->second)) + u", " + root +
                    u", " + value(2) + u", " + value(3) + u", " + value(4) + u", " + value(6) +
                    u", " + value(7) + u", " + value(8) + u", " + value(9) + u", " + value(10) +
                    u", " + value(5) + u", " + definition + u", " + rate + u", " +
                    TextLiteral(database, level) + u")");
            m_payrollTasks.emplace(item.GetFieldAt(0).ValueInt(), task.ValueInt());
            levels.emplace(task.ValueInt(), level + u"0.");
            IncrementHierarchyLevel(parentLevel);
            StepRecord();
        });
    return true;
}

void VUpdate11To12::ConvertPayrollTimesheets() {
    ISQLDatabase& database = Db();
    constexpr const char16_t* kPayrollEntries =
        u"SELECT Id, PayrollTimesheetId FROM TimesheetEntry WHERE PayrollTimesheetId IS NOT NULL "
        u"AND TaskTimesheetId IS NULL ORDER BY Id";
    std::vector<std::pair<VSQLDatum, int32_t>> entries;
    std::set<int32_t> timesheets;
    ForEachRow(kPayrollEntries, {TYPE_REFERENCE, TYPE_REFERENCE}, [&](const Row& entry) {
        entries.emplace_back(entry.GetFieldAt(0), entry.GetFieldAt(1).ValueInt());
        timesheets.insert(entry.GetFieldAt(1).ValueInt());
        StepRecord();
    });

    std::map<int32_t, VSQLDatum> converted;
    VSQLRowSet period;
    for (int32_t id : timesheets) {
        VSQLRowSet payroll;
        SelectRows(
            database, payroll,
            String(u"SELECT PayrollItemId, ReportPeriodId FROM PayrollTimesheet WHERE Id = ") +
                IdLiteral(database, static_cast<uint32_t>(id)),
            {TYPE_REFERENCE, TYPE_REFERENCE}, 0, 1);
        if (payroll.GetRowCount() == 0) {
            LogAndFlag("Record in TimesheetEntry pointed at non-existant PayrollTimesheet Id: %d",
                       id);
            continue;
        }
        const Row& sheet = payroll.GetRow(0);
        const auto task = m_payrollTasks.find(sheet.GetFieldAt(0).ValueInt());
        if (task == m_payrollTasks.end())
            throw VMigratorException(u"PayrollTimesheet references unseen PayrollItem");
        const int32_t periodId = sheet.GetFieldAt(1).ValueInt();
        // Timesheets of one period come together often: the last period read is kept.
        if (period.GetRowCount() == 0 || period.GetRow(0).GetFieldAt(0).ValueInt() != periodId)
            SelectRows(database, period,
                       String(u"SELECT Id, Closed FROM ReportPeriod WHERE Id = ") +
                           Literal(database, sheet.GetFieldAt(1)),
                       {TYPE_REFERENCE, TYPE_INT}, 0, 1);
        if (period.GetRowCount() == 0) {
            LogAndFlag("Record in PayrollTimesheet pointed at non-existant ReportPeriod Id: %d",
                       periodId);
            continue;
        }
        const String status = period.GetRow(0).GetFieldAt(1).ValueInt() != 0 ? u"2" : u"0";
        converted.emplace(
            id, InsertReturningId(database,
                                  String(u"INSERT INTO TaskTimesheet (ReportPeriodId, TaskId, "
                                         u"TaskApprovalStatus, ClientApprovalStatus) VALUES (") +
                                      Literal(database, sheet.GetFieldAt(1)) + u", " +
                                      IdLiteral(database, static_cast<uint32_t>(task->second)) +
                                      u", " + status + u", " + status + u")"));
        StepRecord();
    }

    for (const auto& [entry, timesheet] : entries) {
        const auto to = converted.find(timesheet);
        if (to == converted.end())
            throw VMigratorException(u"TimesheetEntry references unseen PayrollTimesheet");
        ExecuteStatement(database, String(u"UPDATE TimesheetEntry SET PayrollTimesheetId = NULL, "
                                          u"TaskTimesheetId = ") +
                                       Literal(database, to->second) + u" WHERE Id = " +
                                       Literal(database, entry));
        StepRecord();
    }
}

void VUpdate11To12::MergeApprovalStatus(int& current, int incoming, bool& changed) {
    if (current < 0 || current > 3 || incoming < 0 || incoming > 3)
        throw VMigratorException(u"Unknown ApprovalStatus encountered.");
    // The merged status is the one that comes first in the order 3, 0, 1, 2.
    static constexpr int kRank[] = {1, 2, 3, 0};
    if (kRank[incoming] < kRank[current]) {
        current = incoming;
        changed = true;
    }
}

void VUpdate11To12::MergeDuplicateTaskTimesheets() {
    ISQLDatabase& database = Db();
    std::map<int32_t, int32_t> duplicates;
    bool started = false;
    int32_t task = 0;
    int32_t period = 0;
    int32_t kept = 0;
    int taskStatus = 0;
    int clientStatus = 0;
    ForEachRow(u"SELECT Id, TaskId, ReportPeriodId, TaskApprovalStatus, ClientApprovalStatus FROM "
               u"TaskTimesheet ORDER BY ReportPeriodId, TaskId, Id",
               {TYPE_REFERENCE, TYPE_REFERENCE, TYPE_REFERENCE, TYPE_INT, TYPE_INT},
               [&](const Row& row) {
                   const int32_t id = row.GetFieldAt(0).ValueInt();
                   if (!started || row.GetFieldAt(1).ValueInt() != task ||
                       row.GetFieldAt(2).ValueInt() != period) {
                       started = true;
                       task = row.GetFieldAt(1).ValueInt();
                       period = row.GetFieldAt(2).ValueInt();
                       kept = id;
                       taskStatus = row.GetFieldAt(3).ValueInt();
                       clientStatus = row.GetFieldAt(4).ValueInt();
                   } else {
                       duplicates.emplace(id, kept);
                       bool changed = false;
                       MergeApprovalStatus(taskStatus, row.GetFieldAt(3).ValueInt(), changed);
                       MergeApprovalStatus(clientStatus, row.GetFieldAt(4).ValueInt(), changed);
                       if (changed) {
                           const String keptId = IdLiteral(database, static_cast<uint32_t>(kept));
                           const String condition = String(u"Id = ") + keptId;
                           if (CountWhere(u"TaskTimesheet", condition.GetText()) == 0)
                               throw VMigratorException(u"A TaskTimesheet record disappeared "
                                                        u"while the migrator was working on it.");
                           ExecuteStatement(
                               database,
                               String(u"UPDATE TaskTimesheet SET TaskApprovalStatus "
                                      u"= ") +
                                   Vantrel::DecimalText(taskStatus) + u", ClientApprovalStatus = " +
                                   Vantrel::DecimalText(clientStatus) + u" WHERE Id = " + keptId);
                       }
                   }
                   StepRecord();
               });
    for (const auto& [duplicate, survivor] : duplicates)
        ExecuteStatement(database, String(u"UPDATE TimesheetEntry SET TaskTimesheetId = ") +
                                       IdLiteral(database, static_cast<uint32_t>(survivor)) +
                                       u" WHERE TaskTimesheetId = " +
                                       IdLiteral(database, static_cast<uint32_t>(duplicate)));
    for (const auto& [duplicate, survivor] : duplicates)
        ExecuteStatement(database, String(u"DELETE FROM TaskTimesheet WHERE Id = ") +
                                       IdLiteral(database, static_cast<uint32_t>(duplicate)));
}

// ---- Client units ----

void VUpdate11To12::RemoveMultipleProjectClients() {
    std::set<int32_t> seen;
    std::set<int32_t> repeated;
    ForEachRow(u"SELECT TaskId FROM TaskUnit ORDER BY TaskId", {TYPE_REFERENCE},
               [&](const Row& row) {
                   const int32_t project = row.GetFieldAt(0).ValueInt();
                   if (!seen.insert(project).second)
                       repeated.insert(project);
                   StepRecord();
               });
    for (int32_t project : repeated) {
        ExecuteStatement(Db(), String(u"DELETE FROM TaskUnit WHERE TaskId = ") +
                                   IdLiteral(Db(), static_cast<uint32_t>(project)));
        LogAndFlag("ProjectId %d had multiple clients.  Multiple clients per project are no longer "
                   "supported, so the project is no longer associated with any clients.",
                   project);
    }
}

void VUpdate11To12::FlattenClientUnits() {
    ISQLDatabase& database = Db();
    VSQLRowSet roots;
    SelectRows(database, roots,
               u"SELECT Id, HierarchyLevel FROM Unit WHERE Billable = 1 AND ParentId IS NULL "
               u"ORDER BY Id",
               {TYPE_REFERENCE, TYPE_TEXT | SQL_NULLABLE}, 0, 1);
    if (roots.GetRowCount() == 0) {
        LogAndFlag("Root Client unit could not be found.");
        return;
    }
    const int32_t rootId = roots.GetRow(0).GetFieldAt(0).ValueInt();
    const String root = IdLiteral(database, static_cast<uint32_t>(rootId));
    const String rootLevel = Text(roots.GetRow(0).GetFieldAt(1));
    const String below =
        String(u" FROM Unit WHERE RootId = ") + root + u" AND ParentId IS NOT NULL ORDER BY ";

    // Unit -> (path name, new level text).
    std::map<int32_t, std::pair<String, String>> clients;
    int counter = 0;
    ForEachRow(String(u"SELECT Id, ParentId, Name") + below + u"HierarchyLevel, Id",
               {TYPE_REFERENCE, TYPE_REFERENCE, TYPE_TEXT | SQL_NULLABLE}, [&](const Row& unit) {
                   const int32_t id = unit.GetFieldAt(0).ValueInt();
                   const int32_t parent = unit.GetFieldAt(1).ValueInt();
                   String name = Text(unit.GetFieldAt(2));
                   if (parent != rootId) {
                       const auto found = clients.find(parent);
                       if (found != clients.end())
                           name = found->second.first + u" / " + name;
                       else
                           LogAndFlag("Client Id %d - ParentId points to a non-existant client",
                                      id);
                   }
                   clients.emplace(
                       id, std::pair{name, rootLevel + Vantrel::DecimalText(counter++) + u"."});
                   StepRecord();
               });
    ForEachRow(String(u"SELECT Id") + below + u"Id", {TYPE_REFERENCE}, [&](const Row& unit) {
        const auto found = clients.find(unit.GetFieldAt(0).ValueInt());
        if (found == clients.end()) {
            LogAndFlag("The client table has been changed by an external process.");
            return;
        }
        ExecuteStatement(database, String(u"UPDATE Unit SET ParentId = ") + root +
                                       u", HierarchyLevel = " +
                                       TextLiteral(database, found->second.second) + u", Name = " +
                                       TextLiteral(database, found->second.first) +
                                       u" WHERE Id = " + Literal(database, unit.GetFieldAt(0)));
        StepRecord();
    });
}

VMigratorBase* CreateUpdate11To12(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate11To12>(module, log, row);
}
