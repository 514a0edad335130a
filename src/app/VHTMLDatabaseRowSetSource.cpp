#include "app/VHTMLDatabaseRowSetSource.h"

#include <memory>

using namespace Vantrel::ServerPages;

VHTMLRowSet* VHTMLDatabaseRowSetSource::OpenRowSet(const Vantrel::String& table,
                                                   const Vantrel::String& whereOrSql,
                                                   const Vantrel::String& sortOrMarker,
                                                   int pageSize, int firstRow,
                                                   const VFormatProvider& formats,
                                                   const std::vector<int>& types) {
    auto data = std::make_unique<VHTMLDataTable>(m_database, formats);
    data->Load(table, whereOrSql, sortOrMarker, pageSize, firstRow, types);
    return new VHTMLRowSet(data.release());
}
