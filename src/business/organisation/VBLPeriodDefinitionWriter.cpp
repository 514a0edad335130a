/*
 * Deletes and writes rows of the three period definition tables. Delete stands alone: it turns a
 * request's text into checked conditions and runs them only when the whole list has passed.
 * Writing goes through the object's state: StartNew picks the table and adds the one row, Column
 * hands out its fields, and Save sends it to the database. Writes is the list of permitted columns
 * on which Column relies.
 */
#include "business/organisation/VBLPeriodDefinitionWriter.h"

#include "base/VTsException.h"
#include "business/base/VBLWritableColumns.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLTransaction.h"
#include "data/VSQLWhereParser.h"

#include <vector>

using Vantrel::String;

namespace {

// FindTable returns pointers into this array, so they stay valid while the program runs. A null
// owner column means that the date alone is the key.
constexpr VBLPeriodDefinitionTable periodTables[] = {
    {u"SystemRPType", nullptr},
    {u"UnitRPType", u"UnitId"},
    {u"EmployeeTypeRPType", u"EmployeeTypeId"},
};

bool IsKeyColumn(const VBLPeriodDefinitionTable& table, const String& name) {
    return name.CompareIgnoringCase(String(u"EffectiveDate")) == 0 ||
           (table.ownerColumn && name.CompareIgnoringCase(String(table.ownerColumn)) == 0);
}

// One condition of a delete list: key columns compared with values, joined by AND.
bool ReadKeyTerm(const VBLPeriodDefinitionTable& table, const VSQLQuery& condition,
                 unsigned int& index) {
    // The tokens stand in prefix order, each operator before its operands, and index moves past
    // what has been read. "EffectiveDate = d AND UnitId = 7" is AND, EQUAL, field, value, EQUAL,
    // field, value, which leaves index at 7.
    if (index >= condition.GetCount())
        return false;
    const VSQLQueryToken& head = condition.GetToken(index++);
    if (head.GetKind() == QUERY_AND)
        return ReadKeyTerm(table, condition, index) && ReadKeyTerm(table, condition, index);
    // Both operands must exist before they are fetched: with index at 1, a count of at least 3 is
    // needed.
    if (head.GetKind() != QUERY_EQUAL || index + 2 > condition.GetCount())
        return false;
    const VSQLQueryToken& left = condition.GetToken(index++);
    const VSQLQueryToken& right = condition.GetToken(index++);
    auto isKey = [&](const VSQLQueryToken& token) {
        return token.GetKind() == QUERY_FIELD && IsKeyColumn(table, token.GetName());
    };
    auto isValue = [](const VSQLQueryToken& token) {
        return token.GetKind() == QUERY_VALUE && !token.GetValue().IsNull();
    };
    // The key may stand on either side, but a comparison of two columns or of two values is
    // refused, since it would not pin the delete to a key.
    return (isKey(left) && isValue(right)) || (isValue(left) && isKey(right));
}

} // namespace

const VBLPeriodDefinitionTable* VBLPeriodDefinitionWriter::FindTable(std::u16string_view name) {
    for (const VBLPeriodDefinitionTable& table : periodTables)
        if (String(name).CompareIgnoringCase(String(table.table)) == 0)
            return &table;
    return nullptr;
}

bool VBLPeriodDefinitionWriter::Delete(ISQLDatabase* database,
                                       const VBLPeriodDefinitionTable& table, const String& list,
                                       const VFormatProvider& formats) {
    VSQLRowSet rows(database, table.table);
    VSQLWhereParser parser(VSQLWhereScope::ForRowSet(rows), formats, VSQLWhereTrust::Request);
    std::vector<VSQLQuery> conditions;
    const std::u16string_view text = list.GetView();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'|', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        // Empty pieces are skipped, so "a||b" holds two conditions, and an empty list deletes
        // nothing and returns true.
        if (end > start) {
            const String piece(text.substr(start, end - start));
            const char16_t* cursor = piece.GetText();
            VSQLQuery condition = parser.ProcessParams(cursor);
            unsigned int index = 0;
            while (*cursor == u' ')
                ++cursor;
            // Refuses text left after the condition, a condition of another shape, and tokens left
            // after a complete term. No delete has run at this point, because the conditions are
            // only collected in this loop.
            if (*cursor || !ReadKeyTerm(table, condition, index) || index != condition.GetCount())
                return false;
            conditions.push_back(condition);
        }
        start = end + 1;
    }
    VSQLTransaction transaction(database);
    for (const VSQLQuery& condition : conditions)
        rows.DeleteWhere(condition);
    transaction.Commit();
    return true;
}

VBLPeriodDefinitionWriter::VBLPeriodDefinitionWriter(ISQLDatabase* database)
    : m_database(database) {}

void VBLPeriodDefinitionWriter::StartNew(const VBLPeriodDefinitionTable& table) {
    m_rows.SetTableByName(m_database, table.table);
    m_rows.AddRow();
    // Keeps the address, not a copy, so the table entry must outlive its use by this writer; the
    // entries from FindTable do.
    m_table = &table;
}

bool VBLPeriodDefinitionWriter::Writes(std::u16string_view column) const {
    return IsOneOfColumns(column, {u"EffectiveDate", u"ReportPeriodTypeId", u"ReportPeriodOffset",
                                   u"PeriodCorrectionType"}) ||
           (m_table && m_table->ownerColumn && IsOneOfColumns(column, {m_table->ownerColumn}));
}

VSQLDatum& VBLPeriodDefinitionWriter::Column(std::u16string_view name) {
    // Before StartNew there is no row 0 to return, so every name is refused then, with an empty
    // table name.
    if (!m_table || !Writes(name))
        RefuseColumn(m_table ? m_table->table : u"", name);
    return m_rows.GetRow(0).GetField(String(name));
}

bool VBLPeriodDefinitionWriter::Save(bool add) {
    try {
        VSQLTransaction transaction(m_database);
        if (add)
            m_rows.Insert();
        else
            m_rows.Update();
        // The commit is inside the try, so a VSoftException raised there also gives false;
        // exceptions of other types pass on to the caller.
        transaction.Commit();
    } catch (const VSoftException&) {
        return false;
    }
    return true;
}
