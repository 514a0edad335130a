#include "server/VDatabaseList.h"

#include "base/TextUtil.h"
#include "base/VException.h"
#include "base/VLogger.h"
#include "base/VStringArray.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "server/VDatabaseEntry.h"
#include "server/VServer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

using Vantrel::String;

namespace {
constexpr const char16_t* kCompanyTable = u"Company";

// Takes a "POOL=n" pair out of a company's connection string (the driver would not know it) and
// returns n, or 0 when the string has none. Braced values may hold ';' and are skipped whole.
unsigned int TakePoolSize(std::u16string& connection) {
    unsigned int pool = 0;
    size_t start = 0;
    while (start < connection.size()) {
        const size_t end = Vantrel::ConnectionPairEnd(connection, start);
        std::u16string_view pair = std::u16string_view(connection).substr(start, end - start);
        size_t equals = pair.find(u'=');
        std::u16string key(pair.substr(0, equals == std::u16string_view::npos ? 0 : equals));
        key.erase(0, key.find_first_not_of(u' '));
        key.erase(key.find_last_not_of(u' ') + 1);
        if (key.size() == 4 && (key[0] | 0x20) == u'p' && (key[1] | 0x20) == u'o' &&
            (key[2] | 0x20) == u'o' && (key[3] | 0x20) == u'l') {
            pool = 0;
            for (char16_t c : pair.substr(equals + 1)) {
                if (c == u' ')
                    continue;
                if (c < u'0' || c > u'9' || pool > 1000)
                    break;
                pool = pool * 10 + static_cast<unsigned int>(c - u'0');
            }
            connection.erase(start, end < connection.size() ? end - start + 1 : end - start);
            continue;
        }
        start = end + 1;
    }
    return pool;
}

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
        std::u16string connection(row.GetField(u"ConnectionString").ValueString().GetView());
        // As many connections as the row asks for, else the server's POOL: with one, every
        // request of every user would wait for the same connection.
        unsigned int pool = TakePoolSize(connection);
        if (pool == 0)
            pool = m_server->GetPoolSize();
        pool = std::clamp(pool, m_server->GetMinPoolSize(), m_server->GetMaxPoolSize());
        fresh->ConnectWithString(driver.GetText(), connection.c_str(), static_cast<int>(pool));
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
