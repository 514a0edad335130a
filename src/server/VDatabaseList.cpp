#include "server/VDatabaseList.h"

#include "base/VException.h"
#include "base/VLogger.h"
#include "base/VStringArray.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "server/VDatabaseEntry.h"
#include "server/VServer.h"

#include <memory>

using Vantrel::String;

namespace {
constexpr const char16_t* kCompanyTable = u"Company";
constexpr int kCompanyPoolSize = 1;

} // namespace

VDatabaseList::VDatabaseList(VServer* server) : m_server(server) {}

VDatabaseList::~VDatabaseList() {
    m_default = nullptr;
    m_order.RemoveAll();
    m_tree.DeleteAll();
}

void VDatabaseList::AddDatabase(VDatabaseEntry* entry) {
    VScopedLock lock(m_listMutex);
    if (!m_tree.Insert(entry))
        throw Vantrel::Exception(Vantrel::ERROR_ASSERT); // a second entry of the same name
    m_order.Append(entry);
}

void VDatabaseList::SetDefaultDatabase(VDatabaseEntry* entry) {
    VScopedLock lock(m_registryMutex);
    AddDatabase(entry);
    m_default = entry;
}

VDatabaseEntry* VDatabaseList::GetDefaultDatabase() {
    VScopedLock lock(m_registryMutex);
    return m_default;
}

void VDatabaseList::GetOpenDatabases(VPointerArray& entries) {
    VScopedLock lock(m_registryMutex);
    VScopedLock order(m_listMutex);
    for (unsigned int i = 0; i < m_order.GetCount(); ++i)
        entries.Append(m_order.GetAt(i));
}

VDatabaseEntry* VDatabaseList::GetCompanyDatabase(ISQLDatabase* listProxy, const String& companyKey,
                                                  int& created) {
    String key = companyKey.ToLower();
    VScopedLock lock(m_registryMutex);
    created = 0;
    if (!listProxy)
        return m_default;

    VDatabaseEntry* entry;
    {
        VScopedLock order(m_listMutex);
        entry = static_cast<VDatabaseEntry*>(m_tree.FindKey(key));
    }

    VSQLRowSet rows(listProxy, kCompanyTable);
    rows.Select(WhereEqual(u"CompanyKey", VSQLText::VSQLTextFromValue(key)));
    if (rows.GetRowCount() == 0)
        return m_default;
    const Row& row = rows.GetRow(0);
    const int disabled = row.GetField(u"Disabled").ValueBit() ? 1 : 0;

    if (entry) {
        entry->SetDisabled(disabled);
        return entry;
    }

    std::unique_ptr<VDatabaseEntry> fresh(
        m_server->CreateDatabase(row.GetField(u"CompanyKey").ValueString()));
    VThreadLogger log(m_server->GetLog(), u"main");
    try {
        String driver = row.GetField(u"Driver").ValueString();
        String connection = row.GetField(u"ConnectionString").ValueString();
        fresh->ConnectWithString(driver.GetText(), connection.GetText(), kCompanyPoolSize);
        fresh->SetTableDefinitions(m_server->GetTableDefinitions());
        fresh->SetDisabled(disabled);
    } catch (const VException& e) {
        log.PrintfW(u"%s", e.GetMessage());
    } catch (const Vantrel::Exception& e) {
        log.PrintfW(u"%s", e.GetCodeName());
    }
    int loaded = 0;
    try {
        loaded = fresh->IsReady() && fresh->Load(listProxy->GetIndex(), &log);
    } catch (const VException& e) {
        // A database the application cannot load is refused, like one that cannot be opened.
        log.PrintfW(u"%s", e.GetMessage());
    } catch (const Vantrel::Exception& e) {
        log.PrintfW(u"%s", e.GetCodeName());
    }
    if (!loaded)
        return nullptr;
    AddDatabase(fresh.get());
    created = 1;
    return fresh.release();
}

void VDatabaseList::ListEnabledCompanyKeys(ISQLDatabase* listProxy, VStringArray& keys) {
    if (!listProxy)
        return;
    VSQLRowSet rows(listProxy, kCompanyTable);
    rows.Select(WhereNotEqual(u"Disabled", VSQLBit::VSQLBitFromValue(true)));
    for (int i = 0; i < rows.GetRowCount(); ++i)
        keys.AddStringCopy(rows.GetRow(i).GetField(u"CompanyKey").ValueString());
}
