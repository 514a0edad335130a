#include "serverpages/VHTMLRowSet.h"

#include "base/Exception.h"
#include "base/TextEncoding.h"
#include "base/VException.h"
#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLWhereParser.h"

namespace Vantrel::ServerPages {

namespace {
const String errorName(u"_error");
} // namespace

VHTMLDataTable::VHTMLDataTable(ISQLDatabase* database, const VFormatProvider& formats)
    : m_database(database), m_formats(&formats) {}

VHTMLDataTable::~VHTMLDataTable() = default;

String VHTMLDataTable::MakeLabel(const String& table, const String& whereOrSql) {
    if (whereOrSql.IsEmpty())
        return table;
    return table + u':' + whereOrSql;
}

void VHTMLDataTable::Prepare(const String& table, const String& whereOrSql) {
    m_label = MakeLabel(table, whereOrSql);
    m_tableName = table;
    m_rows.RemoveAllRows();
    m_total = 0;
    m_unreadWhere.Clear();
    m_variables.DeleteAll();
    m_variables.Set(errorName, String());
}

void VHTMLDataTable::Load(const String& table, const String& whereOrSql, const String& sortOrMarker,
                          int pageSize, int firstRow, const std::vector<int>& types) {
    Prepare(table, whereOrSql);
    try {
        if (sortOrMarker.GetView() != std::u16string_view(customDataTableMarker)) {
            // An unknown table is the template's mistake, shown on the page like a refused
            // query rather than failing the whole page.
            ISQLCatalog* catalog = m_database ? m_database->GetCatalog() : nullptr;
            if (catalog && catalog->FindTableIfAny(table.GetText()) < 0) {
                m_variables.Set(errorName,
                                FormatString(u"Table [%s] is not described.", table.GetText()));
                return;
            }
            m_rows.SetTableByName(m_database, table.GetText());
            LoadTable(whereOrSql, sortOrMarker, pageSize, firstRow);
        } else {
            LoadSql(whereOrSql, pageSize, firstRow, types);
        }
    } catch (const VSoftException& e) {
        m_rows.RemoveAllRows();
        m_total = 0;
        m_variables.Set(errorName, e.GetMessage());
    }
}

void VHTMLDataTable::LoadTable(const String& whereText, const String& sortText, int pageSize,
                               int firstRow) {
    // Templates are the system's own text; the values substituted into them arrive
    // percent-encoded and are decoded as values by the WHERE language.
    VSQLWhereParser parser(VSQLWhereScope::ForRowSet(m_rows), *m_formats, VSQLWhereTrust::Trusted);
    std::u16string_view unread;
    VSQLQuery condition = parser.Parse(whereText.GetText(), unread);
    // The language reads one statement; whatever follows it would silently not filter.
    m_unreadWhere = String(unread);
    // SORT texts are often taken from request parameters: only names of the table's fields
    // reach the database; any other entry is dropped.
    // Substituted values arrive percent-encoded (a "-" as %2D), so the text is decoded once
    // before the list is parsed; field names hold no '%'.
    VSQLSortOrder parsed;
    parsed.Parse(DecodeTextW(sortText, TextKind::Script).GetText());
    VSQLSortOrder order;
    for (int i = 0; i < parsed.GetCount(); ++i)
        if (m_rows.FindFieldIndex(parsed.GetAt(i).GetName().GetText()) >= 0)
            order.Add(parsed.GetAt(i));
    if (pageSize >= 0)
        m_rows.GetSelectState().SetCountMode(1);
    const int skip = firstRow - 1 < 0 ? 0 : firstRow - 1;
    m_rows.Select(&condition, &order, skip, pageSize);
    // Without paging the rows before the first row still count: they matched.
    m_total = pageSize >= 0 ? m_rows.GetSelectState().GetTotal()
                            : (m_rows.GetRowCount() > 0 ? skip + m_rows.GetRowCount() : 0);
}

void VHTMLDataTable::LoadSql(const String& sql, int pageSize, int firstRow,
                             const std::vector<int>& types) {
    m_rows.SetStoredFieldCount(static_cast<int>(types.size()));
    if (pageSize >= 0)
        m_rows.GetSelectState().SetCountMode(1);
    if (!m_database)
        return;
    const int skip = firstRow - 1 < 0 ? 0 : firstRow - 1;
    m_database->SelectManual(m_rows, sql, skip, pageSize,
                             std::span<const int>(types.data(), types.size()));
    m_total = pageSize >= 0 ? m_rows.GetSelectState().GetTotal()
                            : (m_rows.GetRowCount() > 0 ? skip + m_rows.GetRowCount() : 0);
}

VHTMLRowSet::VHTMLRowSet(VHTMLDataTable* table) : m_table(table) {}

VHTMLRowSet::~VHTMLRowSet() = default;

int VHTMLRowSet::GetVisibleColumnCount() const {
    int visible = 0;
    for (const VHTMLColumn& column : m_columns)
        visible += column.visible ? 1 : 0;
    return visible;
}

VHTMLColumn& VHTMLRowSet::GetColumn(int index) {
    if (index < 0 || index >= static_cast<int>(m_columns.size()))
        throw Exception(ERROR_OUTOFRANGE);
    return m_columns[static_cast<size_t>(index)];
}

int VHTMLRowSet::AddColumn(int preferredPosition) {
    int position = preferredPosition;
    if (position != 0 && IndexOfPosition(position) >= 0)
        position = 0;
    if (position <= 0) {
        position = 1;
        while (IndexOfPosition(position) >= 0)
            ++position;
    }
    VHTMLColumn column;
    column.position = position;
    m_columns.push_back(column);
    return position;
}

bool VHTMLRowSet::IsFirstVisible(int slot) const {
    if (slot <= 0)
        return false;
    for (int p = slot - 1; p >= 1; --p) {
        const int index = IndexOfPosition(p);
        if (index >= 0 && m_columns[static_cast<size_t>(index)].visible)
            return false;
    }
    return true;
}

bool VHTMLRowSet::IsLastVisible(int slot) const {
    if (slot <= 0)
        return false;
    const int count = GetColumnCount();
    for (int p = slot + 1; p <= count; ++p) {
        const int index = IndexOfPosition(p);
        if (index >= 0 && m_columns[static_cast<size_t>(index)].visible)
            return false;
    }
    return true;
}

int VHTMLRowSet::IndexOfPosition(int position) const {
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].position == position)
            return static_cast<int>(i);
    return -1;
}

VHTMLRowSetSource::~VHTMLRowSetSource() = default;

} // namespace Vantrel::ServerPages
