/*
 * Carries out the 3.x steps: scripts first, then conversions that read rows in pages and write
 * them back with single SQL statements. In the upgrades the version check stands between the two,
 * so no conversion starts before it returns. Most conversions go through Db() with literals built
 * for the connected product. Progress is shared through m_current, which the row-copying loops
 * raise by one per row to match the totals announced beforehand. Refused grants and inserts are
 * mostly absorbed one by one, so a role or user that already has an entry does not stop the step.
 */
#include "migrator/updates/VUpdate6To11.h"

#include "base/VLogger.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLDialect.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"
#include "data/sources/VDSException.h"
#include "migrator/updates/SourceSql.h"

#include <memory>

using Vantrel::String;

namespace {

// Rows per page. The loops raise their offset by this amount and stop at the first empty page: 600
// rows are read at offsets 0, 256 and 512, and the read at 768 ends the loop.
constexpr int kPage = 256;

// The script units of a step of rows 6 to 9; -1 for a product without a script of the row.
int UnitsOrNone(VScriptResourceFile* own, VScriptResourceFile* second) {
    // The row's own script decides: without it the result is -1 even if there is a second script,
    // while a missing second script merely adds 0.
    if (own == nullptr)
        return -1;
    return own->GetSize() + (second ? second->GetSize() : 0);
}

// The Id of the role with exactly this name; false when there is none.
bool FindRole(ISQLDatabase& database, const char16_t* name, VSQLDatum& id) {
    VSQLRowSet rows;
    SelectRows(database, rows,
               String(u"SELECT Id FROM Role WHERE Name = ") + TextLiteral(database, name),
               {TYPE_REFERENCE}, 0, 1);
    // The id is left untouched when no role is found, so callers must test the result before using
    // it.
    if (rows.GetRowCount() == 0)
        return false;
    id = rows.GetRow(0).GetFieldAt(0);
    return true;
}

} // namespace

void VUpdate6To7::RunStep() {
    RunOwnScript();
    RunSecondScript();
    CheckTargetVersion();
    UpdateHierarchies(Source(), true, 1, 0);
    CopyAction6To26();
}

int VUpdate6To7::ExtraUnits() {
    // The rows the hierarchy renumbering visits: the tree tables the catalogue describes.
    ISQLCatalog* catalog = Source().GetCatalog();
    int rows = 0;
    // Tables unknown to the catalogue are skipped before CountRows can query them; without a
    // catalogue the step announces no extra units.
    for (const char16_t* table :
         {u"Task", u"TaskTmplt", u"PayrollItem", u"PayrollItemTmplt", u"Unit"})
        if (catalog && catalog->FindTableIfAny(table) >= 0)
            rows += CountRows(table);
    return rows;
}

void VUpdate6To7::CopyAction6To26() {
    ISQLDatabase& database = Db();
    // The new rows hold action 26, so the pages of action 6 do not shift.
    for (int first = 0;; first += kPage) {
        VSQLRowSet holders;
        // The fixed order matters because each page is a separate query: without it, a role could
        // appear on two pages or on none.
        SelectRows(database, holders,
                   u"SELECT RoleId FROM RolePermission WHERE ActionId = 6 ORDER BY RoleId",
                   {TYPE_REFERENCE}, first, kPage);
        if (holders.GetRowCount() == 0)
            break;
        for (int r = 0; r < holders.GetRowCount(); ++r)
            ExecuteStatement(database,
                             String(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (") +
                                 Literal(database, holders.GetRow(r).GetFieldAt(0)) + u", 26)");
    }
}

void VUpdate7To7::RunStep() {
    RunOwnScript(false);
    // This single increment is the whole progress of the step and matches the total of 1 that
    // GetProgressTotal returns.
    ++m_current;
    Progress(nullptr);
}

void VUpdate7To8::RunStep() {
    RunOwnScript();
    RunSecondScript();
    CheckTargetVersion();
    MakeUnitsUnderBillableRootsBillable();
}

void VUpdate7To8::MakeUnitsUnderBillableRootsBillable() {
    ISQLDatabase& database = Db();
    for (int first = 0;; first += kPage) {
        VSQLRowSet units;
        // The filter tests the root's flag and not the unit's own. A filter on units not yet
        // billable would shrink with every update, and the growing offset would then skip rows.
        SelectRows(database, units,
                   u"SELECT Unit.Id FROM Unit,Unit AS RootUnit WHERE RootUnit.Id=Unit.RootId AND "
                   u"RootUnit.Billable=1 ORDER BY Unit.Id",
                   {TYPE_REFERENCE}, first, kPage);
        if (units.GetRowCount() == 0)
            break;
        for (int r = 0; r < units.GetRowCount(); ++r)
            ExecuteStatement(database, String(u"UPDATE Unit SET Billable=1 WHERE Id=") +
                                           Literal(database, units.GetRow(r).GetFieldAt(0)));
    }
}

namespace {

// One of the three tables the 3.2c update rebuilds: its columns (the first is UserId where the
// table has one) and the column definitions of its two products' forms.
struct VRebuiltTable {
    const char16_t* name;
    const char16_t* columns;
    // The column definitions for DBMS_ACCESS; the next field serves all other products.
    const char16_t* access;
    const char16_t* other;
    // Decides the sort order, the number of columns and their types in RebuildPreferenceTable, so
    // it must agree with the column list above.
    bool userKeyed;
};

// RunStep addresses the entries by index, so their order matters: entry 0 must stay
// UserPreferences, because the administrator preferences are added right after its rebuild.
const VRebuiltTable kRebuiltTables[] = {
    {u"UserPreferences", u"UserId, Name, PreferenceValue",
     u"(UserId INTEGER NOT NULL,Name TEXT(255) NOT NULL,PreferenceValue MEMO NULL,CONSTRAINT "
     u"PK_UserId PRIMARY KEY (UserId, Name))",
     u"(UserId INT NOT NULL,Name VARCHAR(255) NOT NULL,PreferenceValue TEXT NULL,PRIMARY "
     u"KEY(UserId, Name))",
     true},
    {u"UserSettings", u"UserId, Name, SettingValue",
     u"(UserId INTEGER NOT NULL,Name TEXT(255) NOT NULL,SettingValue MEMO NULL,CONSTRAINT "
     u"PK_UserId PRIMARY KEY (UserId, Name))",
     u"(UserId INT NOT NULL,Name VARCHAR(255) NOT NULL,SettingValue TEXT NULL,PRIMARY "
     u"KEY(UserId, Name))",
     true},
    {u"SystemPreferences", u"Name, PreferenceValue",
     u"(Name TEXT(255) NOT NULL,PreferenceValue MEMO NULL,CONSTRAINT PK_Name PRIMARY KEY (Name))",
     u"(Name VARCHAR(255) NOT NULL,PreferenceValue TEXT NULL,PRIMARY KEY(Name))", false},
};

} // namespace

void VUpdate8To9::RunStep() {
    RunOwnScript();
    RunSecondScript();
    CheckTargetVersion();
    CopyUserHierarchy();
    GrantNewActions();
    RebuildPreferenceTable(0);
    // Follows the rebuild of UserPreferences, whose new key on UserId and Name refuses a second
    // row for the same preference. The added rows also stay out of that table's two copies, which
    // the progress total counted without them.
    AddAdministratorPreferences();
    RebuildPreferenceTable(1);
    RebuildPreferenceTable(2);
}

int VUpdate8To9::GetProgressTotal() {
    // A missing script counts as 0 here, not as -1, since the step has table work in any case.
    int units = OwnScript() ? OwnScript()->GetSize() : 0;
    units += SecondScript() ? SecondScript()->GetSize() : 0;
    try {
        // If the count throws, nothing is added and the script units collected so far remain.
        units += CountRows(u"UserHiearchy");
    } catch (const Vantrel::Database::VDSHardException&) {
        // A source without the old table has no links to copy.
    }
    for (const VRebuiltTable& table : kRebuiltTables)
        units += 2 * CountRows(table.name);
    return units;
}

void VUpdate8To9::CopyUserHierarchy() {
    ISQLDatabase& database = Db();
    // The end of every VALUES list, including its closing parenthesis: the earliest and latest
    // dates make a link valid without limits. It is built once because it is the same for all
    // rows.
    const String bounds = Literal(database, VSQLDatum::MinDate()) + u", " +
                          Literal(database, VSQLDatum::MaxDate()) + u")";
    // The try encloses the whole loop, so a hard error in a read or an insert ends the copying but
    // not the step: the grants and table rebuilds in RunStep still follow.
    try {
        for (int first = 0;; first += kPage) {
            VSQLRowSet links;
            SelectRows(database, links,
                       u"SELECT UserId, SupervisorId FROM UserHiearchy ORDER BY UserId, "
                       u"SupervisorId",
                       {TYPE_REFERENCE, TYPE_REFERENCE | SQL_NULLABLE}, first, kPage);
            if (links.GetRowCount() == 0)
                break;
            for (int r = 0; r < links.GetRowCount(); ++r) {
                const Row& link = links.GetRow(r);
                ExecuteStatement(database, String(u"INSERT INTO UserHierarchy (UserId, "
                                                  u"SupervisorId, StartDate, EndDate) VALUES (") +
                                               Literal(database, link.GetFieldAt(0)) + u", " +
                                               Literal(database, link.GetFieldAt(1)) + u", " +
                                               bounds);
                ++m_current;
                Progress(nullptr);
            }
        }
    } catch (const Vantrel::Database::VDSHardException& e) {
        // A source without the old table: the links copied so far stay.
        if (m_log)
            m_log->Printf("The user hierarchy was not copied: %s", e.GetMessage());
    }
}

void VUpdate8To9::RebuildPreferenceTable(int index) {
    ISQLDatabase& database = Db();
    const VRebuiltTable& table = kRebuiltTables[index];
    const int dbms = database.GetDBMS();
    // On SQL Server and MSDE both tables are addressed through the dbo owner, for example
    // "dbo.UserPreferences" and "dbo.TempUserPreferences"; elsewhere the names stand alone.
    const String owner = dbms == DBMS_SQLSERVER || dbms == DBMS_MSDE ? u"dbo." : u"";
    const String name = owner + table.name;
    const String temp = owner + u"Temp" + table.name;
    const String columns = dbms == DBMS_ACCESS ? table.access : table.other;
    // Must equal the number of names in the column list and of types in the select below, since
    // the values are joined by position.
    const int count = table.userKeyed ? 3 : 2;
    // Reads one table and writes the other, so the source does not change and its page offsets
    // stay valid. The sort columns are those of the new primary key; two source rows with the same
    // key would make the insert fail.
    auto copy = [&](const String& from, const String& to) {
        for (int first = 0;; first += kPage) {
            VSQLRowSet rows;
            SelectRows(
                database, rows,
                String(u"SELECT ") + table.columns + u" FROM " + from + u" ORDER BY " +
                    (table.userKeyed ? u"UserId, Name" : u"Name"),
                table.userKeyed
                    ? std::initializer_list<int>{TYPE_INT, TYPE_TEXT, TYPE_TEXT | SQL_NULLABLE}
                    : std::initializer_list<int>{TYPE_TEXT, TYPE_TEXT | SQL_NULLABLE},
                first, kPage);
            if (rows.GetRowCount() == 0)
                break;
            for (int r = 0; r < rows.GetRowCount(); ++r) {
                String values;
                for (int c = 0; c < count; ++c)
                    values +=
                        String(c ? u", " : u"") + Literal(database, rows.GetRow(r).GetFieldAt(c));
                ExecuteStatement(database, String(u"INSERT INTO ") + to + u" (" + table.columns +
                                               u") VALUES (" + values + u")");
                ++m_current;
                Progress(nullptr);
            }
        }
    };
    // Where the product's DDL is transactional the rebuild is all or nothing, so that no rows
    // are left behind in the temporary table.
    const bool transactional = dbms != DBMS_ACCESS && dbms != DBMS_ORACLE;
    std::unique_ptr<VSQLTransaction> transaction;
    // Stays empty on Access and Oracle, where each statement takes effect by itself. Elsewhere an
    // exception leaves the function before Commit is reached.
    if (transactional)
        transaction = std::make_unique<VSQLTransaction>(&database);
    ExecuteStatement(database, String(u"CREATE TABLE ") + temp + u" " + columns);
    copy(name, temp);
    // The original may go only now, when the temporary table holds all its rows; from here until
    // the second copy ends, that table is their only place.
    ExecuteStatement(database, String(u"DROP TABLE ") + name);
    // The new table uses the same definition as the temporary one, so whatever fitted there fits
    // here as well.
    ExecuteStatement(database, String(u"CREATE TABLE ") + name + u" " + columns);
    copy(temp, name);
    ExecuteStatement(database, String(u"DROP TABLE ") + temp);
    if (transaction)
        transaction->Commit();
}

void VUpdate8To9::AddAdministratorPreferences() {
    ISQLDatabase& database = Db();
    for (const char16_t* login : {u"admin", u"root"}) {
        VSQLRowSet users;
        SelectRows(database, users,
                   String(u"SELECT UserId FROM Login WHERE LoginName = ") +
                       TextLiteral(database, login),
                   {TYPE_REFERENCE}, 0, 1);
        // Either login may be absent; the other one is still handled.
        if (users.GetRowCount() == 0)
            continue;
        // The insert is tried without looking first, and a refusal is absorbed. An existing value
        // therefore stays as the user has set it.
        try {
            ExecuteStatement(database,
                             String(u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) "
                                    u"VALUES (") +
                                 Literal(database, users.GetRow(0).GetFieldAt(0)) + u", " +
                                 TextLiteral(database, u"ExpenseEntry.DisplayTaskFullPathName") +
                                 u", " + TextLiteral(database, u"1") + u")");
        } catch (const VException&) {
            // The user has the preference already.
        }
    }
}

void VUpdate8To9::GrantNewActions() {
    ISQLDatabase& database = Db();
    for (const char16_t* name :
         {u"Project Leader", u"Project Leader - All Tasks", u"Administrator"}) {
        VSQLDatum role;
        // A role that was renamed or deleted is passed over, because the roles are found only by
        // these exact names.
        if (!FindRole(database, name, role))
            continue;
        const bool administrator = String(name).EqualsText(u"Administrator");
        // The administrator gets the six actions 26 to 31, the project leader roles the four from
        // 28 to 31.
        for (int action = administrator ? 26 : 28; action <= 31; ++action) {
            // A grant the role holds already is refused alone.
            try {
                GrantRolePermission(role, action);
            } catch (const VException&) {
            }
        }
    }
}

int VUpdate9To10::GetProgressTotal() {
    return UnitsOrNone(OwnScript(), SecondScript());
}

void VUpdate9To10::RunStep() {
    RunOwnScript();
    RunSecondScript();
    CheckTargetVersion();
    GrantAdministratorActions();
}

void VUpdate9To10::GrantAdministratorActions() {
    ISQLDatabase& database = Db();
    VSQLDatum role;
    // Without a role of this name there is nothing to grant, and the step ends without an error.
    if (!FindRole(database, u"Administrator", role))
        return;
    const String id = Literal(database, role);
    String values;
    // Builds 45 pairs for one statement; for a role with the id 5 the text runs "(5, 32), (5, 33)"
    // and so on up to "(5, 76)". The first pair has no comma before it.
    for (int action = 32; action <= 76; ++action)
        values += String(action == 32 ? u"(" : u", (") + id + u", " +
                  IdLiteral(database, static_cast<uint32_t>(action)) + u")";
    try {
        ExecuteStatement(database,
                         String(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES ") + values);
    } catch (const VException&) {
        if (m_log)
            m_log->Printf("Failed to update Role Permissions, your administrator role may be "
                          "missing some permissions");
        // The failure is logged and flagged but not thrown again, so RunStep returns normally;
        // clearing m_fatal marks the error as one that is not fatal.
        m_error_flag = 1;
        m_fatal = 0;
    }
}

int VUpdate10To10::GetProgressTotal() {
    // A fix-up runs only its own script, so no second script enters the total.
    return UnitsOrNone(OwnScript(), nullptr);
}

int VUpdate10To11::GetProgressTotal() {
    return UnitsOrNone(OwnScript(), SecondScript());
}

void VUpdate10To11::RunStep() {
    RunOwnScript();
    RunSecondScript();
    CheckTargetVersion();
    AddNamingPreferences();
}

void VUpdate10To11::AddNamingPreferences() {
    ISQLDatabase& database = Db();
    // Pairs of a preference name and its default value.
    static const char16_t* const kNames[][2] = {{u"ProjectName", u"Project"},
                                                {u"ProjectNamePlural", u"Projects"},
                                                {u"TaskName", u"Task"},
                                                {u"TaskNamePlural", u"Tasks"}};
    // Each name is checked by itself, so a database that has only some of the four gets just the
    // others, and wording already chosen there is not overwritten.
    for (const auto& [name, value] : kNames) {
        VSQLRowSet rows;
        SelectRows(database, rows,
                   String(u"SELECT Name FROM SystemPreferences WHERE Name = ") +
                       TextLiteral(database, name),
                   {TYPE_TEXT}, 0, 1);
        if (rows.GetRowCount() > 0)
            continue;
        ExecuteStatement(database,
                         String(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES (") +
                             TextLiteral(database, name) + u", " + TextLiteral(database, value) +
                             u")");
    }
}

VMigratorBase* CreateUpdate6To7(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate6To7>(module, log, row);
}
VMigratorBase* CreateUpdate7To7(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate7To7>(module, log, row);
}
VMigratorBase* CreateUpdate7To8(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate7To8>(module, log, row);
}
// Creates a class of its own for the row, though its behaviour is wholly that of VUpdate7To7.
VMigratorBase* CreateUpdate8To8(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate8To8>(module, log, row);
}
VMigratorBase* CreateUpdate8To9(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate8To9>(module, log, row);
}
VMigratorBase* CreateUpdate9To9(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate9To9>(module, log, row);
}
VMigratorBase* CreateUpdate9To10(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate9To10>(module, log, row);
}
VMigratorBase* CreateUpdate10To10(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate10To10>(module, log, row);
}
VMigratorBase* CreateUpdate10To11(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate10To11>(module, log, row);
}
// Like the 3.3b fix-up from which it inherits, this step reports -1 units when the product has no
// script for the row.
VMigratorBase* CreateUpdate11To11(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate11To11>(module, log, row);
}
