// The rows of a raw SQL statement as a sequence of elements: as VXmlQuery, with the result
// columns typed by a list of type codes and the attributes mapped to columns by position. Each
// block runs the statement again and skips the rows read before.
#pragma once

#include "notify/VXmlQuery.h"

#include <vector>

class VXmlSqlQuery : public VXmlQuery {
public:
    // The statement is a constant text: values never enter it.
    VXmlSqlQuery(const char16_t* elementName, ISQLDatabase* database, const Vantrel::String& sql,
                 std::vector<int> columnTypes, int blockSize);
    ~VXmlSqlQuery() override;

    // The attribute reads the column at the position.
    void MapAttribute(const char16_t* attribute, int column);

protected:
    std::unique_ptr<VSQLRowSet> CreateRows() override;
    void ReadBlock(VSQLRowSet& rows, int first, int count) override;
    const VSQLDatum& MappedDatum(Row& row, const Vantrel::String& column) override;

private:
    Vantrel::String m_sql;
    std::vector<int> m_columnTypes;
};
