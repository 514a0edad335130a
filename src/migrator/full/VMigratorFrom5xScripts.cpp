// The statements of the destination's create script that switch foreign keys and indexes, and
// the switches of triggers and foreign keys.
#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLDialect.h"
#include "data/VSQLRowSet.h"
#include "migrator/engine/ScriptSplitter.h"
#include "migrator/engine/VMigrationContext.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/engine/VScriptResourceFile.h"
#include "migrator/engine/VersionTable.h"
#include "migrator/full/VMigratorFrom5x.h"

#include <string>

using Vantrel::String;

namespace {

bool Find(const String& text, const char16_t* part, unsigned int& position) {
    return text.Find(part, position);
}

// The length test comes first, so a text shorter than the prefix is never a match; an equal text
// is.
bool BeginsWith(const String& text, const char16_t* prefix) {
    const String p(prefix);
    return text.GetLength() >= p.GetLength() && text.CompareN(p, p.GetLength()) == 0;
}

bool IsSqlServer(int dbms) {
    return dbms == DBMS_SQLSERVER || dbms == DBMS_MSDE;
}

} // namespace

// Fills the statement lists that the index methods, and the foreign key switch outside Oracle and
// SQL Server, work from, so it has to run before them. The script is chosen by the version
// detected in the destination, and m_context must already be set.
void VMigratorFrom5x::PrepareScripts() {
    VMigrationConnection& destination = m_context->DestinationConnection();
    const int dbms = destination.GetDBMS();
    VScriptResourceFile script(m_module, DestinationCreateScript(destination.DetectVersion()));
    int size = 0;
    const String text = ReadScriptFile(script.GetPath(), size);
    // Classifying a script cut short would silently lose keys or indexes, so a short read ends the
    // move here.
    if (size < script.GetSize())
        throw VMigratorException(u"Error reading script file.");
    ClassifyScript(text, dbms);
}

// Appends to the lists without clearing them: a second run over the same script would hold each
// statement twice. Statements that are neither a foreign key nor an index, such as CREATE TABLE or
// an added primary key, are passed over.
void VMigratorFrom5x::ClassifyScript(const String& script, int dbms) {
    SplitScriptStatements(script, [&](const String& statement, size_t) {
        unsigned int at = 0;
        unsigned int foreign = 0;
        if (Find(statement, u" ADD CONSTRAINT ", at) &&
            Find(statement, u" FOREIGN KEY ", foreign)) {
            m_foreignKeys.push_back(statement);
            // The text before FOREIGN KEY already names table and constraint, so "ALTER TABLE A
            // ADD CONSTRAINT F FOREIGN KEY (X) ..." gives "ALTER TABLE A DROP CONSTRAINT F".
            m_foreignKeyDrops.push_back(
                statement.Left(foreign).ReplaceAll(u" ADD CONSTRAINT ", u" DROP CONSTRAINT "));
            return;
        }
        const char16_t* prefix = nullptr;
        unsigned int on = 0;
        if (BeginsWith(statement, u"CREATE INDEX ") && Find(statement, u" ON ", on))
            prefix = u"CREATE INDEX ";
        else if (BeginsWith(statement, u"CREATE UNIQUE INDEX ") && Find(statement, u" ON ", on))
            prefix = u"CREATE UNIQUE INDEX ";
        if (prefix == nullptr)
            return;
        const unsigned int prefixLength = String(prefix).GetLength();
        unsigned int bracket = 0;
        // Without a column list, the table name is taken to run to the end of the statement.
        if (!Find(statement, u"(", bracket))
            bracket = statement.GetLength();
        // For "CREATE INDEX IX ON T(C)" the prefix length is 13, on is 15 and bracket is 20.
        // Access gets "DROP INDEX IX ON T", SQL Server "DROP INDEX T.IX" and the others "DROP
        // INDEX IX".
        String drop(u"DROP INDEX ");
        if (dbms == DBMS_ACCESS) {
            drop += statement.Mid(prefixLength, bracket - prefixLength);
        } else if (IsSqlServer(dbms)) {
            // The 4 skips the length of " ON ", which leaves the table name.
            const String owner = statement.Mid(on + 4, bracket - (on + 4));
            drop += owner + u"." + statement.Mid(prefixLength, on - prefixLength);
        } else {
            // Oracle, SQLite and PostgreSQL name an index without its table.
            drop += statement.Mid(prefixLength, on - prefixLength);
        }
        // Both lists grow together, so an index and its drop share the same position.
        m_indexes.push_back(statement);
        m_indexDrops.push_back(drop);
    });
}

template <typename Switch>
void VMigratorFrom5x::ForTables(ISQLDatabase& destination, const String& table, Switch perTable) {
    ISQLCatalog& catalog = *destination.GetCatalog();
    if (table.IsEmpty()) {
        for (unsigned int i = 0; i < catalog.TableCount(); ++i) {
            String name;
            catalog.GetTableName(name, static_cast<int>(i));
            if (!name.IsEmpty())
                perTable(name);
        }
        return;
    }
    // A table the destination's catalogue doesn't describe is skipped without an error.
    if (catalog.FindTableIfAny(table.GetText()) != -1)
        perTable(table);
}

// The query's first column holds complete statements, which are run one by one; no rows means
// nothing to switch.
void VMigratorFrom5x::RunSelectedStatements(ISQLDatabase& destination, const String& query) {
    VSQLRowSet rows;
    destination.SelectManual(rows, query, 0, -1, {});
    for (int i = 0; i < rows.GetRowCount(); ++i)
        ExecuteStatement(destination, rows.GetRow(i).GetFieldAt(0).Format());
}

// On products other than SQL Server and Oracle no statement is sent; EnableTriggers branches the
// same way.
void VMigratorFrom5x::DisableTriggers(ISQLDatabase& destination, const String& table) {
    const int dbms = DestinationDBMS();
    ForTables(destination, table, [&](const String& t) {
        if (IsSqlServer(dbms))
            ExecuteStatement(destination, String(u"ALTER TABLE ") + t + u" DISABLE TRIGGER ALL");
        else if (dbms == DBMS_ORACLE)
            ExecuteStatement(destination, String(u"ALTER TABLE ") + t + u" DISABLE ALL TRIGGERS");
    });
}

void VMigratorFrom5x::EnableTriggers(ISQLDatabase& destination, const String& table) {
    const int dbms = DestinationDBMS();
    ForTables(destination, table, [&](const String& t) {
        if (IsSqlServer(dbms))
            ExecuteStatement(destination, String(u"ALTER TABLE ") + t + u" ENABLE TRIGGER ALL");
        else if (dbms == DBMS_ORACLE)
            ExecuteStatement(destination, String(u"ALTER TABLE ") + t + u" ENABLE ALL TRIGGERS");
    });
}

namespace {

// In Oracle's user_constraints, type 'R' marks a foreign key. The pattern ends inside an open
// quote and bracket, which ForeignKeyQuery closes after the table name.
const char16_t kOracleForeignKeys[] =
    u"SELECT 'ALTER TABLE ' || table_name || ' MODIFY CONSTRAINT ' || constraint_name || '%s' "
    u"FROM user_constraints WHERE constraint_type = 'R'   AND UPPER(table_name) = UPPER('";
// The action stands between table and constraint name here, so it must bring a space at both ends;
// in the Oracle pattern it comes last and needs only the leading one.
const char16_t kSqlServerForeignKeys[] =
    u"SELECT 'ALTER TABLE ' + table_name + '%s' +  constraint_name FROM "
    u"INFORMATION_SCHEMA.table_constraints WHERE constraint_name IN (SELECT constraint_name FROM "
    u"INFORMATION_SCHEMA.referential_constraints)   AND UPPER(table_name) = UPPER('";

String ForeignKeyQuery(const char16_t* pattern, const char16_t* action, const String& table) {
    // The action is filled in before the table name is appended, so the replacement can't touch
    // the name.
    return String(pattern).ReplaceAll(u"%s", action) + table + u"')";
}

} // namespace

// Switches the keys declared on the given table; keys of other tables that refer to it stay as
// they are unless table is empty, which covers the whole catalogue.
void VMigratorFrom5x::SwitchForeignKeys(ISQLDatabase& destination, const String& table,
                                        bool enable) {
    const int dbms = DestinationDBMS();
    ForTables(destination, table, [&](const String& t) {
        if (dbms == DBMS_ORACLE) {
            // The constraint stays defined while disabled. ENABLE VALIDATE makes Oracle check the
            // rows already present, so enabling fails if a copied row has no parent.
            RunSelectedStatements(
                destination,
                ForeignKeyQuery(kOracleForeignKeys,
                                enable ? u" ENABLE VALIDATE" : u" DISABLE NOVALIDATE", t));
        } else if (IsSqlServer(dbms)) {
            // On enabling, the first CHECK of "WITH CHECK CHECK CONSTRAINT" has the existing rows
            // verified and the second turns the constraint on.
            RunSelectedStatements(destination,
                                  ForeignKeyQuery(kSqlServerForeignKeys,
                                                  enable ? u" WITH CHECK CHECK CONSTRAINT "
                                                         : u" WITH CHECK NOCHECK CONSTRAINT ",
                                                  t));
        } else {
            // Access, and the products of this release, whose create scripts hold their
            // foreign keys as statements.
            const String prefix = String(u"ALTER TABLE ") + t + u" ";
            // Here keys are really dropped and added again from the script's lists; if those are
            // empty, nothing happens. The space ending the prefix keeps table T from matching
            // statements for T2.
            for (const String& statement : enable ? m_foreignKeys : m_foreignKeyDrops)
                if (BeginsWith(statement, prefix.GetText()))
                    ExecuteStatement(destination, statement);
        }
    });
}

void VMigratorFrom5x::DisableForeignKeys(ISQLDatabase& destination, const String& table) {
    SwitchForeignKeys(destination, table, false);
}

// Meant for when the parent tables are filled too, since existing rows are checked against them.
void VMigratorFrom5x::EnableForeignKeys(ISQLDatabase& destination, const String& table) {
    SwitchForeignKeys(destination, table, true);
}

// Only indexes created by their own script statement are dropped; those behind primary keys
// declared otherwise remain.
void VMigratorFrom5x::DropIndexes(ISQLDatabase& destination) {
    for (const String& drop : m_indexDrops)
        ExecuteStatement(destination, drop);
}

// Runs the original statements in script order. The indexes must have been dropped before, as a
// name still in use is refused, and a unique index can't be built over duplicate rows.
void VMigratorFrom5x::RebuildIndexes(ISQLDatabase& destination) {
    for (const String& index : m_indexes)
        ExecuteStatement(destination, index);
}
