// The interface of every row set, and its paging state.
//
// A row set is the in-memory result of a select and the unit of every write. Its operations
// come in two groups: the virtual ones below, which each row set class answers (VSQLRowSet on
// one table, VSQLJoinRowSet on a join), and the forwarding ones, which hand the row set to its
// database (ISQLDatabase) or ask its row definition.
#pragma once

#include "base/StringT.h"
#include "data/RowFields.h"
#include "data/VSQLQuery.h"
#include "data/VSQLSortOrder.h"

#include <span>

class ISQLCatalog;
class ISQLDatabase;
class ISQLRowDefinition;
class Row;
class VSQLDependentList;
class VSQLParameterList;
class VSQLTable;

// The table kind of a join row set, beside the catalogue kinds 0-3.
constexpr int SQL_KIND_JOIN = 4;

// The paging state of a row set, filled and read by the database's reads.
class VSQLSelectState {
public:
    // Rows skipped by the select that filled the row set.
    int GetFirst() const { return m_first; }
    void SetFirst(int first) { m_first = first; }
    // The condition and sort order of the last select.
    VSQLQuery& GetCondition() { return m_condition; }
    const VSQLQuery& GetCondition() const { return m_condition; }
    VSQLSortOrder& GetSortOrder() { return m_sortOrder; }
    const VSQLSortOrder& GetSortOrder() const { return m_sortOrder; }
    // Rows a count found (0 when no count was asked for).
    int GetTotal() const { return m_total; }
    void SetTotal(int total) { m_total = total; }
    // Set by Count before a select; the select reads and clears it.
    int GetCountMode() const { return m_countMode; }
    void SetCountMode(int countMode) { m_countMode = countMode; }
    // The select stopped at its row limit while the database had another row.
    int GetMoreRows() const { return m_moreRows; }
    void SetMoreRows(int moreRows) { m_moreRows = moreRows; }

    // Numbers and flags 0; the condition and sort order are emptied in place, so every handle
    // that shares their lists sees them empty.
    void Reset();

    // Copying shares the condition and sort order lists.

private:
    int m_first = 0;
    VSQLQuery m_condition;
    VSQLSortOrder m_sortOrder;
    int m_total = 0;
    int m_countMode = 0;
    int m_moreRows = 0;
};

class RowSet {
public:
    RowSet() = default;
    RowSet(const RowSet&) = delete;
    RowSet& operator=(const RowSet&) = delete;
    virtual ~RowSet();

    // 0 table, 1 view, 2 procview, 3 concept, 4 join (SQL_KIND_JOIN).
    virtual int GetTableKind() const = 0;
    // A table is bound (always for a join).
    virtual bool IsAssociated() const = 0;
    // Deletes every row.
    virtual void RemoveAllRows() = 0;
    // Clears the select state and deletes every row; the binding stays.
    virtual void Reset() = 0;
    // The table's database name, or for a join its join text.
    virtual void GetTableName(Vantrel::String& name) const = 0;
    // The database's catalogue, or null without a database.
    virtual ISQLCatalog* GetCatalog() const = 0;
    virtual ISQLDatabase* GetDatabase() const = 0;
    // The bound table; null when unbound and for a join.
    virtual const VSQLTable* GetTable() const = 0;
    // The table, or the join's full definition; null when unbound.
    virtual const ISQLRowDefinition* GetFullDefinition() const = 0;
    // The definition the rows are made on: a partial one, or the full one; null when unbound.
    virtual const ISQLRowDefinition* GetRowDefinition() const = 0;
    // The table's parameters and delete rules (shared empty lists when there are none).
    virtual const VSQLParameterList& GetParameters() const = 0;
    virtual const VSQLDependentList& GetDependents() const = 0;
    virtual const VSQLSelectState& GetSelectState() const = 0;
    virtual VSQLSelectState& GetSelectState() = 0;
    // Appends a copy of the row, which then belongs to this row set; returns its index.
    virtual int AddRowObject(const Row& row) = 0;
    // The same, taking the row's datums instead of copying them (the row is left empty).
    virtual int AddRowObject(Row&& row) { return AddRowObject(static_cast<const Row&>(row)); }
    // Appends a row holding the fields of a fetched row (from Row::NewBlockFields) as they
    // are; returns its index.
    virtual int AddFetchedRow(RowFields&& fields);
    // Appends a new row on the current definition and returns it (owned by the row set).
    virtual Row* AddRow() = 0;
    virtual int GetRowCount() const = 0;
    // The row at index; Vantrel::Exception ERROR_OUTOFRANGE at or past the count.
    virtual const Row& GetRow(int index) const = 0;
    virtual Row& GetRow(int index) = 0;
    virtual bool IsDistinct() const = 0;
    // Selects are written as SELECT DISTINCT.
    virtual void SetDistinct() = 0;
    // The field count used when no definition is bound (a manual select sets it).
    virtual int GetStoredFieldCount() const = 0;
    virtual void SetStoredFieldCount(int count) = 0;

    // --- Writes (a join refuses each with VSQLHardException 263) ---
    // Inserts every row; with reload the generated keys are read back.
    virtual void Insert(int reload = 0);
    virtual void Update();
    virtual void Delete();
    virtual void DeleteWhere(const VSQLQuery& condition);

    // --- Reads, forwarded to the database (VSQLHardException 253 without one) ---
    void Select(const VSQLQuery* condition = nullptr, const VSQLSortOrder* order = nullptr,
                int first = 0, int count = -1);
    void Select(const VSQLQuery& condition, const VSQLSortOrder* order = nullptr, int first = 0,
                int count = -1) {
        Select(&condition, order, first, count);
    }
    // Fills this row set with the rows after the previous row set's rows.
    void SelectNext(RowSet& previous, int count);
    // The number of matching rows.
    int Count(const VSQLQuery* condition = nullptr);
    // Runs the statement text into this row set; returns the select state.
    VSQLSelectState& SelectManual(const Vantrel::String& text, int skip, int count,
                                  std::span<const int> types = {});

    // The catalogue index of the bound table; VSQLHardException 253
    // "RowSet::GetAssociatedTableIndex: table not associated" without one.
    int GetAssociatedTableIndex() const;

    // --- Forwarded to the row definition ---
    // The definition's count, or the stored count without one.
    int GetFieldCount() const;
    void GetFieldName(Vantrel::String& name, int position) const;
    // 255 when the definition lacks the name (or there is none).
    int GetFieldIndex(const char16_t* name) const;
    // -1 when the definition lacks the name (or there is none).
    int FindFieldIndex(const char16_t* name) const;
    int GetFieldType(int position) const;
    bool IsPrimary(int position) const;

protected:
    // The database, or VSQLHardException 253 "<operation>: no database".
    ISQLDatabase& RequireDatabase(const char16_t* operation) const;
    // The row definition, or VSQLHardException 253 "<operation>: table not associated".
    const ISQLRowDefinition& RequireDefinition(const char16_t* operation) const;
};
