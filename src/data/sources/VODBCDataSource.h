// The data source for every database reached through ODBC 3: SQL Server, Access, SQLite,
// PostgreSQL and any other product. The driver manager is bound by name at run time; each
// pooled connection has its own environment, connection and statement handle, works in
// manual-commit mode, and is tuned to the product found from SQL_DBMS_NAME.
#pragma once

#include "data/VSQLDialect.h"
#include "data/sources/ODBCApi.h"
#include "data/sources/VConnectionPool.h"
#include "data/sources/VDataSource.h"

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class VODBCDataSource;
class VODBCConnection;

// The page cache each SQLite connection may fill, in KiB.
constexpr int kSqlitePageCacheKiB = 32768;

// The diagnostics and the statement handles of a connection: its own, on which texts run
// directly, and on SQLite and PostgreSQL those of the texts with bound values it has prepared.
class VODBCStatementHandle {
public:
    VODBCStatementHandle(VODBCConnection& connection, ODBC::SQLHSTMT handle)
        : connection(connection), handle(handle), current(handle) {}

    // A text prepared on a handle of its own, kept while it is among the most recently run.
    // Its key is the text and the types of its values: a server that parses a text once
    // fixes the types of its parameters then.
    struct Prepared {
        std::u16string key;
        ODBC::SQLHSTMT handle;
    };
    // More than the texts of one save, with those of the pages around it.
    static constexpr size_t kPreparedLimit = 128;

    VODBCConnection& connection;
    ODBC::SQLHSTMT handle;
    // The handle of the last statement run, whose results and diagnostics are read.
    ODBC::SQLHSTMT current;
    // The most recently run first, and each by its key.
    std::list<Prepared> prepared;
    std::unordered_map<std::u16string_view, std::list<Prepared>::iterator> preparedByKey;
    // The key of the text being run, built in place run after run: no allocation of its own.
    std::u16string preparedKey;
    // The texts of the maps below are looked up by view: a run does not copy its text.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view text) const {
            return std::hash<std::u16string_view>()(text);
        }
    };
    template <class Value>
    using ByText = std::unordered_map<std::u16string, Value, TextHash, std::equal_to<>>;
    // PostgreSQL: the name each select read together with others has on the server, where it
    // is prepared (PREPARE) the first time and then run by its name (EXECUTE), by its text.
    // The server keeps them for the session, which ends with this handle.
    ByText<Vantrel::String> together;
    uint32_t togetherNames = 0;
    // PostgreSQL: the writes run by the name the server prepared them under (ExecuteKept), by
    // their text; a text is prepared when it comes the second time, so that one that does not
    // recur costs the server nothing to keep. At most kKeptLimit texts are known.
    struct Kept {
        Vantrel::String name; // empty until prepared
    };
    static constexpr size_t kKeptLimit = 128;
    ByText<Kept> kept;
    uint32_t keptNames = 0;
    // The handle the statement-level savepoints run on (PostgreSQL), made when first needed.
    ODBC::SQLHSTMT savepoint = nullptr;
    int16_t columnCount = 0;
    Vantrel::String sqlState;
    int nativeError = 0;
    Vantrel::String message;
    Vantrel::String furtherMessages;
    Vantrel::String lastMessage;
};

// The connection object of one pool entry.
class VODBCConnection {
public:
    ODBC::SQLHDBC handle = nullptr;
    int dbms = DBMS_OTHER;
    // SQLite only: the database file keeps a write-ahead log, so readers do not block on a
    // writer nor a writer on readers.
    bool writeAheadLog = false;
    // PostgreSQL through psqlODBC: a failed statement would end the transaction, and the
    // driver's own cure (a savepoint before every statement, a round trip each) is switched
    // off. The source keeps one savepoint behind the last write instead, so a failed statement
    // still undoes itself alone (see VODBCDataSource::UndoFailedStatement).
    struct StatementRollback {
        bool own = false;
        // A write ran since the savepoint was set (or since the transaction began).
        bool unsaved = false;
        // The transaction holds the savepoint.
        bool saved = false;
    } rollback;
    // The driver commits each statement itself: outside a unit of work, where the source keeps
    // its own rollback level, a read needs no transaction begun and committed around it.
    bool autocommit = false;
    // The driver reads a column unbound (SQLGetData) beside bound ones, before them as well as
    // after: a row's values can be bound while its texts are read.
    bool readsUnboundBesideBound = false;
    // The driver also reads a bound column with SQLGetData, from its start: a text longer than
    // its bound buffer is read again whole.
    bool readsBoundAgain = false;
    // The driver's idea of the transaction can no longer be trusted: a commit or rollback
    // failed, the product may have rolled back by itself (SQLite after a full disk, an I/O
    // error, no memory or a damaged file), or the server went away. The rest of the work on
    // it is refused with the failure that broke it, until its owner rolls back, which makes the
    // connection anew (or the pool does before lending it again): a statement run on it after
    // such a failure could commit on its own, outside the work it belongs to.
    struct Broken {
        bool is = false;
        uint16_t code = 0;
        Vantrel::String message;
        Vantrel::String details;
    } broken;
    std::unique_ptr<VODBCStatementHandle> statement;
};

// A pool entry: its own environment and its connection.
class VODBCEnvironment : public VPoolEntry {
public:
    explicit VODBCEnvironment(VODBCDataSource& source) : source(source) {}
    ~VODBCEnvironment() override;

    ODBC::SQLHENV environment = nullptr;
    VODBCDataSource& source;
    VODBCConnection connection;
};

class VODBCDataSource : public VDataSource, private IPoolEntrySetup {
public:
    class Stmt;

    VODBCDataSource();
    ~VODBCDataSource() override;

    VSQLDialect& GetDialect() override { return m_dialect; }
    void ConnectDriver(const char16_t* driver, const char16_t* server, const char16_t* database,
                       const char16_t* user, const char16_t* password, int poolSize) override;
    void ConnectServer(const char16_t* dataSourceName, const char16_t* catalog,
                       const char16_t* user, const char16_t* password, int poolSize) override;
    void Connect(const char16_t* connectionString, int poolSize) override;
    void Disconnect() override;
    int IsConnected() override { return m_connected; }
    void RepairCompact() override;
    const char16_t* GetName() override { return u"ODBC"; }
    int GetDBMS() override { return m_dbms; }
    // On PostgreSQL the table is looked up by its name in lower case, as the server keeps
    // unquoted names.
    void GetColumns(const Vantrel::String& table, VDSColumnList& columns) override;
    int SupportsConcurrentTransactions() override { return m_concurrentTransactions; }
    int SupportsConcurrentReads() override { return m_concurrentReads; }
    int SupportsReadsBesideTransactions() override { return m_readsBesideTransactions; }
    StmtPtr CreateStatement() override;
    int GetPoolSize() override { return static_cast<int>(m_pool.GetCount()); }
    int IsCaseSensitive() override { return 0; }
    void FormatUpdate(Vantrel::String& out, const Vantrel::String& table,
                      const Vantrel::String& assignments, const Vantrel::String& where) override;
    void FormatDelete(Vantrel::String& out, const Vantrel::String& table,
                      const Vantrel::String& where) override;
    void EnableWaitIndicator(int enable) override { m_pool.EnableWaitIndicator(enable); }
    void SetTrace(int trace) override { m_pool.SetTrace(trace); }
    uint32_t GetWaitIndicator() override { return m_pool.GetWaitIndicator(); }

    // The ODBC C type of a datum type; Vantrel::Exception 8 for no type or an unknown one.
    static int16_t CTypeOf(int type);
    // The datum type of an ODBC SQL data type (GetColumns); 0 when there is none.
    static int DatumTypeOf(int sqlType);
    // The database kind a driver's SQL_DBMS_NAME stands for.
    static int KindOfName(const Vantrel::String& dbmsName);
    // Before a driver connection: the SQLite database file that the string names and the driver
    // would create, made now, readable and writable by its owner alone (the driver makes it as
    // the umask allows, and its journals take its permissions). Only a driver named in the string
    // is known; an existing file, an in-memory database and a file the string asks the driver
    // not to create (NoCreat) are left alone.
    static void CreateMissingSqliteFile(const Vantrel::String& connectionString);
    // The connection string that opens the SQLite file it names only to read: its Database
    // becomes a URI with mode=ro, and with immutable=1 where the file's write-ahead log has no
    // file of its own beside it, so that a reader makes no index or log file next to it. Other
    // drivers' strings, an in-memory database and a URI are given back as they are.
    static Vantrel::String ReadOnlySqliteConnection(const Vantrel::String& connectionString);
    // "VODBCDataSource::Connect: cannot connect [server][database][user][driver]", the
    // password of a connection string masked.
    static Vantrel::String FormatConnectFailure(const Vantrel::String& server,
                                                const Vantrel::String& database,
                                                const Vantrel::String& user,
                                                const Vantrel::String& driver);
    // Throws the exception an SQLSTATE (and, for SQLite, the native error) stands for on
    // this product; does nothing for a state that is not an error of ours to name.
    static void ThrowClassified(int dbms, const Vantrel::String& sqlState, int nativeError,
                                const Vantrel::String& message, const Vantrel::String& details);
    // Whether a failure with this state, native error and message leaves the connection's
    // transaction in a state the driver no longer knows (see VODBCConnection::Broken).
    static bool LeavesTransactionUnknown(int dbms, const Vantrel::String& sqlState, int nativeError,
                                         const Vantrel::String& message);

private:
    friend class Stmt;
    friend class VODBCEnvironment;

    void BuildPool(int mode, int poolSize);
    void AddPoolEntries(int poolSize);
    void BindLibrary();
    void Establish(VODBCEnvironment& entry);
    // Connects the entry and checks what the driver offers; false when the connection was let go
    // to be made again with settings learnt from it.
    bool EstablishSteps(VODBCEnvironment& entry);
    // Asks SQLite for its write-ahead log and notes whether the connection has it.
    void UseWriteAheadLog(VODBCEnvironment& entry);
    // SQLite: statement journals and sorts in memory, not in files of their own.
    void KeepTemporaryFilesInMemory(VODBCEnvironment& entry);
    // SQLite: runs a setting that answers nothing to read, before autocommit goes off.
    void RunSqlitePragma(VODBCEnvironment& entry, const char16_t* text);
    // SQLite: a page cache of kSqlitePageCacheKiB a connection.
    void SizePageCache(VODBCEnvironment& entry);
    // PostgreSQL: standard_conforming_strings on for the session, checked.
    void RequireStandardStrings(VODBCEnvironment& entry);
    void DisconnectPool(bool checkStatements, bool reportErrors);
    void CloseEntry(VODBCEnvironment& entry, bool reportErrors);

    // Driver calls through the classification: the diagnostics of the given handles are read
    // when the call did not plainly succeed, and an error is thrown as a data-source exception.
    void CheckEnv(ODBC::SQLRETURN rc, ODBC::SQLHENV env);
    void CheckConnection(ODBC::SQLRETURN rc, VODBCEnvironment& entry);
    void CheckStatement(ODBC::SQLRETURN rc, VODBCEnvironment& entry);
    void Raise(VODBCEnvironment* entry, const Vantrel::String& sqlState, int nativeError,
               const Vantrel::String& message, const Vantrel::String& details);
    // Collects the diagnostic records of one handle into the statement handle's fields.
    void CollectDiagnostics(ODBC::SQLSMALLINT type, ODBC::SQLHANDLE handle,
                            VODBCStatementHandle& into);

    // Statement execution on an entry, with the statement log and the deadlock replay. A text
    // run with bound values gives `logged`, the form with the values written in, which the log
    // keeps for a replay.
    void Execute(VODBCEnvironment& entry, const Vantrel::String& text,
                 const Vantrel::String* logged = nullptr);
    // After a deadlock: the transaction rolled back and its log run again; a failure there is
    // thrown with the statement that met the deadlock.
    void ReplayAfterDeadlock(VODBCEnvironment& entry, const Vantrel::String& statement);
    // Runs the text; a SQLite connection runs the UTF-8 form when it is given.
    void ExecuteOnce(VODBCEnvironment& entry, const Vantrel::String& text, bool replaying,
                     const std::string_view* utf8 = nullptr);
    void Replay(VODBCEnvironment& entry, bool forCommit);
    // Runs a prepared handle with the values the caller bound there; the log holds `logged`,
    // the text with the values written in, which a deadlock replays.
    void ExecutePrepared(VODBCEnvironment& entry, ODBC::SQLHSTMT prepared,
                         const Vantrel::String& logged);
    // The handle of the text prepared under the key (prepared now when it is not kept), which
    // becomes the current one (its results, bindings and values of a previous run cleared).
    ODBC::SQLHSTMT TakePrepared(VODBCEnvironment& entry, std::u16string_view key,
                                const Vantrel::String& text);
    // Makes the handle current, closing the results of the one before.
    void MakeCurrent(VODBCEnvironment& entry, ODBC::SQLHSTMT handle);
    void Commit(VODBCEnvironment& entry);
    void EndTran(VODBCEnvironment& entry, int16_t completion, bool classified);
    // A transaction's end, however it came: no savepoint and no write are held any more.
    static void TransactionEnded(VODBCEnvironment& entry) {
        entry.connection.rollback.unsaved = entry.connection.rollback.saved = false;
    }
    // The source undoes the connection's failed statements itself: it keeps its own rollback
    // level, and the connection is inside a transaction (not committing each statement).
    static bool UndoesFailedStatements(const VODBCEnvironment& entry) {
        return entry.connection.rollback.own && !entry.connection.autocommit;
    }
    // Where the source undoes failed statements itself: before a statement, the savepoint moves
    // behind the writes that ran since it was set; after it, a write is noted.
    void BeforeStatement(VODBCEnvironment& entry);
    static void AfterStatement(VODBCEnvironment& entry, std::u16string_view text);
    // A statement failed (not for a deadlock, which the replay handles, nor for a lost
    // connection): back to the savepoint, or, with no write in the transaction yet, the
    // transaction rolled back, which loses nothing; the transaction then goes on.
    void UndoFailedStatement(VODBCEnvironment& entry, int code);
    void RunSavepointText(VODBCEnvironment& entry, const char16_t* text);
    // Where the source keeps its own rollback level (see StatementRollback): the connection
    // commits each statement itself outside a unit of work, and not inside one. Going back to
    // committing each statement first rolls back what the driver may still hold open (nothing
    // after the work's own commit): it is never committed on the way.
    void UseCommitMode(VODBCEnvironment& entry, bool work);
    void Cancel(VODBCEnvironment& entry);
    // The connection is broken (see VODBCConnection::Broken): what can be is rolled back, the
    // failure is kept for the work's later statements, and the pool makes the connection anew
    // before it lends it again. The first failure is the one kept.
    void MarkBroken(VODBCEnvironment& entry, uint16_t code, const Vantrel::String& message,
                    const Vantrel::String& details);
    // Throws the failure that broke the connection.
    [[noreturn]] static void ThrowBroken(const VODBCEnvironment& entry);
    // A broken connection closed and made anew; false, with the connection still broken (and
    // lost to the pool), when that failed.
    bool Renew(VODBCEnvironment& entry);
    // Closes the connection's handles and connects again; throws when that fails.
    void Reconnect(VODBCEnvironment& entry);
    // Executes a set-up statement and ends its transaction.
    void RunSetupStatement(VODBCEnvironment& entry, const Vantrel::String& text);

    // IPoolEntrySetup
    void TestLostEntry(VPoolEntry& entry) override;
    void RunTraceSetup(VPoolEntry& entry) override;
    void RunSessionSetup(VPoolEntry& entry) override;

    // The connection's driver is psqlODBC.
    bool IsPsqlOdbc(VODBCEnvironment& entry);
    // The connection string sets psqlODBC's rollback level itself.
    static bool NamesRollbackLevel(const Vantrel::String& connectionString);
    // What a connection string adds for psqlODBC to leave failed statements to the source.
    static constexpr const char16_t* kFailuresLeftToTheSource = u";Protocol=7.4-0";

    void NewStatementHandle(VODBCEnvironment& entry);
    void FreeStatementHandle(VODBCEnvironment& entry);

    ODBC::EntryPoints m_api;
    VConnectionPool m_pool;
    VSQLProductDialect m_dialect;
    int m_mode = 0;
    // psqlODBC was found behind the connection string, which named no rollback level of its
    // own: every connection adds the level at which the driver leaves failures to the source.
    bool m_ownStatementRollback = false;
    Vantrel::String m_driver;
    Vantrel::String m_server;
    Vantrel::String m_database;
    Vantrel::String m_user;
    Vantrel::String m_password;
    int m_dbms = DBMS_OTHER;
    int m_concurrentTransactions = 0;
    int m_concurrentReads = 0;
    int m_readsBesideTransactions = 0;
    int m_connected = 0;
    int m_poolComplete = 0;
};

class VODBCDataSource::Stmt : public VDataSource::Stmt {
public:
    explicit Stmt(VODBCDataSource& source);
    ~Stmt() override;

    void Execute(const Vantrel::String& text) override;
    void ExecuteProcView(const Vantrel::String& viewName, const char16_t* names,
                         const VPointerArray& values) override;
    void ExecuteWithValues(const Vantrel::String& text, const VPointerArray& values) override;
    // On PostgreSQL, whose driver sends a text of several statements in one exchange.
    bool RunsSelectsTogether() override;
    void ExecuteSelectsTogether(std::span<const SelectText> selects) override;
    // PostgreSQL: PREPARE once, then EXECUTE by name with the values written in, in a text that
    // carries the statement savepoint's moves; elsewhere ExecuteWithValues.
    void ExecuteKept(const Vantrel::String& text, const VPointerArray& values) override;
    bool NextResult() override;
    int GetColumnCount() override;
    void CloseResults() override;
    void Cancel() override;
    int GetRowCount() override;
    int Fetch() override;
    int CloseCursor() override;
    void Commit() override;
    void Rollback() override;
    void CommitAndRelease() override;
    void Bind(int column, int type, void* buffer, int64_t bufferLength, int64_t* length) override;
    bool BindsBesideGetData() override;
    bool GetsDataOfBound() override;
    void Unbind() override;
    void SetScale(int column, int scale) override;
    void GetData(int column, int type, void* buffer, int64_t bufferLength,
                 int64_t* length) override;
    Vantrel::String GetMessage() override;
    void BeginWork() override;
    void EndWork() override;

private:
    VODBCEnvironment& Take();
    VODBCEnvironment& Held();
    // The statement holds a broken connection (see VODBCConnection::Broken).
    bool IsBroken() const;
    // Puts the held connection in the statement's mode: see BeginWork and EndWork.
    void KeepCommitMode(VODBCEnvironment& entry);

    VODBCDataSource& m_source;
    // Until EndWork, and again from BeginWork: a statement's work lasts until its commit.
    bool m_work = true;
};
