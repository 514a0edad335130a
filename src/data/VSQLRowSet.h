// Row sets on one catalogued table (VSQLRowSet) and their common base with the join row set.
//
// A VSQLRowSet is bound to a table of its database's catalogue (by table, catalogue index or
// name), optionally through a field list that selects some fields, each possibly under an
// aggregate (a partial row set). Its rows belong to it. The table and the database are not
// owned: the table lives in the database's catalogue, the database is the thread's proxy.
// Business objects keep row sets by value or behind shared pointers and derive their own row
// sets from VSQLRowSet.
#pragma once

#include "base/StringT.h"
#include "base/VPointerArray.h"
#include "data/Row.h"
#include "data/RowSet.h"
#include "data/VSQLFieldList.h"

#include <memory>

class VSQLRowDefinition;

// What both row set classes hold: the rows, the database, the select state, the distinct
// flag and the stored field count.
class VSQLRowSetBase : public RowSet {
public:
    ~VSQLRowSetBase() override;

    void RemoveAllRows() override;
    void Reset() override;
    ISQLCatalog* GetCatalog() const override;
    ISQLDatabase* GetDatabase() const override { return m_database; }
    const VSQLSelectState& GetSelectState() const override { return m_selectState; }
    VSQLSelectState& GetSelectState() override { return m_selectState; }
    int AddRowObject(const Row& row) override;
    int AddRowObject(Row&& row) override;
    int AddFetchedRow(RowFields&& fields) override;
    Row* AddRow() override;
    int GetRowCount() const override { return static_cast<int>(m_rows.GetCount()); }
    const Row& GetRow(int index) const override;
    Row& GetRow(int index) override;
    bool IsDistinct() const override { return m_distinct != 0; }
    void SetDistinct() override { m_distinct = 1; }
    int GetStoredFieldCount() const override { return m_storedFieldCount; }
    void SetStoredFieldCount(int count) override { m_storedFieldCount = count; }

protected:
    explicit VSQLRowSetBase(ISQLDatabase* database);

    // The rows: owned Row pointers, compared by the datum at the in-memory sort field (nulls
    // first).
    class RowArray : public VPointerArray {
    public:
        RowArray() : VPointerArray(32, 32) {}
        ~RowArray() override;
        void DestroyElement(void* element) override;
        int Compare(const void* a, const void* b) const override;
        Row* Get(unsigned int index) const { return static_cast<Row*>(GetAt(index)); }
        int sortField = -1;
        int sortSign = 1;
    };

    // Appends a row taken over by the row set (destroyed when appending fails).
    int AdoptRow(Row* row);

    RowArray m_rows;
    ISQLDatabase* m_database;
    VSQLSelectState m_selectState;
    int m_distinct = 0;
    int m_storedFieldCount = 0;
};

class VSQLRowSet : public VSQLRowSetBase {
public:
    // No database, no table.
    VSQLRowSet();
    // On a table of the database.
    VSQLRowSet(ISQLDatabase* database, const VSQLTable* table);
    // On the table at the catalogue index.
    VSQLRowSet(ISQLDatabase* database, int catalogueIndex);
    // On the named table (a name the catalogue lacks fails as the catalogue says).
    VSQLRowSet(ISQLDatabase* database, const char16_t* tableName);
    // A partial row set: the listed fields of the table.
    VSQLRowSet(ISQLDatabase* database, const VSQLTable* table, const VSQLFieldList& fields);
    VSQLRowSet(ISQLDatabase* database, const char16_t* tableName, const VSQLFieldList& fields);
    ~VSQLRowSet() override;

    // --- Rebinding; clear deletes the rows first ---
    void SetTable(ISQLDatabase* database, const VSQLTable* table, int clear = 1);
    void SetTableByIndex(ISQLDatabase* database, int catalogueIndex, int clear = 1);
    void SetTableByName(ISQLDatabase* database, const char16_t* tableName, int clear = 1);
    void SetPartialTable(ISQLDatabase* database, const VSQLTable* table,
                         const VSQLFieldList& fields, int clear = 1);
    void SetPartialTableByName(ISQLDatabase* database, const char16_t* tableName,
                               const VSQLFieldList& fields, int clear = 1);

    // --- RowSet ---
    // The table's kind; unbound: VSQLHardException 253; a kind outside 0-3: ERROR_NEVERHERE.
    int GetTableKind() const override;
    bool IsAssociated() const override { return m_table != nullptr; }
    // Also forgets the in-memory sort field.
    void Reset() override;
    // The table's database name (empty when unbound).
    void GetTableName(Vantrel::String& name) const override;
    const VSQLTable* GetTable() const override { return m_table; }
    const ISQLRowDefinition* GetFullDefinition() const override;
    const ISQLRowDefinition* GetRowDefinition() const override;
    const VSQLParameterList& GetParameters() const override;
    const VSQLDependentList& GetDependents() const override;

    // Whether the row set reads only some fields of its table.
    bool IsPartial() const;

    // This row set becomes a copy of the other's rows (nothing when it is this row set).
    VSQLRowSet& Assign(const VSQLRowSet& other);
    // Sorts the rows in memory by the field at position; equal values keep no particular
    // order. Null values sort before every value (after them when descending).
    void Sort(int position, int descending = 0);
    // The in-memory sort field, -1 when none.
    int GetSortField() const { return m_rows.sortField; }
    // Copies the other's first row, total and flags, and shares its condition and sort order
    // (so a later Reset of either empties both).
    void CopySelectState(const VSQLRowSet& other);
    // Replaces the rows by rows read from comma-separated text (one row a line; double quotes
    // around a value that holds commas; a doubled double quote inside them is one). With
    // header, the first line names the fields of the columns; unknown names drop their
    // columns. More values on a line than fields: VSQLSoftException 203 "Too many commas in a
    // single line" (the rows read until then stay).
    void ReadCSV(const Vantrel::String& text, int header);

private:
    void Bind(ISQLDatabase* database, const VSQLTable* table, int clear);
    const VSQLTable* TableByIndex(ISQLDatabase* database, int catalogueIndex) const;
    const VSQLTable* TableByName(ISQLDatabase* database, const char16_t* tableName) const;

    const VSQLTable* m_table = nullptr;
    std::unique_ptr<VSQLRowDefinition> m_partial;
};

using VSQLRowSetPtr = std::shared_ptr<VSQLRowSet>;
