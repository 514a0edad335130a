// The two databases of a migration: the source to bring up to date and, for a full migration,
// the destination that receives a copy. After a full migration the walk exchanges them, so that
// the copy is updated in the source's place.
#pragma once

#include "migrator/engine/VMigrationConnection.h"

#include <memory>

class VMigrationContext {
public:
    explicit VMigrationContext(VLogger* log);
    VMigrationContext(const VMigrationContext&) = delete;
    VMigrationContext& operator=(const VMigrationContext&) = delete;
    // Disconnects both ends.
    virtual ~VMigrationContext();
    virtual void SetupRawOdbc(const char16_t* source, const char16_t* destination);
    virtual int SetupDSNless(const char16_t* const source[5], const char16_t* const destination[5]);
    virtual int Setup(const char16_t* const source[4], const char16_t* const destination[4]);
    virtual void DisconnectAll();
    // Each check disconnects the end it finds broken.
    virtual bool BothConnected();
    virtual bool SourceConnected();
    virtual bool DestinationConnected();
    virtual ISQLDatabase* SourceDatabase();
    virtual ISQLDatabase* DestinationDatabase();
    // Detected anew on every call.
    virtual int SourceVersion();
    virtual int DestinationVersion();
    virtual bool SourceIsRelease();
    virtual VMigrationConnection& SourceConnection();
    virtual VMigrationConnection& DestinationConnection();

    // A source is opened only to read: a move leaves it as it was (an update in place opens it
    // again to write, VMigrationConnection::OpenForWriting); a destination to be written.
    int SetupSource(const char16_t* server, const char16_t* database, const char16_t* user,
                    const char16_t* password);
    int SetupDSNlessSource(const char16_t* driver, const char16_t* server, const char16_t* database,
                           const char16_t* user, const char16_t* password);
    int SetupRawOdbcSource(const char16_t* connectionString);
    int SetupDestination(const char16_t* server, const char16_t* database, const char16_t* user,
                         const char16_t* password);
    int SetupDSNlessDestination(const char16_t* driver, const char16_t* server,
                                const char16_t* database, const char16_t* user,
                                const char16_t* password);
    int SetupRawOdbcDestination(const char16_t* connectionString);
    // The source's file (SQLite) or database name (PostgreSQL); empty for other products or
    // when it cannot be read.
    Vantrel::String SourceName();
    // Whether both ends reach the same database: the same file, or the same database of the
    // same server. Unknown products answer false.
    bool EndsAreOneDatabase();
    // The former destination becomes the source.
    void ExchangeConnections();

private:
    // The source to be opened only to read, the destination to be written.
    void OpenEnds();

    std::unique_ptr<VMigrationConnection> m_source;
    std::unique_ptr<VMigrationConnection> m_destination;
};
