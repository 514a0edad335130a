// One open database of the server: a company database, the default database or the company
// list, with one proxy per thread index (worker i, the monitor at WORKERS, application thread
// n at WORKERS + n + 1). The order of use: construct; connect; SetTableDefinitions or
// SetTableCatalogue (which checks the schema and makes the proxies: the entry is then ready);
// Load.
#pragma once

#include "base/StringT.h"
#include "base/VMutex.h"
#include "data/SQLCatalogEntry.h"
#include "server/VKeyedObject.h"

#include <memory>

class ISQLDatabase;
class VLogger;
class VSQLDatabase;

class VDatabaseEntry : public VKeyedObject {
public:
    // Not connected, not ready, no proxies.
    VDatabaseEntry(const Vantrel::String& name, int threadSlotCount);
    // Closes the entry.
    ~VDatabaseEntry() override;

    // Under the entry mutex: not ready; opens the database with a driver name and an ODBC
    // connection string, a data source name, or a driver and named server.
    virtual void ConnectWithString(const char16_t* driver, const char16_t* connectionString,
                                   int poolSize);
    virtual void ConnectToDataSource(const char16_t* dataSource, const char16_t* databaseName,
                                     const char16_t* user, const char16_t* password, int poolSize);
    virtual void ConnectWithDriver(const char16_t* driver, const char16_t* server,
                                   const char16_t* databaseName, const char16_t* user,
                                   const char16_t* password, int poolSize);
    // Under the entry mutex: not ready; destroys the proxies and closes the database.
    virtual void Close();
    // Loads what the application keeps per database; 1 accepts the database. The base
    // returns 1.
    virtual int Load(int threadIndex, VLogger* logger);
    // A new proxy on the entry's database for the thread index; the caller owns it.
    virtual ISQLDatabase* CreateProxy(VMutex* readerMutexes, VMutex* databaseLock, int index,
                                      int count);
    // Runs on the opened database before its schema is checked; an exception refuses it. The
    // base accepts every database.
    virtual void CheckBeforeSchema(VSQLDatabase& database);

    // Under the entry mutex: attach the tables, check the schema, make the per-thread
    // mutexes and the proxies; ready afterwards. An exception (a schema that does not match)
    // leaves the entry not ready and passes on.
    void SetTableDefinitions(const VSQLCatalogList& tables);
    void SetTableCatalogue(const VSQLCatalogRoot* catalogue);

    int IsDisabled();
    void SetDisabled(int disabled);
    // Read without locking: both stay fixed once the entry is ready.
    int IsReady() const { return m_ready; }
    // The proxy of the thread index; null when the entry is not ready or the index is out of
    // range.
    ISQLDatabase* GetProxy(int threadIndex) const;
    int GetThreadSlotCount() const { return m_threadSlotCount; }
    VSQLDatabase* GetSQLDatabase() const { return m_database.get(); }

private:
    template <typename Attach>
    void MakeReady(Attach attach);
    void DestroyProxies();

    VMutex m_mutex;
    int m_disabled = 0;
    std::unique_ptr<VSQLDatabase> m_database;
    int m_threadSlotCount;
    std::unique_ptr<ISQLDatabase*[]> m_proxies;
    int m_ready = 0;
    std::unique_ptr<VMutex[]> m_threadMutexes;
    VMutex m_sharedMutex;
};
