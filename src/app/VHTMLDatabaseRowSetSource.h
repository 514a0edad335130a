// The rows of a template's SELECT tags, read from one company database through one proxy.
#pragma once

#include "serverpages/VHTMLRowSet.h"

class VHTMLDatabaseRowSetSource : public Vantrel::ServerPages::VHTMLRowSetSource {
public:
    // The proxy is not owned.
    explicit VHTMLDatabaseRowSetSource(ISQLDatabase* database) : m_database(database) {}

    Vantrel::ServerPages::VHTMLRowSet* OpenRowSet(const Vantrel::String& table,
                                                  const Vantrel::String& whereOrSql,
                                                  const Vantrel::String& sortOrMarker, int pageSize,
                                                  int firstRow, const VFormatProvider& formats,
                                                  const std::vector<int>& types) override;

    ISQLDatabase* GetDatabase() const { return m_database; }
    // The page worker gives its source the session's proxy at every page request.
    void SetDatabase(ISQLDatabase* database) { m_database = database; }

private:
    ISQLDatabase* m_database;
};
