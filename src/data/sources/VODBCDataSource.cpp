#include "data/sources/VODBCDataSource.h"

#include "base/Exception.h"
#include "base/VLogger.h"
#include "base/VThread.h"
#include "data/VSQLDatum.h"
#include "data/sources/VDSException.h"

#include <cstring>
#include <vector>

using namespace ODBC;
using namespace Vantrel::Database;
using Vantrel::String;

namespace {

// What one handle's diagnostic records say.
struct Diagnostics {
    String sqlState;
    int nativeError = 0;
    String message;
    String further;
};

const char16_t* OrEmpty(const char16_t* text) {
    return text ? text : u"";
}

bool StateIs(const String& state, const char16_t* text) {
    return state.GetLength() == 5 && state.ToUpper().EqualsText(text);
}

bool StateIn(const String& state, std::initializer_list<const char16_t*> states) {
    for (const char16_t* s : states)
        if (StateIs(state, s))
            return true;
    return false;
}

// SQLite's result codes as its driver passes them on as the native error.
constexpr int SQLITE_BUSY = 5;
constexpr int SQLITE_LOCKED = 6;
constexpr int SQLITE_CONSTRAINT = 19;

// Classification of one diagnostic record; 0 when the state is not an error.
uint16_t CodeOf(int dbms, const String& state, int nativeError) {
    if (StateIn(state, {u"23000", u"23505", u"23503"}))
        return DS_INTEGRITY;
    if (StateIn(state, {u"40001", u"40P01"}))
        return DS_DEADLOCK;
    if (StateIn(state, {u"01000", u"08S01", u"08001", u"08002", u"08003", u"08004", u"08007",
                        u"08006", u"57P01"}))
        return DS_CONNECTION_LOST;
    if (dbms == DBMS_SQLITE) {
        // The driver waits on a locked database for its time-out; still locked then, or
        // refused at once because two writers wait for each other, it is a deadlock.
        if (nativeError == SQLITE_BUSY || nativeError == SQLITE_LOCKED)
            return DS_DEADLOCK;
        if (nativeError == SQLITE_CONSTRAINT)
            return DS_INTEGRITY;
    }
    return DS_DRIVER;
}

} // namespace

// --- Pool entry ---

VODBCEnvironment::~VODBCEnvironment() {
    EntryPoints& api = source.m_api;
    if (!api.IsBound())
        return;
    if (connection.statement) {
        api.SQLFreeHandle(SQL_HANDLE_STMT, connection.statement->handle);
        connection.statement.reset();
    }
    if (connection.handle)
        api.SQLFreeHandle(SQL_HANDLE_DBC, connection.handle);
    if (environment)
        api.SQLFreeHandle(SQL_HANDLE_ENV, environment);
}

// --- Data source ---

VODBCDataSource::VODBCDataSource() : m_pool(*this) {}

VODBCDataSource::~VODBCDataSource() {
    try {
        DisconnectPool(false, false);
    } catch (...) {
    }
    m_api.Unbind();
}

int16_t VODBCDataSource::CTypeOf(int type) {
    switch (type) {
    case TYPE_SEQUENCE:
    case TYPE_REFERENCE:
    case TYPE_ENUM:
    case TYPE_ELAPSEDTIME:
        return SQL_C_ULONG;
    case TYPE_INT:
        return SQL_C_SLONG;
    case TYPE_REAL:
    case TYPE_NUMERIC:
    case TYPE_MONEY:
        return SQL_C_DOUBLE;
    case TYPE_CHAR:
    case TYPE_VARCHAR:
    case TYPE_TEXT:
        return SQL_C_WCHAR;
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
        return SQL_C_DATE;
    case TYPE_TIME:
        return SQL_C_TIME;
    case TYPE_DATETIME:
        return SQL_C_TIMESTAMP;
    case TYPE_BIT:
        return SQL_C_BIT;
    default:
        Vantrel::ThrowNeverHere();
    }
}

int VODBCDataSource::DatumTypeOf(int sqlType) {
    // -8 and -9 are the wide forms of 1 and 12, which Unicode drivers report.
    if (sqlType == 1 || sqlType == 12 || sqlType == -8 || sqlType == -9)
        return TYPE_CHAR;
    // -1 and -10: text without a bound (long varchar and its wide form).
    if (sqlType == -1 || sqlType == -10)
        return TYPE_TEXT;
    if (sqlType >= 2 && sqlType <= 8)
        return TYPE_NUMERIC;
    if (sqlType == 9)
        return TYPE_DATE;
    if (sqlType == 10)
        return TYPE_TIME;
    if (sqlType == 11)
        return TYPE_DATETIME;
    if (sqlType == -7)
        return TYPE_BIT;
    return TYPE_UNKNOWN;
}

int VODBCDataSource::KindOfName(const String& dbmsName) {
    String upper = dbmsName.ToUpper();
    if (upper.EqualsText(u"ACCESS"))
        return DBMS_ACCESS;
    if (upper.EqualsText(u"MICROSOFT SQL SERVER"))
        return DBMS_SQLSERVER;
    if (upper.Left(6).EqualsText(u"ORACLE"))
        return DBMS_ORACLE;
    if (upper.EqualsText(u"SQLITE"))
        return DBMS_SQLITE;
    if (upper.EqualsText(u"POSTGRESQL"))
        return DBMS_POSTGRESQL;
    return DBMS_OTHER;
}

String VODBCDataSource::FormatConnectFailure(const String& server, const String& database,
                                             const String& user, const String& driver) {
    String message;
    // The whole connection string may carry a password: it never reaches the log.
    message.Printf(u"VODBCDataSource::Connect: cannot connect [%s][%s][%s][%s]", server, database,
                   user, MaskPassword(driver));
    return message;
}

void VODBCDataSource::ThrowClassified(int dbms, const String& sqlState, int nativeError,
                                      const String& message, const String& details) {
    uint16_t code = CodeOf(dbms, sqlState, nativeError);
    if (code == DS_INTEGRITY || code == DS_DEADLOCK)
        throw VDSSoftException(code, message.GetText(), details.GetText());
    throw VDSHardException(code, message.GetText(), details.GetText());
}

void VODBCDataSource::Raise(VODBCEnvironment* entry, const String& sqlState, int nativeError,
                            const String& message, const String& details) {
    int dbms = entry ? entry->connection.dbms : m_dbms;
    if (CodeOf(dbms, sqlState, nativeError) == DS_CONNECTION_LOST)
        m_pool.MarkAllLost();
    ThrowClassified(dbms, sqlState, nativeError, message, details);
}

void VODBCDataSource::CollectDiagnostics(SQLSMALLINT type, SQLHANDLE handle,
                                         VODBCStatementHandle& into) {
    if (!handle)
        return;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[1024] = {};
        SQLSMALLINT length = 0;
        SQLRETURN rc =
            m_api.SQLGetDiagRecW(type, handle, record, state, &native, text, 1024, &length);
        if (!Succeeded(rc))
            break;
        if (into.message.IsEmpty()) {
            into.sqlState = String(state);
            into.nativeError = native;
            into.message = String(text);
        } else {
            into.furtherMessages += text;
        }
    }
}

void VODBCDataSource::CheckEnv(SQLRETURN rc, SQLHENV env) {
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA)
        return;
    VODBCConnection scratch;
    VODBCStatementHandle diag(scratch, nullptr);
    CollectDiagnostics(SQL_HANDLE_ENV, env, diag);
    Raise(nullptr, diag.sqlState, diag.nativeError, diag.message, diag.furtherMessages);
}

void VODBCDataSource::CheckConnection(SQLRETURN rc, VODBCEnvironment& entry) {
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA)
        return;
    VODBCStatementHandle diag(entry.connection, nullptr);
    CollectDiagnostics(SQL_HANDLE_DBC, entry.connection.handle, diag);
    CollectDiagnostics(SQL_HANDLE_ENV, entry.environment, diag);
    Raise(&entry, diag.sqlState, diag.nativeError, diag.message, diag.furtherMessages);
}

void VODBCDataSource::CheckStatement(SQLRETURN rc, VODBCEnvironment& entry) {
    if (rc == SQL_SUCCESS || rc == SQL_NO_DATA)
        return;
    VODBCStatementHandle& diag = *entry.connection.statement;
    diag.sqlState.Clear();
    diag.message.Clear();
    diag.furtherMessages.Clear();
    diag.nativeError = 0;
    CollectDiagnostics(SQL_HANDLE_STMT, diag.handle, diag);
    CollectDiagnostics(SQL_HANDLE_DBC, entry.connection.handle, diag);
    CollectDiagnostics(SQL_HANDLE_ENV, entry.environment, diag);
    if (rc == SQL_SUCCESS_WITH_INFO)
        return;
    Raise(&entry, diag.sqlState, diag.nativeError, diag.message, diag.furtherMessages);
}

void VODBCDataSource::BindLibrary() {
    if (!m_api.Bind())
        throw VDSHardException(DS_LOAD, u"Could not load ODBC32.DLL", u"");
}

void VODBCDataSource::ConnectDriver(const char16_t* driver, const char16_t* server,
                                    const char16_t* database, const char16_t* user,
                                    const char16_t* password, int poolSize) {
    VScopedLock connect(m_pool.GetConnectMutex());
    DisconnectPool(true, true);
    m_driver = OrEmpty(driver);
    m_server = OrEmpty(server);
    m_database = OrEmpty(database);
    m_user = OrEmpty(user);
    m_password = OrEmpty(password);
    BuildPool(2, poolSize);
}

void VODBCDataSource::ConnectServer(const char16_t* dataSourceName, const char16_t* catalog,
                                    const char16_t* user, const char16_t* password, int poolSize) {
    VScopedLock connect(m_pool.GetConnectMutex());
    DisconnectPool(true, true);
    m_driver.Clear();
    m_server = OrEmpty(dataSourceName);
    m_database = OrEmpty(catalog);
    m_user = OrEmpty(user);
    m_password = OrEmpty(password);
    BuildPool(1, poolSize);
}

void VODBCDataSource::Connect(const char16_t* connectionString, int poolSize) {
    VScopedLock connect(m_pool.GetConnectMutex());
    DisconnectPool(true, true);
    m_driver = OrEmpty(connectionString);
    m_server.Clear();
    m_database.Clear();
    m_user.Clear();
    m_password.Clear();
    BuildPool(3, poolSize);
}

void VODBCDataSource::BuildPool(int mode, int poolSize) {
    VScopedLock connect(m_pool.GetConnectMutex());
    VScopedLock list(m_pool.GetListMutex());
    VScopedLock free(m_pool.GetFreeMutex());
    BindLibrary();
    m_mode = mode;
    m_pool.Create();
    if (poolSize < 1)
        poolSize = 1;
    try {
        AddPoolEntries(poolSize);
    } catch (...) {
        // Every connection made so far is closed: a pool that failed holds none open.
        for (unsigned int i = 0; i < m_pool.GetCount(); ++i) {
            auto& entry = static_cast<VODBCEnvironment&>(*m_pool.GetEntry(i));
            if (entry.connection.handle == nullptr)
                continue;
            m_api.SQLEndTran(SQL_HANDLE_DBC, entry.connection.handle, SQL_ROLLBACK);
            FreeStatementHandle(entry);
            m_api.SQLDisconnect(entry.connection.handle);
        }
        m_pool.Destroy();
        m_connected = 0;
        m_poolComplete = 0;
        throw;
    }
    m_pool.Open();
    m_connected = 1;
    m_poolComplete = 1;
}

void VODBCDataSource::AddPoolEntries(int poolSize) {
    for (int i = 0; i < poolSize; ++i) {
        auto* entry = new VODBCEnvironment(*this);
        m_pool.AddEntry(entry);
        CheckEnv(m_api.SQLAllocHandle(SQL_HANDLE_ENV, nullptr, &entry->environment), nullptr);
        CheckEnv(m_api.SQLSetEnvAttr(entry->environment, SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                 entry->environment);
        CheckEnv(
            m_api.SQLAllocHandle(SQL_HANDLE_DBC, entry->environment, &entry->connection.handle),
            entry->environment);
        Establish(*entry);
        if (i == 0) {
            m_dbms = entry->connection.dbms;
            // The server products run transactions and reads side by side; the file databases
            // serialise them on the database lock.
            m_concurrentTransactions = m_concurrentReads =
                (m_dbms == DBMS_SQLSERVER || m_dbms == DBMS_MSDE || m_dbms == DBMS_POSTGRESQL) ? 1
                                                                                               : 0;
            m_dialect.SetSettings(VSQLDialectSettings::ForODBC(m_dbms));
            if (m_dbms == DBMS_ACCESS)
                break;
        }
    }
}

void VODBCDataSource::Establish(VODBCEnvironment& entry) {
    VScopedLock connect(m_pool.GetConnectMutex());
    try {
        EstablishSteps(entry);
    } catch (const VDSSoftException& failure) {
        String message = FormatConnectFailure(m_server, m_database, m_user, m_driver);
        throw VDSSoftException(failure.GetCode(), message.GetText(),
                               failure.GetDetails().GetText());
    }
    entry.dateFormatSet = 0;
    entry.traceSet = 0;
}

void VODBCDataSource::EstablishSteps(VODBCEnvironment& entry) {
    VODBCConnection& connection = entry.connection;
    switch (m_mode) {
    case 1:
        if (!m_database.IsEmpty())
            CheckConnection(m_api.SQLSetConnectAttrW(connection.handle, SQL_ATTR_CURRENT_CATALOG,
                                                     const_cast<SQLWCHAR*>(m_database.GetText()),
                                                     SQL_NTS),
                            entry);
        CheckConnection(m_api.SQLConnectW(connection.handle, m_server.GetText(), SQL_NTS,
                                          m_user.GetText(), SQL_NTS, m_password.GetText(), SQL_NTS),
                        entry);
        break;
    case 2:
    case 3: {
        String text;
        if (m_mode == 3)
            text = m_driver;
        else if (m_server.IsEmpty())
            text.Printf(u"DRIVER=%s;DBQ=%s;UID=%s;PWD=%s;EXCLUSIVE=0", m_driver, m_database, m_user,
                        m_password);
        else
            text.Printf(u"DRIVER=%s;SERVER=%s;DATABASE=%s;UID=%s;PWD=%s", m_driver, m_server,
                        m_database, m_user, m_password);
        CheckConnection(m_api.SQLDriverConnectW(connection.handle, nullptr, text.GetText(),
                                                static_cast<SQLSMALLINT>(text.GetLength()), nullptr,
                                                0, nullptr, SQL_DRIVER_NOPROMPT),
                        entry);
        break;
    }
    default:
        Vantrel::ThrowNeverHere();
    }

    // The product first: which capabilities it must have depends on it.
    SQLWCHAR name[64] = {};
    CheckConnection(
        m_api.SQLGetInfoW(connection.handle, SQL_DBMS_NAME, name, sizeof(name), nullptr), entry);
    connection.dbms = KindOfName(String(name));

    SQLWCHAR procedures[2] = {};
    CheckConnection(m_api.SQLGetInfoW(connection.handle, SQL_PROCEDURES, procedures,
                                      sizeof(procedures), nullptr),
                    entry);
    // SQLite has no procedures: its procedure views are plain views.
    if (connection.dbms != DBMS_SQLITE && procedures[0] != u'Y' && procedures[0] != u'y')
        throw VDSHardException(DS_CAPABILITY, u"ODBC Driver does not support procedures", u"");
    SQLUSMALLINT transactions = 0;
    CheckConnection(m_api.SQLGetInfoW(connection.handle, SQL_TXN_CAPABLE, &transactions,
                                      sizeof(transactions), nullptr),
                    entry);
    if (transactions == 0)
        throw VDSHardException(DS_CAPABILITY, u"ODBC Driver is not transactions capable", u"");
    SQLWCHAR readOnly[2] = {};
    CheckConnection(m_api.SQLGetInfoW(connection.handle, SQL_DATA_SOURCE_READ_ONLY, readOnly,
                                      sizeof(readOnly), nullptr),
                    entry);
    if (readOnly[0] == u'Y' || readOnly[0] == u'y')
        throw VDSHardException(DS_READ_ONLY, u"The data source is read only", u"");
    SQLWCHAR escape[2] = {};
    CheckConnection(m_api.SQLGetInfoW(connection.handle, SQL_SEARCH_PATTERN_ESCAPE, escape,
                                      sizeof(escape), nullptr),
                    entry);
    if (escape[0] != u'\\') {
        String message;
        message.Printf(u"Search pattern escape character is '%c', not '\\'", escape[0]);
        throw VDSHardException(DS_SEARCH_ESCAPE, message.GetText(), u"");
    }
    CheckConnection(m_api.SQLSetConnectAttrW(connection.handle, SQL_ATTR_AUTOCOMMIT,
                                             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                             SQL_IS_UINTEGER),
                    entry);

    NewStatementHandle(entry);

    if (connection.dbms == DBMS_SQLSERVER) {
        Execute(entry, String(u"SELECT @@VERSION"));
        SQLHSTMT statement = connection.statement->handle;
        SQLRETURN rc = m_api.SQLFetch(statement);
        CheckStatement(rc, entry);
        if (rc != SQL_NO_DATA) {
            SQLWCHAR version[256] = {};
            SQLLEN length = 0;
            CheckStatement(
                m_api.SQLGetData(statement, 1, SQL_C_WCHAR, version, sizeof(version), &length),
                entry);
            unsigned int position;
            if (String(version).ToUpper().Find(u"DESKTOP", position))
                connection.dbms = DBMS_MSDE;
        }
        Cancel(entry);
        Commit(entry);
        entry.ClearLog();
        EndTran(entry, SQL_COMMIT, true);
    }
    if (connection.dbms == DBMS_POSTGRESQL)
        RequireStandardStrings(entry);
}

void VODBCDataSource::RequireStandardStrings(VODBCEnvironment& entry) {
    // Text literals only double their quotes. A server that reads backslash escapes in them
    // would end a literal at "\\'" and run the rest of a request's text as SQL, so the
    // setting is made for the session and checked before the connection is used.
    SQLHSTMT statement = entry.connection.statement->handle;
    Execute(entry, String(u"SET standard_conforming_strings = on"));
    m_api.SQLFreeStmt(statement, SQL_CLOSE);
    Execute(entry, String(u"SHOW standard_conforming_strings"));
    SQLRETURN rc = m_api.SQLFetch(statement);
    CheckStatement(rc, entry);
    SQLWCHAR value[16] = {};
    SQLLEN length = 0;
    if (rc != SQL_NO_DATA)
        CheckStatement(m_api.SQLGetData(statement, 1, SQL_C_WCHAR, value, sizeof(value), &length),
                       entry);
    m_api.SQLFreeStmt(statement, SQL_CLOSE);
    Commit(entry);
    if (String(value).ToLower() != u"on")
        throw VDSHardException(DS_CAPABILITY,
                               u"The server reads backslash escapes in text literals", u"");
}

void VODBCDataSource::NewStatementHandle(VODBCEnvironment& entry) {
    FreeStatementHandle(entry);
    SQLHSTMT handle = nullptr;
    CheckConnection(m_api.SQLAllocHandle(SQL_HANDLE_STMT, entry.connection.handle, &handle), entry);
    entry.connection.statement = std::make_unique<VODBCStatementHandle>(entry.connection, handle);
}

void VODBCDataSource::FreeStatementHandle(VODBCEnvironment& entry) {
    if (entry.connection.statement) {
        m_api.SQLFreeHandle(SQL_HANDLE_STMT, entry.connection.statement->handle);
        entry.connection.statement.reset();
    }
}

void VODBCDataSource::Disconnect() {
    DisconnectPool(true, true);
}

void VODBCDataSource::CloseEntry(VODBCEnvironment& entry, bool reportErrors) {
    SQLRETURN rc = m_api.SQLEndTran(SQL_HANDLE_DBC, entry.connection.handle, SQL_ROLLBACK);
    if (reportErrors && entry.connection.statement)
        CheckConnection(rc, entry);
    FreeStatementHandle(entry);
    rc = m_api.SQLDisconnect(entry.connection.handle);
    if (reportErrors)
        CheckConnection(rc, entry);
}

void VODBCDataSource::DisconnectPool(bool checkStatements, bool reportErrors) {
    VScopedLock connect(m_pool.GetConnectMutex());
    VScopedLock list(m_pool.GetListMutex());
    VScopedLock free(m_pool.GetFreeMutex());
    if (!m_pool.Exists())
        return;
    if (checkStatements && m_pool.GetStatementCount() != 0)
        throw VDSHardException(DS_STATEMENTS_IN_USE,
                               u"VODBCDataSource::Disconnect: statements in use", u"");
    // Every connection is closed even when one of them reports an error; the first error is
    // passed on once the pool is gone.
    std::exception_ptr failure;
    if (m_poolComplete) {
        for (unsigned int i = 0; i < m_pool.GetCount(); ++i) {
            auto& entry = static_cast<VODBCEnvironment&>(*m_pool.GetEntry(i));
            try {
                CloseEntry(entry, reportErrors);
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
    }
    m_pool.Destroy();
    m_driver.Clear();
    m_server.Clear();
    m_database.Clear();
    m_user.Clear();
    m_password.Clear();
    m_connected = 0;
    m_poolComplete = 0;
    if (failure && reportErrors)
        std::rethrow_exception(failure);
}

// --- Execution, the statement log and the deadlock replay ---

void VODBCDataSource::ExecuteOnce(VODBCEnvironment& entry, const String& text, bool replaying) {
    VODBCStatementHandle& statement = *entry.connection.statement;
    try {
        SQLRETURN rc;
        if (entry.connection.dbms == DBMS_SQLITE) {
            // The SQLite3 driver has no wide entry points, and the driver manager narrows
            // wide text to it by cutting every character to its low byte: hand it UTF-8.
            Vantrel::NarrowString narrow = Vantrel::WideToAnsi(text);
            rc = m_api.SQLExecDirect(statement.handle,
                                     reinterpret_cast<const SQLCHAR*>(narrow.GetText()),
                                     static_cast<SQLINTEGER>(narrow.GetLength()));
        } else {
            rc = m_api.SQLExecDirectW(statement.handle, text.GetText(), SQL_NTS);
        }
        if (rc == SQL_SUCCESS)
            statement.lastMessage.Clear();
        else {
            CheckStatement(rc, entry);
            statement.lastMessage = statement.message;
        }
    } catch (const VDSException& failure) {
        if (failure.GetCode() == DS_DEADLOCK && !replaying)
            throw;
        ThrowWithStatement(failure, text);
    } catch (...) {
        ThrowUnhandled(text);
    }
}

void VODBCDataSource::Execute(VODBCEnvironment& entry, const String& text) {
    entry.LogStatement(text);
    try {
        ExecuteOnce(entry, text, false);
    } catch (const VDSException& failure) {
        if (failure.GetCode() != DS_DEADLOCK)
            throw;
        try {
            Replay(entry, false);
        } catch (const VDSException& replayFailure) {
            ThrowWithStatement(replayFailure, text);
        }
    }
    // Counted when asked for: most callers know what their statement answers.
    entry.connection.statement->columnCount = -1;
}

void VODBCDataSource::Replay(VODBCEnvironment& entry, bool forCommit) {
    if (!entry.ReplayIsSafe()) {
        // Writes that carry values read earlier in the transaction cannot be run again
        // without those reads: the owner must redo the whole unit of work.
        m_api.SQLEndTran(SQL_HANDLE_DBC, entry.connection.handle, SQL_ROLLBACK);
        ThrowDeadlock();
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_api.SQLEndTran(SQL_HANDLE_DBC, entry.connection.handle, SQL_ROLLBACK);
        Vantrel::SleepMilliseconds(500);
        try {
            unsigned int count = entry.GetLogCount();
            for (unsigned int i = 0; i < count; ++i) {
                bool last = i + 1 == count;
                String text = entry.GetLogged(i);
                if (VConnectionPool::IsSkippedOnReplay(text, last))
                    continue;
                ExecuteOnce(entry, text, true);
                if (!last || forCommit)
                    Cancel(entry);
            }
            if (forCommit)
                EndTran(entry, SQL_COMMIT, true);
            return;
        } catch (const VDSException& failure) {
            if (failure.GetCode() != DS_DEADLOCK)
                ThrowDeadlock();
        }
    }
    ThrowDeadlock();
}

void VODBCDataSource::EndTran(VODBCEnvironment& entry, int16_t completion, bool classified) {
    SQLRETURN rc = m_api.SQLEndTran(SQL_HANDLE_DBC, entry.connection.handle, completion);
    if (classified)
        CheckConnection(rc, entry);
}

void VODBCDataSource::Cancel(VODBCEnvironment& entry) {
    CheckStatement(m_api.SQLCancel(entry.connection.statement->handle), entry);
}

void VODBCDataSource::Commit(VODBCEnvironment& entry) {
    try {
        EndTran(entry, SQL_COMMIT, true);
        entry.ClearLog();
    } catch (const VDSException& failure) {
        if (failure.GetCode() == DS_DEADLOCK) {
            try {
                Replay(entry, true);
            } catch (...) {
                entry.ClearLog();
                throw;
            }
            entry.ClearLog();
            return;
        }
        entry.ClearLog();
        throw;
    }
}

void VODBCDataSource::RunSetupStatement(VODBCEnvironment& entry, const String& text) {
    Execute(entry, text);
    Cancel(entry);
    Commit(entry);
    entry.ClearLog();
    EndTran(entry, SQL_COMMIT, true);
}

void VODBCDataSource::TestLostEntry(VPoolEntry& poolEntry) {
    auto& entry = static_cast<VODBCEnvironment&>(poolEntry);
    try {
        if (!entry.connection.statement)
            Vantrel::ThrowNeverHere();
        RunSetupStatement(entry, String());
    } catch (...) {
        m_api.SQLEndTran(SQL_HANDLE_DBC, entry.connection.handle, SQL_ROLLBACK);
        FreeStatementHandle(entry);
        m_api.SQLDisconnect(entry.connection.handle);
        m_api.SQLFreeHandle(SQL_HANDLE_DBC, entry.connection.handle);
        entry.connection.handle = nullptr;
        entry.ClearLog();
        CheckEnv(m_api.SQLAllocHandle(SQL_HANDLE_DBC, entry.environment, &entry.connection.handle),
                 entry.environment);
        Establish(entry);
    }
}

void VODBCDataSource::RunTraceSetup(VPoolEntry& poolEntry) {
    auto& entry = static_cast<VODBCEnvironment&>(poolEntry);
    int dbms = entry.connection.dbms;
    if (dbms == DBMS_SQLSERVER || dbms == DBMS_MSDE) {
        RunSetupStatement(entry, String(u"DBCC TRACEON(1204)"));
        RunSetupStatement(entry, String(u"DBCC TRACEON(3605)"));
    }
    entry.traceSet = 1;
}

void VODBCDataSource::RunSessionSetup(VPoolEntry& poolEntry) {
    auto& entry = static_cast<VODBCEnvironment&>(poolEntry);
    int dbms = entry.connection.dbms;
    if (dbms == DBMS_SQLSERVER || dbms == DBMS_MSDE)
        RunSetupStatement(entry, String(u"SET DATEFORMAT ymd"));
    entry.dateFormatSet = 1;
}

// --- Other data-source operations ---

void VODBCDataSource::GetColumns(const String& table, VDSColumnList& columns) {
    auto& entry = static_cast<VODBCEnvironment&>(*m_pool.Acquire());
    try {
        SQLHSTMT statement = entry.connection.statement->handle;
        CheckStatement(m_api.SQLColumnsW(statement, nullptr, 0, nullptr, 0, table.GetText(),
                                         SQL_NTS, nullptr, 0),
                       entry);
        char name[129] = {};
        SQLINTEGER size = 0;
        SQLSMALLINT type = 0;
        SQLLEN nameLength = 0, sizeLength = 0, typeLength = 0;
        CheckStatement(m_api.SQLBindCol(statement, 4, SQL_C_CHAR, name, sizeof(name), &nameLength),
                       entry);
        CheckStatement(m_api.SQLBindCol(statement, 7, SQL_C_SLONG, &size, 0, &sizeLength), entry);
        CheckStatement(m_api.SQLBindCol(statement, 14, SQL_C_SSHORT, &type, 0, &typeLength), entry);
        columns.RemoveAll();
        for (;;) {
            SQLRETURN rc = m_api.SQLFetch(statement);
            CheckStatement(rc, entry);
            if (rc == SQL_NO_DATA)
                break;
            auto* column = new VDSColumn;
            column->name = Vantrel::AnsiToWide(name);
            column->type = DatumTypeOf(type);
            column->size = size;
            columns.Add(column);
        }
        CheckStatement(m_api.SQLFreeStmt(statement, SQL_UNBIND), entry);
        m_api.SQLCloseCursor(statement);
    } catch (...) {
        m_api.SQLFreeStmt(entry.connection.statement->handle, SQL_UNBIND);
        m_api.SQLFreeStmt(entry.connection.statement->handle, SQL_CLOSE);
        m_pool.Release(&entry);
        throw;
    }
    m_pool.Release(&entry);
}

void VODBCDataSource::FormatUpdate(String& out, const String& table, const String& assignments,
                                   const String& where) {
    if (m_dbms == DBMS_SQLSERVER || m_dbms == DBMS_MSDE)
        out.Printf(u"UPDATE %s WITH (ROWLOCK) SET %s WHERE %s", table, assignments, where);
    else
        VDataSource::FormatUpdate(out, table, assignments, where);
}

void VODBCDataSource::FormatDelete(String& out, const String& table, const String& where) {
    if (m_dbms == DBMS_SQLSERVER || m_dbms == DBMS_MSDE)
        out.Printf(u"DELETE FROM %s WITH (ROWLOCK) WHERE %s", table, where);
    else
        VDataSource::FormatDelete(out, table, where);
}

void VODBCDataSource::RepairCompact() {
    VScopedLock connect(m_pool.GetConnectMutex());
    if (m_dbms != DBMS_ACCESS || m_mode != 2 || !m_connected)
        return;
    std::vector<VODBCEnvironment*> taken;
    unsigned int count = m_pool.GetCount();
    try {
        for (unsigned int i = 0; i < count; ++i)
            taken.push_back(static_cast<VODBCEnvironment*>(m_pool.Acquire()));
    } catch (...) {
        for (VODBCEnvironment* entry : taken)
            m_pool.Release(entry);
        throw;
    }
    for (VODBCEnvironment* entry : taken) {
        m_api.SQLEndTran(SQL_HANDLE_DBC, entry->connection.handle, SQL_ROLLBACK);
        FreeStatementHandle(*entry);
        m_api.SQLDisconnect(entry->connection.handle);
    }
    auto attributes = [this](const char16_t* keyword, bool twice) {
        String text(keyword);
        text += u"=\"";
        text += m_database;
        text += u"\"";
        if (twice) {
            text += u" \"";
            text += m_database;
            text += u"\"";
        }
        text += u'\0';
        std::u16string list(text.GetText(), text.GetLength());
        list.push_back(u'\0');
        list.push_back(u'\0');
        return list;
    };
    std::u16string repair = attributes(u"REPAIR_DB", false);
    std::u16string compact = attributes(u"COMPACT_DB", true);
    m_api.SQLConfigDataSourceW(nullptr, ODBC_ADD_DSN, u"Microsoft Access Driver (*.mdb)",
                               repair.c_str());
    m_api.SQLConfigDataSourceW(nullptr, ODBC_ADD_DSN, u"Microsoft Access Driver (*.mdb)",
                               compact.c_str());
    for (VODBCEnvironment* entry : taken) {
        try {
            Establish(*entry);
        } catch (...) {
        }
        m_pool.Release(entry);
    }
}

VDataSource::StmtPtr VODBCDataSource::CreateStatement() {
    return StmtPtr(new Stmt(*this));
}

// --- Statement ---

VODBCDataSource::Stmt::Stmt(VODBCDataSource& source) : m_source(source) {
    m_source.m_pool.AddStatement(this);
}

VODBCDataSource::Stmt::~Stmt() {
    if (m_entry) {
        auto* entry = static_cast<VODBCEnvironment*>(m_entry);
        m_entry = nullptr;
        entry->ClearLog();
        try {
            m_source.EndTran(*entry, SQL_ROLLBACK, true);
        } catch (...) {
        }
        // The owner should have released it; a rolled-back connection is safe to lend again,
        // and keeping it would shrink the pool for good.
        if (entry->connection.statement)
            m_source.m_api.SQLFreeStmt(entry->connection.statement->handle, SQL_CLOSE);
        m_source.m_pool.Release(entry);
    }
    m_source.m_pool.RemoveStatement(this);
}

VODBCEnvironment& VODBCDataSource::Stmt::Take() {
    if (!m_entry)
        m_entry = m_source.m_pool.Acquire();
    return static_cast<VODBCEnvironment&>(*m_entry);
}

VODBCEnvironment& VODBCDataSource::Stmt::Held() {
    if (!m_entry)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return static_cast<VODBCEnvironment&>(*m_entry);
}

void VODBCDataSource::Stmt::Execute(const String& text) {
    m_source.Execute(Take(), text);
}

void VODBCDataSource::Stmt::ExecuteProcView(const String& viewName, const char16_t*,
                                            const VPointerArray& values) {
    VODBCEnvironment& entry = Take();
    String list;
    for (unsigned int i = 0; i < values.GetCount(); ++i) {
        if (i)
            list += u',';
        list += m_source.m_dialect.LiteralText(*static_cast<const VSQLDatum*>(values.GetAt(i)));
    }
    String text;
    switch (entry.connection.dbms) {
    case DBMS_POSTGRESQL:
        // A procedure view is a set-returning function there.
        text.Printf(u"SELECT * FROM %s(%s)", viewName, list);
        break;
    case DBMS_SQLITE:
        // SQLite has neither procedures nor parameterised views.
        if (values.GetCount() != 0)
            throw VDSHardException(DS_CAPABILITY, u"ODBC Driver does not support procedures", u"");
        text.Printf(u"SELECT * FROM %s", viewName);
        break;
    default:
        if (values.GetCount() == 0)
            text.Printf(u"{CALL %s}", viewName);
        else
            text.Printf(u"{CALL %s (%s)}", viewName, list);
    }
    m_source.Execute(entry, text);
}

void VODBCDataSource::Stmt::ExecuteWithValues(const String& text, const VPointerArray& values) {
    VODBCEnvironment& entry = Take();
    SQLHSTMT handle = entry.connection.statement->handle;
    const bool narrow = entry.connection.dbms == DBMS_SQLITE; // no wide text in that driver
    // Every value in a buffer of its own that lives until the statement has run.
    struct Bound {
        int64_t integer = 0;
        double real = 0;
        Vantrel::NarrowString bytes;
        String wide;
        SQLLEN length = 0;
    };
    std::vector<Bound> bound(values.GetCount());
    auto unbind = [&] { m_source.m_api.SQLFreeStmt(handle, SQL_RESET_PARAMS); };
    try {
        for (unsigned int i = 0; i < values.GetCount(); ++i) {
            const VSQLDatum& datum = *static_cast<const VSQLDatum*>(values.GetAt(i));
            Bound& b = bound[i];
            SQLSMALLINT cType, sqlType;
            SQLPOINTER data;
            SQLLEN size = 0;
            switch (datum.IsNull() ? TYPE_UNKNOWN : datum.GetType()) {
            case TYPE_SEQUENCE:
            case TYPE_REFERENCE:
            case TYPE_ENUM:
            case TYPE_ELAPSEDTIME:
                b.integer = datum.Value();
                cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, data = &b.integer;
                break;
            case TYPE_INT:
            case TYPE_BIT:
                b.integer = datum.GetType() == TYPE_INT ? datum.ValueInt() : datum.ValueBit();
                cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, data = &b.integer;
                break;
            case TYPE_REAL:
            case TYPE_NUMERIC:
            case TYPE_MONEY:
                b.real =
                    datum.GetType() == TYPE_REAL ? datum.ValueReal() : datum.ValueNumeric().Value();
                cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, data = &b.real;
                break;
            default: {
                // Texts as they are; dates and times in the text form of the product's
                // literals, without their delimiters; null with no data.
                String textValue;
                if (!datum.IsNull()) {
                    const int type = datum.GetType() & SQL_TYPE_MASK;
                    if (type == TYPE_CHAR || type == TYPE_VARCHAR || type == TYPE_TEXT) {
                        datum.ValueString(textValue);
                    } else {
                        textValue = m_source.m_dialect.LiteralText(datum);
                        if (textValue.GetLength() >= 2)
                            textValue = textValue.Mid(1, textValue.GetLength() - 2);
                    }
                }
                if (narrow) {
                    b.bytes = Vantrel::WideToAnsi(textValue);
                    cType = SQL_C_CHAR, sqlType = SQL_VARCHAR;
                    data = const_cast<char*>(b.bytes.GetText());
                    b.length = static_cast<SQLLEN>(b.bytes.GetLength());
                } else {
                    b.wide = textValue;
                    cType = SQL_C_WCHAR, sqlType = SQL_WVARCHAR;
                    data = const_cast<char16_t*>(b.wide.GetText());
                    b.length = static_cast<SQLLEN>(b.wide.GetLength() * sizeof(char16_t));
                }
                size = b.length > 0 ? b.length : 1;
                break;
            }
            }
            if (datum.IsNull())
                b.length = SQL_NULL_DATA;
            m_source.CheckStatement(m_source.m_api.SQLBindParameter(
                                        handle, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                                        cType, sqlType, static_cast<SQLULEN>(size), 0, data, size,
                                        &b.length),
                                    entry);
        }
        m_source.Execute(entry, text);
    } catch (...) {
        unbind();
        throw;
    }
    unbind();
}

int VODBCDataSource::Stmt::GetColumnCount() {
    VODBCStatementHandle& statement = *Held().connection.statement;
    if (statement.columnCount < 0) {
        SQLSMALLINT columns = 0;
        m_source.m_api.SQLNumResultCols(statement.handle, &columns);
        statement.columnCount = columns;
    }
    return statement.columnCount;
}

void VODBCDataSource::Stmt::CloseResults() {
    VODBCEnvironment& entry = Take();
    m_source.CheckStatement(
        m_source.m_api.SQLFreeStmt(entry.connection.statement->handle, SQL_CLOSE), entry);
}

void VODBCDataSource::Stmt::Cancel() {
    m_source.Cancel(Take());
}

int VODBCDataSource::Stmt::GetRowCount() {
    VODBCEnvironment& entry = Held();
    SQLLEN rows = 0;
    m_source.CheckStatement(m_source.m_api.SQLRowCount(entry.connection.statement->handle, &rows),
                            entry);
    // A count the caller acts on is a read: a replay could count differently.
    entry.SetLastAnswered();
    return static_cast<int>(rows);
}

int VODBCDataSource::Stmt::Fetch() {
    VODBCEnvironment& entry = Take();
    SQLRETURN rc = m_source.m_api.SQLFetch(entry.connection.statement->handle);
    // The caller reads what the last statement answered: a replay could not give it the same.
    entry.SetLastAnswered();
    m_source.CheckStatement(rc, entry);
    return rc == SQL_NO_DATA ? 0 : 1;
}

int VODBCDataSource::Stmt::CloseCursor() {
    VODBCEnvironment& entry = Take();
    m_source.m_api.SQLCloseCursor(entry.connection.statement->handle);
    return 1;
}

void VODBCDataSource::Stmt::Commit() {
    if (m_entry)
        m_source.Commit(Held());
}

void VODBCDataSource::Stmt::Rollback() {
    if (!m_entry)
        return;
    VODBCEnvironment& entry = Held();
    entry.ClearLog();
    m_source.EndTran(entry, SQL_ROLLBACK, true);
}

void VODBCDataSource::Stmt::CommitAndRelease() {
    if (!m_entry)
        return;
    auto* entry = static_cast<VODBCEnvironment*>(m_entry);
    m_entry = nullptr;
    try {
        entry->ClearLog();
        // A result left open would refuse the next borrower's first statement.
        m_source.m_api.SQLFreeStmt(entry->connection.statement->handle, SQL_CLOSE);
        m_source.EndTran(*entry, SQL_COMMIT, true);
    } catch (...) {
        m_source.m_pool.Release(entry);
        throw;
    }
    m_source.m_pool.Release(entry);
}

void VODBCDataSource::Stmt::Bind(int column, int type, void* buffer, int64_t bufferLength,
                                 int64_t* length) {
    VODBCEnvironment& entry = Take();
    m_source.CheckStatement(m_source.m_api.SQLBindCol(entry.connection.statement->handle,
                                                      static_cast<SQLUSMALLINT>(column),
                                                      CTypeOf(type), buffer, bufferLength, length),
                            entry);
}

void VODBCDataSource::Stmt::SetScale(int column, int scale) {
    VODBCEnvironment& entry = Take();
    EntryPoints& api = m_source.m_api;
    SQLHDESC descriptor = nullptr;
    if (!Succeeded(api.SQLGetStmtAttrW(entry.connection.statement->handle, SQL_ATTR_APP_ROW_DESC,
                                       &descriptor, 0, nullptr)))
        descriptor = nullptr;
    if (!descriptor)
        throw VDSHardException(DS_NUMERIC_SCALE,
                               u"VODBCDataSource::SetScale: cannot use NUMERIC (hdesc is NULL)",
                               u"");
    auto record = static_cast<SQLSMALLINT>(column);
    m_source.CheckStatement(api.SQLSetDescField(descriptor, record, SQL_DESC_TYPE,
                                                reinterpret_cast<SQLPOINTER>(SQL_NUMERIC), 0),
                            entry);
    m_source.CheckStatement(api.SQLSetDescField(descriptor, record, SQL_DESC_PRECISION,
                                                reinterpret_cast<SQLPOINTER>(28), 0),
                            entry);
    m_source.CheckStatement(
        api.SQLSetDescField(descriptor, record, SQL_DESC_SCALE,
                            reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(scale)), 0),
        entry);
}

void VODBCDataSource::Stmt::GetData(int column, int type, void* buffer, int64_t bufferLength,
                                    int64_t* length) {
    VODBCEnvironment& entry = Take();
    int16_t cType = CTypeOf(type);
    if (buffer && bufferLength > 0)
        std::memset(buffer, 0, static_cast<size_t>(bufferLength));
    m_source.CheckStatement(m_source.m_api.SQLGetData(entry.connection.statement->handle,
                                                      static_cast<SQLUSMALLINT>(column), cType,
                                                      buffer, bufferLength, length),
                            entry);
}

String VODBCDataSource::Stmt::GetMessage() {
    return Held().connection.statement->lastMessage;
}
