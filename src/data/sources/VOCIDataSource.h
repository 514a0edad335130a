// The data source for Oracle databases reached directly through the Oracle Call Interface.
//
// The client library is bound by name at the first connect; without it every connect fails
// with hard 152 "Could not load OCI.DLL". Each pool entry has its own OCI environment, server
// attachment, user session and statement handle; results are read into one row buffer per
// statement. Long texts are written through a large object by a generated PL/SQL block
// (WriteLob), and parameterised procedure views get their arguments through package variables.
//
// Every failed OCI call is classified by the number after the first "ORA-" of its message:
// 1 and 2291 soft 100, 60 soft 101 (replayed as a deadlock), 28, 1012, 1041, 3113 and 12571
// hard 158 (every pooled connection is then tested before it is lent again; a lost session is
// rebuilt at most once a minute), anything else hard 150.
#pragma once

#include "base/VBuffer.h"
#include "base/VMutex.h"
#include "data/sources/VConnectionPool.h"
#include "data/sources/VDataSource.h"
#include "data/sources/VOCIDialect.h"
#include "data/sources/VOCIEntryPoints.h"

#include <cstdint>
#include <ctime>
#include <memory>

class VDynamicLibrary;
class VOCIDataSource;
struct VOCIServer;
struct VOCISession;

// The file name of the client library on this platform.
inline constexpr const char16_t* OCI_LIBRARY_NAME = u"libclntsh.so";

// One result column of the statement's current result.
struct VOCIColumn {
    uint16_t defineType = 0;   // the external type the column is fetched as
    uint32_t bufferSize = 0;   // bytes of the row buffer reserved for the column
    uint32_t offset = 0;       // where the column's bytes start in the row buffer
    uint32_t readPosition = 0; // bytes already read from the column's large object in this row
    int16_t indicator = 0;     // -1 when the current row's value is NULL
    uint8_t charsetForm = 0;
};

// The statement handle of a session with the description of its current result.
struct VOCIStatement {
    OCI::OCIStmt* handle = nullptr;
    int columnCount = 0;
    VOwnedRecordArray<VOCIColumn> columns;
    VBuffer rowBuffer; // the current row of every column
};

// A user session on an attached server.
struct VOCISession {
    OCI::OCISvcCtx* context = nullptr;
    OCI::OCIError* error = nullptr;
    OCI::OCISession* user = nullptr;
    int begun = 0;
    std::unique_ptr<VOCIStatement> statement; // made when the session starts
};

// The attachment of one pool entry to the server.
struct VOCIServer {
    OCI::OCIServer* handle = nullptr;
    OCI::OCIError* error = nullptr;
    int attached = 0;
    std::unique_ptr<VOCISession> session;
};

// One pooled connection: its own OCI environment and server attachment. Destroying it ends the
// session, detaches and frees every handle, swallowing errors.
class VOCIEnvironment : public VPoolEntry {
public:
    explicit VOCIEnvironment(VOCIDataSource& source) : source(source) {}
    ~VOCIEnvironment() override;

    OCI::OCIEnv* env = nullptr;
    VOCIDataSource& source;
    std::unique_ptr<VOCIServer> server;
};

class VOCIDataSource : public VDataSource, private IPoolEntrySetup {
public:
    class Stmt;

    // Binds the named client library at the first connect.
    explicit VOCIDataSource(const char16_t* libraryName = OCI_LIBRARY_NAME);
    // Uses entry points that are already bound (the table is copied; nothing is loaded).
    explicit VOCIDataSource(const VOCIEntryPoints& entryPoints);
    // Disconnects (every error swallowed), terminates OCI and frees the library.
    ~VOCIDataSource() override;

    VSQLDialect& GetDialect() override { return m_dialect; }
    // The database becomes the service name; driver and server are not used.
    void ConnectDriver(const char16_t* driver, const char16_t* server, const char16_t* database,
                       const char16_t* user, const char16_t* password, int poolSize) override;
    // The data source name becomes the service name; the catalog is not used.
    void ConnectServer(const char16_t* dataSourceName, const char16_t* catalog,
                       const char16_t* user, const char16_t* password, int poolSize) override;
    // "SERVICE=...;UID=...;PWD=..." (keys in any case, anywhere; PWD may be absent). Hard 150
    // without a service or a user, the pool untouched.
    void Connect(const char16_t* connectionString, int poolSize) override;
    void Disconnect() override;
    int IsConnected() override { return m_connected; }
    void RepairCompact() override {}
    const char16_t* GetName() override { return u"OCI"; }
    int GetDBMS() override { return DBMS_ORACLE; }
    // Appends {name, datum type, buffer size} for each column; the list is not emptied first.
    void GetColumns(const Vantrel::String& table, VDSColumnList& columns) override;
    int SupportsConcurrentTransactions() override { return 1; }
    int SupportsConcurrentReads() override { return 1; }
    StmtPtr CreateStatement() override;
    int GetPoolSize() override { return m_poolSize; }
    int IsCaseSensitive() override { return 1; }
    // One PL/SQL block that selects the row's locator for update, trims it and appends the text
    // in chunks, then commits.
    void WriteLob(const Vantrel::String& table, const Vantrel::String& column,
                  const VStringArray& keyFields, const VStringArray& keyValues,
                  const Vantrel::String& text, VStringArray& statements) override;
    // 1 when the length is greater than 4000 bytes.
    int NeedsLob(int length) override { return length > 4000 ? 1 : 0; }
    void EnableWaitIndicator(int enable) override { m_pool.EnableWaitIndicator(enable); }
    void SetTrace(int trace) override { m_pool.SetTrace(trace); }
    uint32_t GetWaitIndicator() override { return m_pool.GetWaitIndicator(); }

protected:
    // Seconds since 1970, for the once-a-minute reconnect rule.
    virtual time_t CurrentTime();
    // The pause before each deadlock replay attempt.
    virtual void Pause(unsigned int milliseconds);

private:
    friend class VOCIEnvironment;
    friend class Stmt;

    // Binds the library unless bound; hard 152 when it is missing or incomplete.
    void Bind();
    void BuildPool(const Vantrel::String& service, const Vantrel::String& user,
                   const Vantrel::String& password, int poolSize);

    // Turns a failed return code into the classified exception; 0, 1 and 100 pass.
    void Check(OCI::sword status, const char16_t* context, OCI::OCIError* error);
    Vantrel::String ErrorMessage(OCI::sword status, OCI::OCIError* error);

    // (Re)connects an entry: attach, begin the session, make its statement handle.
    void ConnectEntry(VOCIEnvironment& entry);
    // Ends the session, detaches and frees the entry's server object; errors swallowed.
    void DestroyServer(VOCIEnvironment& entry);
    void FreeStatement(VOCIStatement& statement);
    // Frees the LOB locators of the described result and forgets the description.
    void FreeResult(VOCIStatement& statement);

    // Prepares, executes, describes and defines one text on the entry's statement, unlogged.
    // With a list, the described columns are appended to it as GetColumns reports them.
    // True for a query.
    bool Run(VOCIEnvironment& entry, const Vantrel::String& text,
             VDSColumnList* described = nullptr);
    // Logs and runs a text; a deadlock is replayed; failures carry the statement text.
    void Execute(VOCIEnvironment& entry, const Vantrel::String& text,
                 VDSColumnList* described = nullptr);
    // Rolls back and runs the log again (not when reads precede writes); true when the last
    // statement was a query.
    bool Replay(VOCIEnvironment& entry, VDSColumnList* described);
    void Commit(VOCIEnvironment& entry);
    void Rollback(VOCIEnvironment& entry);
    // Executes and commits, then empties the log and commits again.
    void ExecuteSetup(VOCIEnvironment& entry, const char16_t* text);

    // Acquisition steps.
    void TestLostEntry(VPoolEntry& entry) override;
    void RunTraceSetup(VPoolEntry& entry) override;
    void RunSessionSetup(VPoolEntry& entry) override;

    VOCIEntryPoints m_oci;
    Vantrel::String m_libraryName;
    VDynamicLibrary* m_library = nullptr;
    bool m_bound = false;

    Vantrel::String m_service;
    Vantrel::String m_user;
    Vantrel::String m_password;
    int m_poolSize = 0;
    int m_connected = 0;

    VMutex m_reconnectMutex;
    time_t m_reconnectStamp = 0; // 0: no reconnect pending

    VOCIDialect m_dialect;
    VConnectionPool m_pool;
};

class VOCIDataSource::Stmt : public VDataSource::Stmt {
public:
    explicit Stmt(VOCIDataSource& source);
    // Rolls back the held connection's transaction (errors swallowed), empties its log and
    // gives it back to the pool.
    ~Stmt() override;

    void Execute(const Vantrel::String& text) override;
    void ExecuteProcView(const Vantrel::String& viewName, const char16_t* names,
                         const VPointerArray& values) override;
    int GetColumnCount() override;
    void CloseResults() override { Take(); }
    void Cancel() override { Take(); }
    int GetRowCount() override;
    int Fetch() override;
    int CloseCursor() override { return 1; }
    // Commit and Rollback leave the statement log as it is.
    void Commit() override;
    void Rollback() override;
    void CommitAndRelease() override;
    // Not available on OCI: Vantrel::Exception ERROR_NOTIMPLEMENTED.
    void Bind(int column, int type, void* buffer, int64_t bufferLength, int64_t* length) override;
    void SetScale(int, int) override { Take(); }
    void GetData(int column, int type, void* buffer, int64_t bufferLength,
                 int64_t* length) override;
    Vantrel::String GetMessage() override { return Vantrel::String(); }

private:
    // The held entry, acquiring one first when none is held.
    VOCIEnvironment& Take();

    VOCIDataSource& m_source;
};
