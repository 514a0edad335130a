#include "server/VDatabaseEntry.h"

#include "data/ISQLDatabase.h"
#include "data/database/VSQLDatabase.h"
#include "data/database/VSQLDatabaseProxy.h"

using Vantrel::String;

VDatabaseEntry::VDatabaseEntry(const String& name, int threadSlotCount)
    : VKeyedObject(name), m_database(std::make_unique<VSQLDatabase>()),
      m_threadSlotCount(threadSlotCount > 0 ? threadSlotCount : 0) {}

VDatabaseEntry::~VDatabaseEntry() {
    try {
        VDatabaseEntry::Close();
    } catch (const Vantrel::Exception&) {
        // A database that fails to close has nothing more to give back.
    }
}

void VDatabaseEntry::ConnectWithString(const char16_t* driver, const char16_t* connectionString,
                                       int poolSize) {
    VScopedLock lock(m_mutex);
    m_ready = 0;
    m_database->Open(driver, connectionString, poolSize);
}

void VDatabaseEntry::ConnectToDataSource(const char16_t* dataSource, const char16_t* databaseName,
                                         const char16_t* user, const char16_t* password,
                                         int poolSize) {
    VScopedLock lock(m_mutex);
    m_ready = 0;
    m_database->Open(dataSource, databaseName, user, password, poolSize);
}

void VDatabaseEntry::ConnectWithDriver(const char16_t* driver, const char16_t* server,
                                       const char16_t* databaseName, const char16_t* user,
                                       const char16_t* password, int poolSize) {
    VScopedLock lock(m_mutex);
    m_ready = 0;
    m_database->Open(driver, server, databaseName, user, password, poolSize);
}

void VDatabaseEntry::DestroyProxies() {
    if (m_proxies) {
        for (int i = 0; i < m_threadSlotCount; ++i)
            delete m_proxies[static_cast<size_t>(i)];
        m_proxies.reset();
    }
}

void VDatabaseEntry::Close() {
    VScopedLock lock(m_mutex);
    m_ready = 0;
    DestroyProxies();
    m_database->Close();
}

int VDatabaseEntry::Load(int, VLogger*) {
    return 1;
}

void VDatabaseEntry::CheckBeforeSchema(VSQLDatabase&) {}

ISQLDatabase* VDatabaseEntry::CreateProxy(VMutex* readerMutexes, VMutex* databaseLock, int index,
                                          int count) {
    return new VSQLDatabaseProxy(m_database.get(), readerMutexes, databaseLock, index, count);
}

template <typename Attach>
void VDatabaseEntry::MakeReady(Attach attach) {
    VScopedLock lock(m_mutex);
    m_ready = 0;
    DestroyProxies();
    attach();
    CheckBeforeSchema(*m_database);
    m_database->CheckSchema();
    // The proxies keep pointers to the mutexes: the old ones go only after the old proxies.
    m_threadMutexes = std::make_unique<VMutex[]>(static_cast<size_t>(m_threadSlotCount));
    auto proxies = std::make_unique<ISQLDatabase*[]>(static_cast<size_t>(m_threadSlotCount));
    for (int i = 0; i < m_threadSlotCount; ++i)
        proxies[static_cast<size_t>(i)] = nullptr;
    try {
        for (int i = 0; i < m_threadSlotCount; ++i)
            proxies[static_cast<size_t>(i)] =
                CreateProxy(m_threadMutexes.get(), &m_sharedMutex, i, m_threadSlotCount);
    } catch (...) {
        for (int i = 0; i < m_threadSlotCount; ++i)
            delete proxies[static_cast<size_t>(i)];
        throw;
    }
    m_proxies = std::move(proxies);
    m_ready = 1;
}

void VDatabaseEntry::SetTableDefinitions(const VSQLCatalogList& tables) {
    MakeReady([&] { m_database->AttachTables(tables); });
}

void VDatabaseEntry::SetTableCatalogue(const VSQLCatalogRoot* catalogue) {
    MakeReady([&] { m_database->AttachCatalogue(catalogue->entries); });
}

int VDatabaseEntry::IsDisabled() {
    VScopedLock lock(m_mutex);
    return m_disabled;
}

void VDatabaseEntry::SetDisabled(int disabled) {
    VScopedLock lock(m_mutex);
    m_disabled = disabled;
}

ISQLDatabase* VDatabaseEntry::GetProxy(int threadIndex) const {
    if (!m_ready || !m_proxies || threadIndex < 0 || threadIndex >= m_threadSlotCount)
        return nullptr;
    return m_proxies[static_cast<size_t>(threadIndex)];
}
