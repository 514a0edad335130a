/*
 * Feeds the base class's walk from a statement instead of a table. The empty table name and null
 * condition given to the base stay unused, because both methods that would read them are
 * overridden.
 */
#include "notify/VXmlSqlQuery.h"

#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"

using Vantrel::String;

VXmlSqlQuery::VXmlSqlQuery(const char16_t* elementName, ISQLDatabase* database, const String& sql,
                           std::vector<int> columnTypes, int blockSize)
    : VXmlQuery(elementName, database, u"", nullptr, blockSize), m_sql(sql),
      m_columnTypes(std::move(columnTypes)) {}

VXmlSqlQuery::~VXmlSqlQuery() = default;

void VXmlSqlQuery::MapAttribute(const char16_t* attribute, int column) {
    // The position travels as text in the mapping: 2 is stored as "2", and MappedDatum turns it
    // back into 2.
    MapColumn(attribute, Vantrel::FormatString(u"%i", column));
}

std::unique_ptr<VSQLRowSet> VXmlSqlQuery::CreateRows() {
    return std::make_unique<VSQLRowSet>();
}

void VXmlSqlQuery::ReadBlock(VSQLRowSet& rows, int first, int count) {
    GetDatabase()->SelectManual(rows, m_sql, first, count, m_columnTypes);
}

const VSQLDatum& VXmlSqlQuery::MappedDatum(Row& row, const String& column) {
    return row.GetFieldAt(column.ToInt());
}
