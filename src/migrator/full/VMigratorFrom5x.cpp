#include "migrator/full/VMigratorFrom5x.h"

#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLDialect.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"
#include "data/catalogue/InitialRows.h"
#include "migrator/engine/VMigrationContext.h"
#include "migrator/engine/VMigratorException.h"

#include <cstdio>
#include <memory>
#include <string>

using Vantrel::String;

namespace {

// Rows read from the source at a time; the destination takes them in its own groups.
constexpr int kCopyPage = 5000;

const char16_t kConsistency1[] =
    u"insert into rptbsecurity (RootActionId, RoleId, Virtual_Table, Physical_Table, ColumnList, "
    u"WhereStmt, Enabled) select aa.RootActionId, 0 as roleid, aa.Virtual_Table, "
    u"aa.Physical_Table, aa.ColumnList, aa.WhereStmt, aa.Enabled from rptbsecurity aa, ( select "
    u"a.rootactionid, min(a.roleid) as roleid from rptbsecurity a where a.rootactionid not in "
    u"(select rootactionid from rptbsecurity where roleid = 0) group by a.rootactionid ) bb "
    u"where aa.rootactionid = bb.rootactionid and aa.roleid = bb.roleid ";
const char16_t kConsistency2[] =
    u"delete from rptbsecurity where roleid <> 0 and not exists (select * from rolepermission "
    u"where actionid = rptbsecurity.rootactionid and roleid = rptbsecurity.roleid)";

// The plain tables of the catalogue, in catalogue order: views and computed entries hold no
// rows of their own.
template <typename Visit>
void ForEachPlainTable(ISQLCatalog& catalog, Visit visit) {
    for (unsigned int i = 0; i < catalog.TableCount(); ++i) {
        const VSQLTable* table = catalog.GetTable(static_cast<int>(i));
        if (table != nullptr && table->GetKind() == SQL_KIND_TABLE && !table->GetName().IsEmpty())
            visit(*table);
    }
}

} // namespace

bool IsDestinationEmpty(ISQLDatabase& destination) {
    VSQLRowSet users(&destination, u"UserInfo");
    if (users.Count() > 2)
        return false;
    VSQLRowSet entries(&destination, u"TimesheetEntry");
    return entries.Count() == 0;
}

bool HoldsOnlyInitialRows(ISQLDatabase& destination) {
    // Any table with more rows than a new company gets holds somebody's work.
    bool empty = true;
    ForEachPlainTable(*destination.GetCatalog(), [&](const VSQLTable& table) {
        if (!empty)
            return;
        int initial = 0;
        for (const InitialRowCount* count = GetInitialRowCounts(); count->table; ++count)
            if (table.GetName().CompareIgnoringCase(Vantrel::AnsiToWide(count->table)) == 0)
                initial = count->rows;
        VSQLRowSet rows(&destination, &table);
        if (rows.Count() > initial)
            empty = false;
    });
    return empty;
}

VMigratorFrom5x::VMigratorFrom5x(VModuleHandle module, VLogger* log) : VMigratorBase(module, log) {}

VMigratorFrom5x::~VMigratorFrom5x() = default;

VMigratorBase* VMigratorFrom5x::Create(VModuleHandle module, VLogger* log) {
    return new VMigratorFrom5x(module, log);
}

int VMigratorFrom5x::DestinationDBMS() {
    return m_context->DestinationConnection().GetDBMS();
}

void VMigratorFrom5x::Run() {
    ISQLDatabase& source = *m_context->SourceDatabase();
    ISQLDatabase& destination = *m_context->DestinationDatabase();
    if (!HoldsOnlyInitialRows(destination)) {
        if (m_error)
            m_error(u"The destination database is not empty.",
                    u"Please create a clean Orvane database.");
        throw VMigratorException(
            u"The destination database is not empty. Create a clean Orvane database.\n");
    }
    BeginRun();
    Progress(u"Preparing scripts...");
    PrepareScripts();
    Progress(u"Disable triggers...");
    DisableTriggers(destination, String());
    Progress(u"Disable foreign keys...");
    DisableForeignKeys(destination, String());
    Progress(u"Drop indexes...");
    DropIndexes(destination);
    CopyAllTables(source, destination);
    Progress(u"Checking data consistency...");
    ExecuteStatement(destination, kConsistency1);
    ExecuteStatement(destination, kConsistency2);
    Progress(u"Rebuild indexes...");
    RebuildIndexes(destination);
    Progress(u"Enable foreign keys...");
    EnableForeignKeys(destination, String());
    Progress(u"Enable triggers...");
    EnableTriggers(destination, String());
    EndRun();
}

int VMigratorFrom5x::CountRecords() {
    Progress(u"Counting Records...");
    ISQLDatabase& source = *m_context->SourceDatabase();
    int sum = 0;
    ForEachPlainTable(*source.GetCatalog(), [&](const VSQLTable& table) {
        VSQLRowSet rows(&source, &table);
        sum += rows.Count();
    });
    return sum;
}

int VMigratorFrom5x::CopyAllTables(ISQLDatabase& source, ISQLDatabase& destination) {
    int tables = 0;
    ForEachPlainTable(*source.GetCatalog(), [&](const VSQLTable& table) {
        const String& name = table.GetName();
        const String text = String(u"migrating ") + name + u"...";
        Progress(text.GetText());
        // The seeded rows go without the delete rules of the business layer, which guard a
        // company's rows against a user's deletes, not against a copy that replaces them all.
        const VSQLTable* target = destination.GetCatalog()->GetTable(name.GetText());
        ExecuteStatement(destination, String(u"DELETE FROM ") + target->GetDatabaseName());
        BeginTableCopy(destination, name);
        CopyTableRows(source, destination, name, nullptr, nullptr);
        EndTableCopy(destination, name);
        ++tables;
    });
    return tables;
}

bool VMigratorFrom5x::HasSequenceColumn(ISQLDatabase& database, const String& table) {
    VSQLRowSet rows(&database, table.GetText());
    const ISQLRowDefinition& definition = *rows.GetRowDefinition();
    for (int i = 0; i < definition.GetFieldCount(); ++i)
        if ((definition.GetFieldType(i) & SQL_TYPE_MASK) == TYPE_SEQUENCE)
            return true;
    return false;
}

void VMigratorFrom5x::BeginTableCopy(ISQLDatabase& destination, const String& table) {
    if (destination.GetCatalog()->FindTableIfAny(table.GetText()) == -1)
        return;
    const int dbms = DestinationDBMS();
    if ((dbms == DBMS_SQLSERVER || dbms == DBMS_MSDE) && HasSequenceColumn(destination, table)) {
        ExecuteStatement(destination, String(u"SET IDENTITY_INSERT ") + table + u" ON");
    } else if (dbms == DBMS_ORACLE && HasSequenceColumn(destination, table)) {
        ExecuteStatement(destination, String(u"ALTER TRIGGER itr") + table + u" DISABLE");
        ExecuteStatement(destination, String(u"DROP SEQUENCE sq") + table);
    }
    // SQLite and PostgreSQL take explicit keys as they are; the data layer moves a
    // PostgreSQL identity past every key it writes.
}

void VMigratorFrom5x::CopyTableRows(ISQLDatabase& source, ISQLDatabase& destination,
                                    const String& table, const VSQLQuery* condition,
                                    const VSQLSortOrder* order) {
    auto page = std::make_unique<VSQLRowSet>(&source, table.GetText());
    page->Select(condition, order, 0, kCopyPage);
    Progress(nullptr);
    std::string line = Vantrel::WideToUtf8(table).GetText();
    line += ":";
    if (line.size() < 55)
        line.append(55 - line.size(), ' ');
    if (page->GetRowCount() == 0)
        line += std::string(16, '\b') + "0 Records Copied";
    std::fputs(line.c_str(), stdout);
    VSQLRowSet rows(&destination, table.GetText());
    unsigned long total = 0;
    while (page->GetRowCount() > 0) {
        rows.Assign(*page);
        // The identity moves once, after the table (EndTableCopy).
        destination.Insert(rows, 0, 2);
        m_current += page->GetRowCount();
        Progress(nullptr);
        total += static_cast<unsigned long>(page->GetRowCount());
        std::printf("%s%6lu Records Copied", std::string(21, '\b').c_str(), total);
        auto next = std::make_unique<VSQLRowSet>(&source, table.GetText());
        next->SelectNext(*page, kCopyPage);
        page = std::move(next);
    }
    std::fputs("\n", stdout);
}

void VMigratorFrom5x::CatchUpIdentity(ISQLDatabase& destination, const String& table) {
    VSQLRowSet described(&destination, table.GetText());
    const ISQLRowDefinition& definition = *described.GetRowDefinition();
    for (int f = 0; f < definition.GetFieldCount(); ++f) {
        if ((definition.GetFieldType(f) & SQL_TYPE_MASK) != TYPE_SEQUENCE)
            continue;
        const String& name = described.GetTable()->GetDatabaseName();
        const String column = definition.ColumnName(f);
        VSQLRowSet largest;
        destination.SelectManual(largest, String(u"SELECT MAX(") + column + u") FROM " + name, 0, 1,
                                 {});
        if (largest.GetRowCount() == 1 && !largest.GetRow(0).GetFieldAt(0).IsNull()) {
            const String text = destination.GetDialect().KeyCatchUpText(
                name, column, largest.GetRow(0).GetFieldAt(0));
            if (!text.IsEmpty())
                ExecuteStatement(destination, text);
        }
        return;
    }
}

void VMigratorFrom5x::EndTableCopy(ISQLDatabase& destination, const String& table) {
    if (destination.GetCatalog()->FindTableIfAny(table.GetText()) == -1)
        return;
    CatchUpIdentity(destination, table);
    const int dbms = DestinationDBMS();
    if ((dbms == DBMS_SQLSERVER || dbms == DBMS_MSDE) && HasSequenceColumn(destination, table)) {
        ExecuteStatement(destination, String(u"SET IDENTITY_INSERT ") + table + u" OFF");
    } else if (dbms == DBMS_ORACLE && HasSequenceColumn(destination, table)) {
        VSQLRowSet rows;
        destination.SelectManual(rows,
                                 String(u"SELECT 'CREATE SEQUENCE sq") + table +
                                     u" START WITH ' || NVL(MAX(ID)+1,1) || ' INCREMENT BY 1' "
                                     u"FROM " +
                                     table,
                                 0, 1, {});
        if (rows.GetRowCount() == 1) {
            ExecuteStatement(destination, rows.GetRow(0).GetFieldAt(0).Format());
            ExecuteStatement(destination, String(u"ALTER TRIGGER itr") + table + u" ENABLE");
        }
    }
}
