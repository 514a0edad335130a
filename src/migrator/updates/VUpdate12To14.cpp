#include "migrator/updates/VUpdate12To14.h"

#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLDialect.h"
#include "data/VSQLRowSet.h"
#include "migrator/steps/DashboardSeed.h"
#include "migrator/updates/SourceSql.h"

#include <vector>

using Vantrel::String;

namespace {

constexpr const char16_t* kTimeOffTypes =
    u"SELECT a.id, a.name FROM timeoff a, timeoff b WHERE a.name = b.name AND a.id <> b.id ORDER "
    u"BY a.name, a.id";

std::vector<int> KestrixActions(ISQLDatabase& database) {
    VSQLRowSet rows;
    SelectRows(database, rows, u"SELECT Id FROM Action WHERE Id >= 3000 AND Id <= 3999 ORDER BY Id",
               {TYPE_INT});
    std::vector<int> actions;
    for (int r = 0; r < rows.GetRowCount(); ++r)
        actions.push_back(rows.GetRow(r).GetFieldAt(0).ValueInt());
    return actions;
}

} // namespace

int VUpdate12To12::GetProgressTotal() {
    VScriptResourceFile* script = OwnScript();
    return script ? script->GetSize() : -1;
}

void VUpdate13To13::RunStep() {
    ReplaceLastAccessInfo(u"According to the system, you last saved your timesheet on $LASTSAVED");
    MakeDuplicateNamesUnique(kTimeOffTypes, u"TimeOff");
    RunOwnScript();
    AddDefaultTaskRateEntries();
    FixPayrollRateEntries();
}

void VUpdate12To13::RunStep() {
    SeedDashboardObjects(Source());
    ISQLCatalog* catalog = Source().GetCatalog();
    if (catalog && catalog->FindTableIfAny(u"Task") >= 0)
        UpdateHierarchy(Source(), u"Task", true, 100, 0);
    RunOwnScript();
    RunSecondScript();
    CheckTargetVersion();
    GrantRolePermissions40();
}

int VUpdate12To13::ExtraUnits() {
    return 100 * CountRows(u"Task");
}

void VUpdate12To13::GrantRolePermissions40() {
    ISQLDatabase& database = Db();
    for (const VSQLDatum& role : FindRoles({u"Administrator"}, 1)) {
        GrantRolePermissions({role}, ExpandActions({132, 133, 134, 20, 22, 25, 1003, 1010, 1011,
                                                    1013, -1031, 1101, 1102}));
        GrantRolePermissions({role}, KestrixActions(database));
    }
    GrantRolePermissions(FindRoles({u"Supervisor"}, 1),
                         ExpandActions({17, 25, 27, 1003, 1010, 1011, 1013, -1017, 1025, 1026, 1027,
                                        1029, 1030, 1031}));
    std::vector<VSQLDatum> leaders =
        FindRoles({u"Project Leader", u"Project Leader - Limited access"}, 2);
    if (!leaders.empty())
        GrantRolePermissions({leaders.front()}, ExpandActions({20, 24, 25, 1018, -1024}));
    GrantRolePermissions(
        FindRoles({u"Project Leader - All Tasks", u"Project Leader - Full access"}, 2),
        ExpandActions({20, 22, 24, 25, 1003, 1013, -1026, 1031}));
    GrantRolePermissions(FindRoles({u"Reports", u"All Reports"}, 2),
                         ExpandActions({25, 132, 1003, 1010, 1011, 1013, -1031}));
    GrantRolePermissions(FindRoles({u"Payroll Manager"}, 1),
                         {25, 1003, 1010, 1013, 1014, 1015, 1025, 1026, 1027, 1030, 1031});
    GrantRolePermissions(FindRoles({u"Templates", u"Client Representative", u"Expenses"}, 4), {25});
    GrantRolePermissions(FindRoles({u"Timesheet"}, 1), {25, 132});
    for (const VSQLDatum& role : FindRoles({u"Kestrix"}, 1))
        GrantRolePermissions({role}, KestrixActions(database));
    if (FindRoles({u"Expenses"}, 1).empty()) {
        const VSQLDatum role = InsertReturningId(
            database,
            String(u"INSERT INTO Role (Name, Description, Disabled) VALUES (") +
                TextLiteral(database, u"Expenses") + u", " +
                TextLiteral(database, u"General permission with the ability to submit expenses.") +
                u", 0)");
        GrantRolePermissions({role}, {23, 25, 119, 120});
    }
}

VUpdate13To14::VUpdate13To14(VModuleHandle module, VLogger* log, int row,
                             VMigrationContext* context)
    : VScriptedStep(module, log, row, context) {
    m_weight = 50;
}

void VUpdate13To14::RunStep() {
    GroupLooseExpenseEntries();
    DropExpenseEntryDefaults();
    ReplaceLastAccessInfo(
        u"According to the system, you last accessed your timesheet on $LASTSAVED");
    MakeDuplicateNamesUnique(kTimeOffTypes, u"TimeOff");
    RunOwnScript();
    RunSecondScript();
    CheckTargetVersion();
    AddDefaultTaskRateEntries();
    GrantRolePermissions41();
    FixPayrollRateEntries();
    MakeTopLevelTaskNamesUnique();
}

int VUpdate13To14::ExtraUnits() {
    VSQLRowSet rows;
    SelectRows(Db(), rows, u"SELECT COUNT(*) FROM ExpenseEntry WHERE ExpenseId IS NULL",
               {TYPE_INT});
    return m_weight * (rows.GetRowCount() ? rows.GetRow(0).GetFieldAt(0).ValueInt() : 0);
}

void VUpdate13To14::GroupLooseExpenseEntries() {
    ISQLDatabase& database = Db();
    ExecuteStatement(
        database, u"UPDATE Expense SET ApprovalStatus = 3 WHERE ApprovalStatus = 0 AND Closed = 0");
    VSQLRowSet entries;
    SelectRows(database, entries,
               u"SELECT Id, UserId FROM ExpenseEntry WHERE ExpenseId IS NULL ORDER BY UserId, Id",
               {TYPE_REFERENCE, TYPE_REFERENCE | SQL_NULLABLE});
    std::vector<std::pair<String, String>> moves;
    bool haveUser = false;
    String user;
    String expense;
    for (int r = 0; r < entries.GetRowCount(); ++r) {
        const Row& entry = entries.GetRow(r);
        const String entryUser = Literal(database, entry.GetFieldAt(1));
        if (!haveUser || entryUser.NotEquals(user)) {
            expense = Literal(database, InsertReturningId(database, u"INSERT INTO Expense "
                                                                    u"(ApprovalStatus, Closed) "
                                                                    u"VALUES (0, 0)"));
            user = entryUser;
            haveUser = true;
        }
        moves.emplace_back(Literal(database, entry.GetFieldAt(0)), expense);
        StepRecord();
    }
    for (const auto& [id, to] : moves)
        ExecuteStatement(database, String(u"UPDATE ExpenseEntry SET ExpenseId = ") + to +
                                       u" WHERE Id = " + id);
}

void VUpdate13To14::DropExpenseEntryDefaults() {
    const int dbms = Db().GetDBMS();
    if (dbms != DBMS_SQLSERVER && dbms != DBMS_MSDE)
        return;
    VSQLRowSet names;
    SelectRows(Db(), names,
               u"SELECT name FROM sysobjects WHERE type='d' AND name LIKE 'DF__ExpenseEn__Initi_%'",
               {TYPE_TEXT});
    for (int r = 0; r < names.GetRowCount(); ++r)
        // The name comes from the catalogue; quoted as an identifier all the same.
        ExecuteStatement(Db(), String(u"ALTER TABLE dbo.ExpenseEntry DROP [") +
                                   names.GetRow(r).GetFieldAt(0).Format().ReplaceAll(u"]", u"]]") +
                                   u"]");
}

void VUpdate13To14::GrantRolePermissions41() {
    ISQLDatabase& database = Db();
    GrantRolePermissions(FindRoles({u"Administrator"}, 1),
                         ExpandActions({118, 135, -150, 1032, -1037, 1103}));
    GrantRolePermissions(
        FindRoles({u"Project Leader - All Tasks", u"Project Leader - Full access"}, 2), {146});
    for (const VSQLDatum& role : FindRoles({u"Timesheet"}, 1)) {
        for (const auto& [name, action] : {std::pair{u"Timesheet.AllowUnsubmit", 118},
                                           std::pair{u"Timesheet.AllowCopyPreviousTime", 150}}) {
            VSQLRowSet rows;
            SelectRows(database, rows,
                       String(u"SELECT PreferenceValue FROM SystemPreferences WHERE Name = ") +
                           TextLiteral(database, name),
                       {TYPE_TEXT | SQL_NULLABLE}, 0, 1);
            if (rows.GetRowCount() > 0 && rows.GetRow(0).GetFieldAt(0).Format().EqualsText(u"1"))
                GrantRolePermissions({role}, {action});
        }
        GrantRolePermissions({role}, {147, 148});
    }
    GrantRolePermissions(FindRoles({u"Expenses"}, 1), {145});
    GrantRolePermissions(FindRoles({u"Reports"}, 1), ExpandActions({1032, -1037, 1103}));
}

VMigratorBase* CreateUpdate12To12(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate12To12>(module, log, row);
}
VMigratorBase* CreateUpdate12To13(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate12To13>(module, log, row);
}
VMigratorBase* CreateUpdate13To13(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate13To13>(module, log, row);
}
VMigratorBase* CreateUpdate13To14(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate13To14>(module, log, row);
}
