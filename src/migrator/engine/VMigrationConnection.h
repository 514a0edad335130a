// One end of a migration: a database opened through the SQL layer, with the tests that tell
// whether it is a company database of this product, which release of the schema it holds and
// whether that release was an official one.
#pragma once

#include "base/StringT.h"
#include "base/VMutex.h"
#include "data/SQLCatalogEntry.h"
#include "data/database/VSQLDatabase.h"
#include "data/database/VSQLDatabaseProxy.h"

#include <functional>
#include <memory>
#include <vector>

class ISQLDatabase;
class VLogger;

// A second connection to the database of a VMigrationConnection, for a writer thread of its own:
// plain statements only, no catalogue.
class VMigrationSecondConnection {
public:
    explicit VMigrationSecondConnection(const std::function<void(VSQLDatabase&)>& open);
    VMigrationSecondConnection(const VMigrationSecondConnection&) = delete;
    VMigrationSecondConnection& operator=(const VMigrationSecondConnection&) = delete;
    ~VMigrationSecondConnection();
    ISQLDatabase& Database() { return *m_proxy; }

private:
    VSQLDatabase m_database;
    // How the database was opened, for OpenSecond.
    std::function<void(VSQLDatabase&)> m_open;
    VMutex m_readerMutex;
    VMutex m_databaseLock;
    std::unique_ptr<VSQLDatabaseProxy> m_proxy;
};

class VMigrationConnection {
public:
    // The log is the library's; not owned.
    explicit VMigrationConnection(VLogger* log);
    VMigrationConnection(const VMigrationConnection&) = delete;
    VMigrationConnection& operator=(const VMigrationConnection&) = delete;
    virtual ~VMigrationConnection();
    // The proxy; VMigratorException "Not connected to Database" without one.
    virtual ISQLDatabase* GetDatabase();

    // Each opens the database and returns its detected version; with a null server, driver or
    // string only the earlier connection is closed (and 0 returned). A failure of the SQL
    // layer is logged and becomes "Attempt to connect to Database Failed".
    int Connect(const char16_t* server, const char16_t* database, const char16_t* user,
                const char16_t* password);
    int ConnectDSNless(const char16_t* driver, const char16_t* server, const char16_t* database,
                       const char16_t* user, const char16_t* password);
    int ConnectRawOdbc(const char16_t* connectionString);
    // For the connects that follow: the database is opened only to read (a move's source is
    // left as it was, and one that cannot be written is moved all the same).
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // A database opened only to read is opened again to be written (an update in place writes
    // to its source); one already open to be written stays as it is. The detected version.
    int OpenForWriting();
    int Disconnect();
    bool IsConnected();

    // Loads a version's table descriptions into the catalogue (null: none are known).
    void SetDescriptorSet(const VSQLCatalogRoot* descriptors);
    // Takes the sizes of the described text columns from the database.
    void RefreshCatalog();
    // A described column that the database's table lacks.
    struct AbsentColumn {
        Vantrel::String table;
        Vantrel::String column;
    };
    // Narrows the loaded descriptions to the columns that the database's tables hold, so that
    // a database of an earlier build of the release is read with what it has; a table the
    // database lacks keeps its description. The described columns left out, in catalogue order.
    std::vector<AbsentColumn> FitDescriptorsToColumns();

    // A row of the version table, 0 (an update was interrupted) or 1 (no product database).
    int DetectVersion();
    bool IsReleaseVersion();
    bool IsProductDatabase();
    bool IsMigrationMarkAbsent();
    // The data source's kind (VSQLDBMS); 0 while not connected.
    int GetDBMS();
    // Another connection the way this one was opened; null while not connected.
    std::unique_ptr<VMigrationSecondConnection> OpenSecond();

private:
    template <typename Open>
    int Open(Open open);
    void Close();
    // Runs the text and gives the first column of its first row; false without a row.
    bool SelectFirst(const char16_t* text, Vantrel::String* value);
    // The schema probes of older releases; 1 when none matches.
    int ProbeSchema();

    // The descriptions loaded last, and their narrowed copies once fitted; the catalogue's
    // tables point into the copies, which therefore outlive the database's tables.
    const VSQLCatalogRoot* m_descriptors = nullptr;
    struct FittedDescriptors {
        std::vector<VSQLCatalogEntry> entries;
        std::vector<std::vector<VSQLFieldEntry>> fields;
    };
    std::unique_ptr<FittedDescriptors> m_fitted;
    VSQLDatabase m_database;
    // How the database was opened, for OpenSecond.
    std::function<void(VSQLDatabase&)> m_open;
    VMutex m_readerMutex;
    VMutex m_databaseLock;
    std::unique_ptr<VSQLDatabaseProxy> m_proxy;
    bool m_connected = false;
    bool m_readOnly = false;
    VLogger* m_log;
};
