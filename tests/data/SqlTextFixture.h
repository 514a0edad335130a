// A small catalogue and a recording database for the row set and SQL text tests.
//
//   0 Login (table "Users"): Id sequence key; Name varchar 50; Status int; Type char 1 null;
//     Closed datetime null; Hours real null. Delete rules: cascade Timesheet.UserId, refuse
//     Project.OwnerId.
//   1 Timesheet (table "TimesheetEntry"): UserId reference key; Day date key; Hours numeric;
//     Note varchar 255 null.
//   2 Project (table "Project"): Code varchar 20 key; Name varchar 50; OwnerId reference null.
//   3 RpUsers (procview "Rp_Users"): userid reference key; username char 100 null.
//   4 Repeat (concept "."): Index int key.
#pragma once

#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/RowSet.h"
#include "data/SQLCatalogEntry.h"
#include "data/VSQLDialect.h"
#include "data/VSQLTable.h"

#include <memory>
#include <string>
#include <vector>

namespace SqlTextFixture {

// The values serve as positions in Entries() and in the catalogue's table list, so a new table
// needs its entry at the matching place. COUNT must stay last, as it gives the number of tables.
enum : int { LOGIN = 0, TIMESHEET = 1, PROJECT = 2, RPUSERS = 3, REPEAT = 4, COUNT = 5 };

// In each line the fourth value marks a key field, the sixth a nullable one and the last gives the
// length. The line with index -1 ends the list. The array is not const because MakeEntry takes a
// pointer to changeable entries.
inline VSQLFieldEntry loginFields[] = {
    {0, u"Id", u"Id", 1, TYPE_SEQUENCE, 0, 1},
    {1, u"Name", u"Name", 0, TYPE_VARCHAR, 0, 50},
    {2, u"Status", u"Status", 0, TYPE_INT, 0, 1},
    {3, u"Type", u"Type", 0, TYPE_CHAR, 1, 1},
    {4, u"Closed", u"Closed", 0, TYPE_DATETIME, 1, 1},
    {5, u"Hours", u"Hours", 0, TYPE_REAL, 1, 1},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};
// Names the field in the other table that holds the Login key; unused name slots are null. The
// order is part of the tests, which expect the cascade to run before the refusal. A refusing rule
// carries the message to throw.
inline const VSQLDependentEntry loginDependents[] = {
    {TIMESHEET, SQL_DEPENDENT_DELETE, {u"UserId", nullptr, nullptr, nullptr}, nullptr},
    {PROJECT,
     SQL_DEPENDENT_REFUSE,
     {u"OwnerId", nullptr, nullptr, nullptr},
     u"The user owns a project."},
    {-1, 0, {nullptr, nullptr, nullptr, nullptr}, nullptr},
};
// The two key fields make this the table for multi-column key conditions. The CSV tests rely on
// there being exactly four fields.
inline VSQLFieldEntry timesheetFields[] = {
    {0, u"UserId", u"UserId", 1, TYPE_REFERENCE, 0, 1},
    {1, u"Day", u"Day", 1, TYPE_DATE, 0, 1},
    {2, u"Hours", u"Hours", 0, TYPE_NUMERIC, 0, 1},
    {3, u"Note", u"Note", 0, TYPE_VARCHAR, 1, 255},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};
// Has a text key and no delete rules. OwnerId is the field that Login's refusing rule looks at.
inline VSQLFieldEntry projectFields[] = {
    {0, u"Code", u"Code", 1, TYPE_VARCHAR, 0, 20},
    {1, u"Name", u"Name", 0, TYPE_VARCHAR, 0, 50},
    {2, u"OwnerId", u"OwnerId", 0, TYPE_REFERENCE, 1, 1},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};
inline VSQLFieldEntry rpUsersFields[] = {
    {0, u"userid", u"userid", 1, TYPE_REFERENCE, 0, 1},
    {1, u"username", u"username", 0, TYPE_CHAR, 1, 100},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};
// Ties the field userid to the parameter name @UserId. Entries() attaches this list to the RpUsers
// entry.
inline const VSQLParameterEntry rpUsersParameters[] = {
    {0, u"userid", u"@UserId", TYPE_REFERENCE},
    {-1, nullptr, nullptr, 0},
};
inline VSQLFieldEntry repeatFields[] = {
    {0, u"Index", u"Index", 1, TYPE_INT, 0, 1},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};

// Value-initialising the entry keeps members not set here, such as parameters, from holding stray
// values. The entry refers to the field array without copying it, so the array must live as long
// as the entry.
inline VSQLCatalogEntry MakeEntry(int id, int kind, const char16_t* name, const char16_t* source,
                                  VSQLFieldEntry* fields) {
    VSQLCatalogEntry entry{};
    entry.id = id;
    entry.kind = kind;
    entry.name = name;
    entry.sourceName = source;
    entry.fields = fields;
    entry.dependents = nullptr;
    return entry;
}

// The array is static, so the entry addresses handed to the tables stay valid for the whole run
// and are the same for every Catalog. The extra element holds the end marker with id -1.
inline const VSQLCatalogEntry* Entries() {
    static VSQLCatalogEntry entries[COUNT + 1] = {
        MakeEntry(LOGIN, SQL_KIND_TABLE, u"Login", u"Users", loginFields),
        MakeEntry(TIMESHEET, SQL_KIND_TABLE, u"Timesheet", u"TimesheetEntry", timesheetFields),
        MakeEntry(PROJECT, SQL_KIND_TABLE, u"Project", u"Project", projectFields),
        MakeEntry(RPUSERS, SQL_KIND_PROCVIEW, u"RpUsers", u"Rp_Users", rpUsersFields),
        MakeEntry(REPEAT, SQL_KIND_CONCEPT, u"Repeat", u".", repeatFields),
        MakeEntry(-1, 0, nullptr, nullptr, nullptr),
    };
    // MakeEntry has no arguments for delete rules or parameters, so they are attached on the first
    // call, before any table sees the entries. The flag keeps later calls from writing to the
    // shared array again.
    static bool linked = false;
    if (!linked) {
        entries[LOGIN].dependents = loginDependents;
        entries[RPUSERS].parameters = rpUsersParameters;
        linked = true;
    }
    return entries;
}

// The catalogue: one VSQLTable per entry.
class Catalog : public ISQLCatalog {
public:
    Catalog() {
        const VSQLCatalogEntry* entries = Entries();
        // Stops before the end marker and adds tables in entry order, so that a table's index
        // equals its enum value.
        for (int i = 0; i < COUNT; ++i) {
            m_tables.push_back(std::make_unique<VSQLTable>(this));
            m_tables.back()->SetDefinition(&entries[i]);
        }
    }
    unsigned int TableCount() const override { return static_cast<unsigned int>(m_tables.size()); }
    // FindTable throws for an unknown name, so a negative index never reaches the cast.
    const VSQLTable* GetTable(const char16_t* name) const override {
        return m_tables[static_cast<size_t>(FindTable(name))].get();
    }
    VSQLTable* GetTable(const char16_t* name) override {
        return m_tables[static_cast<size_t>(FindTable(name))].get();
    }
    const VSQLTable* GetTable(int index) const override { return At(index); }
    VSQLTable* GetTable(int index) override { return At(index); }
    void GetTableName(Vantrel::String& name, int index) const override {
        name = At(index)->GetName();
    }
    // Finds a table by address, not by name. A table from another Catalog gives -1, even if it was
    // made from the same entry.
    int TableIndex(const VSQLTable* table) const override {
        for (size_t i = 0; i < m_tables.size(); ++i)
            if (m_tables[i].get() == table)
                return static_cast<int>(i);
        return -1;
    }
    // The throwing form of the search, for callers that need a table; FindTableIfAny returns -1
    // instead.
    int FindTable(const char16_t* name) const override {
        const int index = FindTableIfAny(name);
        if (index < 0)
            throw VSQLHardException(
                SQL_ERROR_TABLE_UNKNOWN,
                Vantrel::FormatString(u"Table [%s] is not described.", name).GetText());
        return index;
    }
    // Matches the catalogue name, such as Login, and not the source name Users.
    int FindTableIfAny(const char16_t* name) const override {
        for (size_t i = 0; i < m_tables.size(); ++i)
            if (m_tables[i]->GetName() == name)
                return static_cast<int>(i);
        return -1;
    }

private:
    // Valid indices are 0 to 4; -1 and 5 both throw. It is const yet returns a changeable table,
    // so both index overloads of GetTable can use it.
    VSQLTable* At(int index) const {
        if (index < 0 || static_cast<size_t>(index) >= m_tables.size())
            throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
        return m_tables[static_cast<size_t>(index)].get();
    }
    // Holding the tables by pointer keeps their addresses fixed while the list grows. TableIndex
    // and the tests compare those addresses.
    std::vector<std::unique_ptr<VSQLTable>> m_tables;
};

// A database that records the calls the row sets forward to it.
class RecordingDatabase : public ISQLDatabase {
public:
    // The dialect decides how conditions are written. Fixtures that pass no product get SQL Server
    // text, which the expected strings in the tests follow.
    explicit RecordingDatabase(int dbms = DBMS_SQLSERVER)
        : m_dialect(VSQLProductDialect::ForProduct(dbms)) {}

    ISQLCatalog* GetCatalog() override { return &catalog; }
    const VSQLDialect& GetDialect() override { return m_dialect; }
    // Records the call and returns null through the comma operator; no fetch object is ever made.
    VSQLManualFetch* CreateManualFetch(RowSet&, const VSQLQuery*, const VSQLSortOrder*) override {
        return Record("CreateManualFetch"), nullptr;
    }
    VSQLSelectState& SelectManual(RowSet& rows, const Vantrel::String& text, int skip, int count,
                                  std::span<const int> types) override {
        Record("SelectManual");
        lastText = text;
        lastFirst = skip;
        lastCount = count;
        // The span only borrows the caller's array, so the types are copied to remain readable
        // after the call.
        lastTypes.assign(types.begin(), types.end());
        // A reference has to be returned, and the row set's own state outlives the call.
        return rows.GetSelectState();
    }
    void Select(RowSet& rows, const VSQLQuery* condition, const VSQLSortOrder* order, int first,
                int count) override {
        Record("Select");
        // Addresses are kept, not copies. They let a test check identity, but must not be followed
        // once the caller's objects are gone.
        lastRows = &rows;
        lastCondition = condition;
        lastOrder = order;
        lastFirst = first;
        lastCount = count;
    }
    // The set being filled goes to lastRows, as in Select, and the one continued from to
    // lastPrevious.
    void SelectNext(RowSet& previous, RowSet& output, int count) override {
        Record("SelectNext");
        lastPrevious = &previous;
        lastRows = &output;
        lastCount = count;
    }
    void Insert(RowSet& rows, int reload, int explicitSequence) override {
        Record("Insert");
        lastRows = &rows;
        lastReload = reload;
        lastExplicit = explicitSequence;
    }
    void Update(RowSet& rows) override { Record("Update"), lastRows = &rows; }
    void Delete(RowSet& rows) override { Record("Delete"), lastRows = &rows; }
    void DeleteAll(const char16_t*) override { Record("DeleteAll"); }
    void DeleteAll(int) override { Record("DeleteAll"); }
    void DeleteAll(const VSQLTable&) override { Record("DeleteAll"); }
    void DeleteWhere(const char16_t*, const VSQLQuery&) override { Record("DeleteWhere"); }
    void DeleteWhere(int, const VSQLQuery&) override { Record("DeleteWhere"); }
    // The condition is turned into text at once, because the caller may have built it just for
    // this call. The overloads taking a name or an index record nothing but the call.
    void DeleteWhere(const VSQLTable& table, const VSQLQuery& condition) override {
        Record("DeleteWhere");
        lastTable = &table;
        lastWhere = m_dialect.WhereText(&catalog, condition, table);
    }
    // A fixed number that no test's row count matches, so a forwarded answer can be told from a
    // counted one.
    int Count(RowSet&, const VSQLQuery*) override { return Record("Count"), 42; }
    int UpdateWhere(Row&, const VSQLQuery&) override { return Record("UpdateWhere"), 0; }
    // Answers with what the test has set. The default of false lets refusing delete rules pass.
    bool Exists(const VSQLTable& table, const VSQLQuery& condition) override {
        Record("Exists");
        lastTable = &table;
        lastWhere = m_dialect.WhereText(&catalog, condition, table);
        return existsAnswer;
    }
    void Lock() override { Record("Lock"); }
    void Unlock() override { Record("Unlock"); }
    void BeginTransaction() override { Record("BeginTransaction"); }
    void EndTransaction(VSQLTransaction&) override { Record("EndTransaction"); }
    int GetIndex() override { return 0; }
    int GetDBMS() override { return DBMS_SQLSERVER; }
    IDatabaseContext* GetContext() override { return nullptr; }
    IDatabaseApplication* GetApplication() override { return nullptr; }

    Catalog catalog;
    // Call names in order of arrival. Nothing here clears the list, so a test that wants a fresh
    // start clears it itself.
    std::vector<std::string> calls;
    RowSet* lastRows = nullptr;
    RowSet* lastPrevious = nullptr;
    // Null can also be a recorded value, as after a Select without a condition, so whether a call
    // happened has to be read from the call list.
    const VSQLQuery* lastCondition = nullptr;
    const VSQLSortOrder* lastOrder = nullptr;
    const VSQLTable* lastTable = nullptr;
    Vantrel::String lastWhere;
    Vantrel::String lastText;
    std::vector<int> lastTypes;
    // -99 differs from values the calls really pass, such as 0 or the default count of -1, so a
    // number that was never recorded stands out.
    int lastFirst = -99;
    int lastCount = -99;
    int lastReload = -99;
    int lastExplicit = -99;
    bool existsAnswer = false;

private:
    void Record(const char* call) { calls.push_back(call); }
    VSQLProductDialect m_dialect;
};

} // namespace SqlTextFixture
