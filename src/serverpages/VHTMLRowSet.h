// How a SELECT tag gets its rows: the engine asks a VHTMLRowSetSource for a VHTMLRowSet, which
// owns the VHTMLDataTable that ran the query and records the columns that the SELECT body's
// COLUMN tags show (their order can be rearranged through user preferences).
#pragma once

#include "base/StringT.h"
#include "base/VStringPairSet.h"
#include "data/VSQLRowSet.h"

#include <memory>
#include <vector>

class ISQLDatabase;
class VFormatProvider;

namespace Vantrel::ServerPages {

// The SORT argument that marks the WHERE argument as literal SQL text.
inline constexpr const char16_t* customDataTableMarker = u"CUSTOM DATA TABLE";

// The rows behind one SELECT.
class VHTMLDataTable {
public:
    // The database and the provider that parses WHERE values (both not owned; the provider
    // is used only while loading).
    VHTMLDataTable(ISQLDatabase* database, const VFormatProvider& formats);
    VHTMLDataTable(const VHTMLDataTable&) = delete;
    VHTMLDataTable& operator=(const VHTMLDataTable&) = delete;
    virtual ~VHTMLDataTable();

    // Rows that matched in all (with paging, not only the loaded page).
    virtual int GetTotalRowCount() const { return m_total; }
    virtual int GetLoadedRowCount() const { return m_rows.GetRowCount(); }
    // Loaded row at index from 0; ERROR_OUTOFRANGE at or past the loaded count.
    virtual const Row& GetLoadedRow(int index) const { return m_rows.GetRow(index); }
    // Holds "_error": the message of a failed load, else empty.
    virtual VStringPairSet& GetVariables() { return m_variables; }
    virtual bool LabelEquals(const String& label) const { return m_label.Equals(label); }
    virtual bool TableNameEquals(const String& name) const { return m_tableName.Equals(name); }
    // Whether the database has rows beyond the loaded ones that the total does not show.
    virtual bool HasMoreRows() const { return false; }

    // Runs the query. SORT exactly customDataTableMarker: whereOrSql is SQL text run as it
    // stands, typed by types. Otherwise the table of the catalogue is read under the WHERE
    // text (the template language's WHERE clause) and the SORT list; sort entries that name
    // no field of the table are ignored, since SORT texts may come from requests. pageSize -1
    // reads all rows from firstRow (counted from 1). Soft errors of the data layer, and a
    // table the catalogue does not describe, leave no rows and their message in "_error";
    // other exceptions propagate.
    void Load(const String& table, const String& whereOrSql, const String& sortOrMarker,
              int pageSize, int firstRow, const std::vector<int>& types);

    // The part of the WHERE text that its first statement left unread (white space removed
    // around it); empty when the whole text was read or when no table was read.
    const String& GetUnreadWhere() const { return m_unreadWhere; }

    const String& GetLabel() const { return m_label; }
    const String& GetTableName() const { return m_tableName; }
    VSQLRowSet& GetRowSet() { return m_rows; }
    ISQLDatabase* GetDatabase() const { return m_database; }

    // The label of a SELECT: the table name, and ':' and the WHERE or SQL text when not empty.
    static String MakeLabel(const String& table, const String& whereOrSql);

protected:
    // Label and table name set, rows and variables emptied, "_error" empty.
    void Prepare(const String& table, const String& whereOrSql);
    void SetTotalRowCount(int total) { m_total = total; }

private:
    void LoadTable(const String& whereText, const String& sortText, int pageSize, int firstRow);
    void LoadSql(const String& sql, int pageSize, int firstRow, const std::vector<int>& types);

    ISQLDatabase* m_database;
    const VFormatProvider* m_formats;
    String m_label;
    String m_tableName;
    VSQLRowSet m_rows;
    int m_total = 0;
    String m_unreadWhere;
    VStringPairSet m_variables;
};

// A column of a SELECT: its display slot (from 1), its name and whether it is shown.
struct VHTMLColumn {
    int position = 0;
    String name;
    bool visible = true;
};

class VHTMLRowSet {
public:
    // Takes the data table.
    explicit VHTMLRowSet(VHTMLDataTable* table);
    VHTMLRowSet(const VHTMLRowSet&) = delete;
    VHTMLRowSet& operator=(const VHTMLRowSet&) = delete;
    virtual ~VHTMLRowSet();

    virtual int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    virtual int GetVisibleColumnCount() const;
    // The column at index from 0; ERROR_OUTOFRANGE outside the columns.
    virtual VHTMLColumn& GetColumn(int index);
    // Appends a visible column at the preferred display slot, or at the lowest free one when
    // the preferred slot is 0 or taken; returns the slot given.
    virtual int AddColumn(int preferredPosition);
    virtual bool LabelEquals(const String& label) const { return m_table->LabelEquals(label); }
    virtual bool TableNameEquals(const String& name) const {
        return m_table->TableNameEquals(name);
    }
    virtual VHTMLDataTable& GetDataTable() { return *m_table; }
    // The row being rendered, from 1 within the loaded rows.
    virtual int GetCurrentRow() const { return m_currentRow; }
    virtual void SetCurrentRow(int row) { m_currentRow = row; }
    // Whether no visible column has a display slot before (after) the slot; false for slot 0.
    virtual bool IsFirstVisible(int slot) const;
    virtual bool IsLastVisible(int slot) const;
    // Index of the column at the display slot, or -1.
    virtual int IndexOfPosition(int position) const;

private:
    std::unique_ptr<VHTMLDataTable> m_table;
    std::vector<VHTMLColumn> m_columns;
    int m_currentRow = 0;
};

class VHTMLRowSetSource {
public:
    virtual ~VHTMLRowSetSource();
    // A new row set (owned by the caller) for a SELECT; see VHTMLDataTable::Load for the
    // arguments. The formats are the engine's configured ones.
    virtual VHTMLRowSet* OpenRowSet(const String& table, const String& whereOrSql,
                                    const String& sortOrMarker, int pageSize, int firstRow,
                                    const VFormatProvider& formats,
                                    const std::vector<int>& types) = 0;
};

} // namespace Vantrel::ServerPages
