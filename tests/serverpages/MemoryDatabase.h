// A database of one table held in memory, behind the real data-table load of the page
// interpreter: for the interpreter tests and the template render fuzz target.
#pragma once

#include "base/TempFolder.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/SQLCatalogEntry.h"
#include "data/VSQLException.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTable.h"
#include "serverpages/VHTMLEngine.h"
#include "serverpages/VHTMLRowSet.h"

#include <memory>
#include <string>
#include <vector>

namespace ServerPagesTest {

using namespace Vantrel::ServerPages;

// One table "Users": Id int key, Name varchar, Amount money, Day date, Until date-max.
inline VSQLFieldEntry usersFields[] = {
    {0, u"Id", u"Id", 1, TYPE_INT, 0, 1},
    {1, u"Name", u"Name", 0, TYPE_VARCHAR, 1, 50},
    {2, u"Amount", u"Amount", 0, TYPE_MONEY, 1, 1},
    {3, u"Day", u"Day", 0, TYPE_DATE, 1, 1},
    {4, u"Until", u"Until", 0, TYPE_DATE_MAX, 0, 1},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};

// A database of one table held in memory. Select honours the first sort field, the offset,
// the row count and the count mode; conditions are recorded, not applied.
class MemoryDatabase : public ISQLDatabase, public ISQLCatalog {
public:
    // The table is given this object as its database or catalog, and SetDefinition receives the
    // address of m_entry, so the entry is filled in before that call. The rows are bound to the
    // table last, once it has its field list. These links point into this object, so a copy of it
    // would still refer to the original's members.
    MemoryDatabase() : m_table(this), m_rows() {
        m_entry.id = 0;
        m_entry.kind = SQL_KIND_TABLE;
        m_entry.name = u"Users";
        m_entry.sourceName = u"Users";
        m_entry.fields = usersFields;
        m_entry.dependents = nullptr;
        m_table.SetDefinition(&m_entry);
        m_rows.SetTable(nullptr, &m_table);
    }

    // Appends rows 1..count: Id i, Name "User i", Amount i * 1000.5, Day 2024-01-i%28+1.
    void Fill(int count) {
        // Days stay within 1 to 28: row 1 gets day 2, row 27 gets day 28 and row 28 starts again
        // at day 1. Numbering restarts at 1 in each call, so a second Fill appends rows with
        // repeated Ids.
        for (int i = 1; i <= count; ++i) {
            Row* row = m_rows.AddRow();
            row->GetField(u"Id").SetValue(int32_t(i));
            row->GetField(u"Name").SetValue(Vantrel::FormatString(u"User %d", i));
            row->GetField(u"Amount").SetValue(sql_numeric(i * 1000.5));
            row->GetField(u"Day").SetValue(sql_date(2024, 1, i % 28 + 1));
            row->GetField(u"Until").SetValue(sql_date::MaximumDate());
        }
    }
    // The stored rows themselves, not a copy: a test that changes them changes what the next
    // Select returns.
    VSQLRowSet& Rows() { return m_rows; }

    std::string lastSort; // "Name,-Id" as the select received it
    std::string lastSql;  // the text of the last manual select
    // Counts calls of Select only; SelectManual leaves it as it is.
    int selects = 0;

    // --- ISQLCatalog ---
    unsigned int TableCount() const override { return 1; }
    // A lookup by name goes through FindTable and so throws for an unknown table, while a lookup
    // by index answers nullptr for anything but 0.
    const VSQLTable* GetTable(const char16_t* name) const override {
        return GetTable(FindTable(name));
    }
    VSQLTable* GetTable(const char16_t* name) override { return GetTable(FindTable(name)); }
    const VSQLTable* GetTable(int index) const override { return index == 0 ? &m_table : nullptr; }
    VSQLTable* GetTable(int index) override { return index == 0 ? &m_table : nullptr; }
    void GetTableName(Vantrel::String& name, int) const override { name = u"Users"; }
    // Compares addresses, so another table object with the same definition gives -1.
    int TableIndex(const VSQLTable* table) const override { return table == &m_table ? 0 : -1; }
    int FindTable(const char16_t* name) const override {
        const int index = FindTableIfAny(name);
        if (index < 0)
            throw VSQLHardException(254, u"Table is not described.");
        return index;
    }
    int FindTableIfAny(const char16_t* name) const override {
        return Vantrel::String(name).EqualsText(u"Users") ? 0 : -1;
    }

    // --- ISQLDatabase ---
    ISQLCatalog* GetCatalog() override { return this; }
    const VSQLDialect& GetDialect() override { Unused(); }
    VSQLManualFetch* CreateManualFetch(RowSet&, const VSQLQuery*, const VSQLSortOrder*) override {
        Unused();
    }
    // The text is recorded but not run: the caller's row set comes back empty, with its own select
    // state.
    VSQLSelectState& SelectManual(RowSet& rows, const Vantrel::String& text, int, int,
                                  std::span<const int>) override {
        lastSql = Utf8(text);
        rows.RemoveAllRows();
        return rows.GetSelectState();
    }
    // The count mode is read before Reset, so the total set at the end does not depend on what
    // Reset does to the state.
    void Select(RowSet& rows, const VSQLQuery*, const VSQLSortOrder* order, int first,
                int count) override {
        ++selects;
        VSQLSelectState& state = rows.GetSelectState();
        const bool countMode = state.GetCountMode() != 0;
        lastSort.clear();
        // Sorting is done in a separate row set, so m_rows keeps its insertion order for the next
        // select.
        VSQLRowSet sorted(nullptr, &m_table);
        sorted.Assign(m_rows);
        // Runs from the last sort field to the first, so that the first one is applied last and
        // decides the final order. For "Name,-Id" the rows are sorted by Id descending, then by
        // Name. Without an order the index starts at -1 and nothing is sorted.
        for (int i = order ? order->GetCount() - 1 : -1; i >= 0; --i) {
            const VSQLSortField& field = order->GetAt(i);
            sorted.Sort(m_table.GetFieldIndex(field.GetName().GetText()), field.GetDescending());
        }
        // The recorded text keeps the fields in the order given, and is empty when there is no
        // order.
        for (int i = 0; order && i < order->GetCount(); ++i) {
            if (i)
                lastSort += ',';
            lastSort +=
                (order->GetAt(i).IsDescending() ? "-" : "") + Utf8(order->GetAt(i).GetName());
        }
        rows.Reset();
        // A negative count means every row from first on. With 25 rows, first 20 and count 10,
        // rows 20 to 24 are added; a first of 25 or more adds none.
        for (int i = first; i < sorted.GetRowCount() && (count < 0 || i < first + count); ++i)
            rows.AddRowObject(sorted.GetRow(i));
        // The total covers all stored rows, not just the window: 25 in that example, or 0 when the
        // caller did not ask for a count.
        state.SetTotal(countMode ? m_rows.GetRowCount() : 0);
    }
    void SelectNext(RowSet&, RowSet&, int) override { Unused(); }
    void Insert(RowSet&, int, int) override { Unused(); }
    void Update(RowSet&) override { Unused(); }
    void Delete(RowSet&) override { Unused(); }
    void DeleteAll(const char16_t*) override { Unused(); }
    void DeleteAll(int) override { Unused(); }
    void DeleteAll(const VSQLTable&) override { Unused(); }
    void DeleteWhere(const char16_t*, const VSQLQuery&) override { Unused(); }
    void DeleteWhere(int, const VSQLQuery&) override { Unused(); }
    void DeleteWhere(const VSQLTable&, const VSQLQuery&) override { Unused(); }
    int Count(RowSet&, const VSQLQuery*) override { Unused(); }
    int UpdateWhere(Row&, const VSQLQuery&) override { Unused(); }
    bool Exists(const VSQLTable&, const VSQLQuery&) override { Unused(); }
    // Locking is accepted but excludes nobody, so the counters and recorded texts have no
    // protection between threads.
    void Lock() override {}
    void Unlock() override {}
    void BeginTransaction() override { Unused(); }
    void EndTransaction(VSQLTransaction&) override { Unused(); }
    int GetIndex() override { return 0; }
    int GetDBMS() override { return 0; }
    IDatabaseContext* GetContext() override { Unused(); }
    IDatabaseApplication* GetApplication() override { Unused(); }

private:
    // Since it never returns, overrides with a result need no return statement. A call the tests
    // do not expect ends in an exception instead of made-up data.
    [[noreturn]] static void Unused() { throw VSQLHardException(1, u"not in the memory database"); }

    // Declared before the table and the rows, so it is destroyed after them and the definition
    // pointer stays valid throughout their lives.
    VSQLCatalogEntry m_entry{};
    VSQLTable m_table;
    VSQLRowSet m_rows;
};

// The row source of the page worker, over the memory database.
class MemorySource : public VHTMLRowSetSource {
public:
    // Only a reference is kept, so the database must outlive this source; a fixture holding both
    // declares the database first.
    explicit MemorySource(ISQLDatabase& database) : m_database(database) {}
    VHTMLRowSet* OpenRowSet(const Vantrel::String& table, const Vantrel::String& where,
                            const Vantrel::String& sort, int pageSize, int firstRow,
                            const VFormatProvider& formats,
                            const std::vector<int>& types) override {
        // The unique_ptr frees the data table if Load throws, for example on an unknown table
        // name. Only after a successful load is it released to the new row set.
        auto data = std::make_unique<VHTMLDataTable>(&m_database, formats);
        data->Load(table, where, sort, pageSize, firstRow, types);
        return new VHTMLRowSet(data.release());
    }

private:
    ISQLDatabase& m_database;
};

} // namespace ServerPagesTest
