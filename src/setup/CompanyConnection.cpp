#include "setup/CompanyConnection.h"

#include "data/catalogue/TableCatalogue.h"

namespace {

VSQLDatabase& Opened(VSQLDatabase& database, const Vantrel::String& connectionString) {
    database.Open(u"", connectionString.GetText(), 1);
    database.AttachCatalogue(GetTableCatalogue()->entries);
    return database;
}

} // namespace

VCompanyConnection::VCompanyConnection(const Vantrel::String& connectionString)
    : m_proxy(&Opened(m_database, connectionString), &m_readers, &m_lock, 0, 1) {}
