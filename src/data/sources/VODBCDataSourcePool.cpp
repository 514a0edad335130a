// VODBCDataSource: connecting, building the pool of connections, setting each one up, and
// disconnecting.
#include "data/sources/VODBCDataSource.h"

#include "base/AsciiText.h"
#include "base/Exception.h"
#include "base/TextUtil.h"
#include "base/VFile.h"
#include "base/VLogger.h"
#include "base/VThread.h"
#include "data/VSQLDatum.h"
#include "data/sources/VDSException.h"
#include "platform/FileSystem.h"

#include <cstring>
#include <string_view>
#include <vector>

using namespace ODBC;
using namespace Vantrel::Database;
using Vantrel::String;

namespace {

const char16_t* OrEmpty(const char16_t* text) {
    return text ? text : u"";
}

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && text.front() == u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ')
        text.remove_suffix(1);
    return text;
}

// A value as the driver reads it: without its braces, "}}" standing for one brace.
std::u16string PairValue(std::u16string_view value) {
    value = Trimmed(value);
    if (value.size() < 2 || value.front() != u'{' || value.back() != u'}')
        return std::u16string(value);
    std::u16string plain;
    value = value.substr(1, value.size() - 2);
    for (size_t i = 0; i < value.size(); ++i) {
        plain += value[i];
        if (value[i] == u'}' && i + 1 < value.size() && value[i + 1] == u'}')
            ++i;
    }
    return plain;
}

// Calls each(key, value) for every "key=value" pair of a connection string, both as written
// (blanks and braces kept); stops when it answers true, and answers whether one did.
template <typename Each>
bool AnyPair(std::u16string_view text, Each each) {
    for (size_t start = 0; start < text.size();) {
        const size_t end = Vantrel::ConnectionPairEnd(text, start);
        const std::u16string_view pair = text.substr(start, end - start);
        start = end + 1;
        const size_t equals = pair.find(u'=');
        if (equals != std::u16string_view::npos &&
            each(pair.substr(0, equals), pair.substr(equals + 1)))
            return true;
    }
    return false;
}

bool ContainsNoCase(std::u16string_view text, std::u16string_view part) {
    for (size_t i = 0; i + part.size() <= text.size(); ++i)
        if (Vantrel::Ascii::EqualsNoCase(text.substr(i, part.size()), part))
            return true;
    return false;
}

// Whether the file can be opened to read.
bool IsReadable(const std::string& path) {
    const int file = Vantrel::Platform::OpenFile(path.c_str(), Vantrel::Platform::FileRead);
    if (file == -1)
        return false;
    Vantrel::Platform::CloseFile(file);
    return true;
}

// Whether the SQLite file's header names the write-ahead log (format versions 2).
bool KeepsWriteAheadLog(const std::string& path) {
    const int file = Vantrel::Platform::OpenFile(path.c_str(), Vantrel::Platform::FileRead);
    if (file == -1)
        return false;
    unsigned char header[20] = {};
    const int64_t read = Vantrel::Platform::ReadFile(file, header, sizeof header);
    Vantrel::Platform::CloseFile(file);
    return read == static_cast<int64_t>(sizeof header) &&
           std::memcmp(header, "SQLite format 3", 16) == 0 && header[18] == 2 && header[19] == 2;
}

// The file as a SQLite URI: '%' and the characters that end a path or a connection-string
// value written as %HH.
std::u16string FileUri(std::u16string_view path) {
    std::u16string uri = path.substr(0, 1) == u"/" ? u"file://" : u"file:";
    for (const char16_t c : path) {
        if (std::u16string_view(u"%?#;{}").find(c) == std::u16string_view::npos) {
            uri += c;
            continue;
        }
        constexpr char16_t kDigits[] = u"0123456789ABCDEF";
        uri += u'%';
        uri += kDigits[(c >> 4) & 0xF];
        uri += kDigits[c & 0xF];
    }
    return uri;
}

} // namespace

String VODBCDataSource::ReadOnlySqliteConnection(const String& connectionString) {
    const std::u16string_view text = connectionString.GetView();
    std::u16string driver;
    AnyPair(text, [&](std::u16string_view key, std::u16string_view value) {
        if (Vantrel::Ascii::EqualsNoCase(Trimmed(key), u"DRIVER"))
            driver = PairValue(value);
        return false;
    });
    if (!ContainsNoCase(driver, u"sqlite"))
        return connectionString;
    std::u16string rebuilt;
    for (size_t start = 0; start < text.size();) {
        const size_t end = Vantrel::ConnectionPairEnd(text, start);
        std::u16string pair(text.substr(start, end - start));
        start = end + 1;
        const size_t equals = pair.find(u'=');
        if (equals != std::u16string::npos &&
            Vantrel::Ascii::EqualsNoCase(Trimmed(std::u16string_view(pair).substr(0, equals)),
                                         u"Database")) {
            const std::u16string database = PairValue(std::u16string_view(pair).substr(equals + 1));
            // An in-memory database and a URI stay as they were written.
            if (!database.empty() && database != u":memory:" &&
                !Vantrel::Ascii::StartsWithNoCase(database, u"file:")) {
                const std::string path = Vantrel::NativePath(String(database.c_str())).GetText();
                // A write-ahead log without its file holds nothing: the file alone is the
                // database, read without the index and log files a reader would make beside it
                // (and could not make in a folder that cannot be written).
                const bool alone = KeepsWriteAheadLog(path) && !IsReadable(path + "-wal");
                pair = u"Database=" + FileUri(Vantrel::Utf8ToWide(path.c_str()).GetView()) +
                       u"?mode=ro" + (alone ? u"&immutable=1" : u"");
            }
        }
        if (!rebuilt.empty())
            rebuilt += u';';
        rebuilt += pair;
    }
    return String(rebuilt.c_str());
}

void VODBCDataSource::CreateMissingSqliteFile(const String& connectionString) {
    std::u16string driver, database;
    bool noCreate = false;
    AnyPair(connectionString.GetView(), [&](std::u16string_view key, std::u16string_view text) {
        key = Trimmed(key);
        const std::u16string value = PairValue(text);
        if (Vantrel::Ascii::EqualsNoCase(key, u"DRIVER"))
            driver = value;
        else if (Vantrel::Ascii::EqualsNoCase(key, u"Database"))
            database = value;
        else if (Vantrel::Ascii::EqualsNoCase(key, u"NoCreat"))
            noCreate = !value.empty() &&
                       std::u16string_view(u"0nNfF").find(value[0]) == std::u16string_view::npos;
        return false;
    });
    // An in-memory database and a URI are the driver's to open.
    if (noCreate || database.empty() || database == u":memory:" ||
        Vantrel::Ascii::StartsWithNoCase(database, u"file:") || !ContainsNoCase(driver, u"sqlite"))
        return;
    const Vantrel::NarrowString path = Vantrel::NativePath(String(database.c_str()));
    // Exclusive: an existing file keeps what it has; any failure is the driver's to report.
    const int made = Vantrel::Platform::OpenFile(
        path.GetText(), Vantrel::Platform::FileWrite | Vantrel::Platform::FileCreate |
                            Vantrel::Platform::FileExclusive);
    if (made != -1)
        Vantrel::Platform::CloseFile(made);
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
    m_ownStatementRollback = false;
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

bool VODBCDataSource::IsPsqlOdbc(VODBCEnvironment& entry) {
    SQLWCHAR name[64] = {};
    if (!Succeeded(m_api.SQLGetInfoW(entry.connection.handle, SQL_DRIVER_NAME, name, sizeof(name),
                                     nullptr)))
        return false;
    constexpr std::u16string_view kPrefix = u"psqlodbc";
    const std::u16string_view driver(reinterpret_cast<const char16_t*>(name));
    return Vantrel::Ascii::StartsWithNoCase(driver, kPrefix);
}

bool VODBCDataSource::NamesRollbackLevel(const String& connectionString) {
    // The driver reads the level from its Protocol keyword, in any letter case; keys as it
    // reads them: whole, spaces included.
    return AnyPair(connectionString.GetView(), [](std::u16string_view key, std::u16string_view) {
        return Vantrel::Ascii::EqualsNoCase(key, u"Protocol");
    });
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
            // The server products run transactions and reads side by side. SQLite with its
            // write-ahead log reads beside the one writer it allows; other file databases
            // serialise everything on the database lock.
            m_concurrentTransactions = m_concurrentReads =
                (m_dbms == DBMS_SQLSERVER || m_dbms == DBMS_MSDE || m_dbms == DBMS_POSTGRESQL) ? 1
                                                                                               : 0;
            m_readsBesideTransactions = m_concurrentTransactions;
            // Readers of a database that nobody writes through this source share it too.
            if (m_dbms == DBMS_SQLITE && (entry->connection.writeAheadLog || m_readOnly))
                m_concurrentReads = m_readsBesideTransactions = 1;
            m_dialect.SetSettings(VSQLDialectSettings::ForODBC(m_dbms));
            if (m_dbms == DBMS_ACCESS)
                break;
        }
    }
}

void VODBCDataSource::Establish(VODBCEnvironment& entry) {
    VScopedLock connect(m_pool.GetConnectMutex());
    try {
        // A connection that must be made again with other settings is made again here.
        while (!EstablishSteps(entry)) {
        }
    } catch (const VDSSoftException& failure) {
        String message = FormatConnectFailure(m_server, m_database, m_user, m_driver);
        throw VDSSoftException(failure.GetCode(), message.GetText(),
                               failure.GetDetails().GetText());
    }
    entry.dateFormatSet = 0;
    entry.traceSet = 0;
}

bool VODBCDataSource::EstablishSteps(VODBCEnvironment& entry) {
    VODBCConnection& connection = entry.connection;
    connection.rollback = {};
    String text;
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
        if (m_mode == 3)
            text = m_driver;
        else if (m_server.IsEmpty())
            text.Printf(u"DRIVER=%s;DBQ=%s;UID=%s;PWD=%s;EXCLUSIVE=0", m_driver, m_database, m_user,
                        m_password);
        else
            text.Printf(u"DRIVER=%s;SERVER=%s;DATABASE=%s;UID=%s;PWD=%s", m_driver, m_server,
                        m_database, m_user, m_password);
        if (m_ownStatementRollback)
            text += kFailuresLeftToTheSource;
        if (m_readOnly)
            text = ReadOnlySqliteConnection(text);
        CreateMissingSqliteFile(text);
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
    if (connection.dbms == DBMS_POSTGRESQL && m_mode != 1) {
        if (!m_ownStatementRollback && IsPsqlOdbc(entry) && !NamesRollbackLevel(text)) {
            // Once per pool: this connection is made again with the level, and so are the
            // others from the start.
            m_ownStatementRollback = true;
            m_api.SQLDisconnect(connection.handle);
            return false;
        }
        connection.rollback.own = m_ownStatementRollback;
    }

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
    // Not every driver says: one that does not has its columns read one by one.
    SQLUINTEGER extensions = 0;
    connection.readsUnboundBesideBound =
        Succeeded(m_api.SQLGetInfoW(connection.handle, SQL_GETDATA_EXTENSIONS, &extensions,
                                    sizeof(extensions), nullptr)) &&
        (extensions & SQL_GD_ANY_COLUMN) != 0;
    connection.readsBoundAgain =
        connection.readsUnboundBesideBound && (extensions & SQL_GD_BOUND) != 0;
    SQLWCHAR readOnly[2] = {};
    CheckConnection(m_api.SQLGetInfoW(connection.handle, SQL_DATA_SOURCE_READ_ONLY, readOnly,
                                      sizeof(readOnly), nullptr),
                    entry);
    if (!m_readOnly && (readOnly[0] == u'Y' || readOnly[0] == u'y'))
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
    NewStatementHandle(entry);
    // Before autocommit goes off: the journal mode cannot change inside a transaction.
    if (connection.dbms == DBMS_SQLITE) {
        // A database opened only to read keeps the journal mode it has.
        KeepTemporaryFilesInMemory(entry);
        if (m_readOnly) {
            // Read once, table by table (a move's source): a larger cache gains nothing, and
            // sizing it reads the file, which a file of another kind refuses before the caller
            // can ask it what it is.
            RunSqlitePragma(entry, u"PRAGMA query_only=1");
        } else {
            UseWriteAheadLog(entry);
            SizePageCache(entry);
        }
    }
    CheckConnection(m_api.SQLSetConnectAttrW(connection.handle, SQL_ATTR_AUTOCOMMIT,
                                             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                             SQL_IS_UINTEGER),
                    entry);
    connection.autocommit = false;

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
    return true;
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

void VODBCDataSource::UseWriteAheadLog(VODBCEnvironment& entry) {
    // The mode stays with the file once set; the answer is the mode in effect, which stays
    // "memory" for a database without a file and the old mode where the file system cannot
    // share the log's index. Readers then keep waiting for the writer as before.
    SQLHSTMT statement = entry.connection.statement->handle;
    Execute(entry, String(u"PRAGMA journal_mode=WAL"));
    SQLRETURN rc = m_api.SQLFetch(statement);
    CheckStatement(rc, entry);
    char mode[16] = {};
    SQLLEN length = 0;
    if (rc != SQL_NO_DATA)
        CheckStatement(m_api.SQLGetData(statement, 1, SQL_C_CHAR, mode, sizeof(mode), &length),
                       entry);
    // Read to its end: a driver that steps rows as they are fetched keeps the change of mode
    // pending, and the database locked, until the statement has run through.
    while (rc != SQL_NO_DATA && Succeeded(rc))
        rc = m_api.SQLFetch(statement);
    m_api.SQLFreeStmt(statement, SQL_CLOSE);
    entry.ClearLog();
    entry.connection.writeAheadLog = Vantrel::String(Vantrel::AnsiToWide(mode)).ToLower() == u"wal";
}

void VODBCDataSource::KeepTemporaryFilesInMemory(VODBCEnvironment& entry) {
    // A statement that writes many rows inside a transaction keeps a journal of its own, to
    // undo just itself; past 64 KiB SQLite moves it to a file that it creates and removes
    // again within the statement (a week of new entries passes that). Sorts spill alike.
    RunSqlitePragma(entry, u"PRAGMA temp_store=MEMORY");
}

void VODBCDataSource::RunSqlitePragma(VODBCEnvironment& entry, const char16_t* text) {
    Execute(entry, String(text));
    m_api.SQLFreeStmt(entry.connection.statement->handle, SQL_CLOSE);
    entry.ClearLog();
}

void VODBCDataSource::SizePageCache(VODBCEnvironment& entry) {
    // SQLite's own default (2 MiB) holds less than a month's sheet rows and periods of a
    // company of some hundred users, so a monthly report read them again from the file
    // system page by page. The cache fills only as pages are read.
    RunSqlitePragma(entry,
                    Vantrel::FormatString(u"PRAGMA cache_size=-%i", kSqlitePageCacheKiB).GetText());
}

void VODBCDataSource::NewStatementHandle(VODBCEnvironment& entry) {
    FreeStatementHandle(entry);
    SQLHSTMT handle = nullptr;
    CheckConnection(m_api.SQLAllocHandle(SQL_HANDLE_STMT, entry.connection.handle, &handle), entry);
    entry.connection.statement = std::make_unique<VODBCStatementHandle>(entry.connection, handle);
}

void VODBCDataSource::FreeStatementHandle(VODBCEnvironment& entry) {
    if (entry.connection.statement) {
        for (const VODBCStatementHandle::Prepared& prepared : entry.connection.statement->prepared)
            m_api.SQLFreeHandle(SQL_HANDLE_STMT, prepared.handle);
        m_api.SQLFreeHandle(SQL_HANDLE_STMT, entry.connection.statement->handle);
        if (entry.connection.statement->savepoint)
            m_api.SQLFreeHandle(SQL_HANDLE_STMT, entry.connection.statement->savepoint);
        entry.connection.statement.reset();
    }
}

void VODBCDataSource::Disconnect() {
    DisconnectPool(true, true);
}

void VODBCDataSource::CloseEntry(VODBCEnvironment& entry, bool reportErrors) {
    SQLRETURN rc = m_api.SQLEndTran(SQL_HANDLE_DBC, entry.connection.handle, SQL_ROLLBACK);
    // A broken connection has already reported its failure; closing it ends what it held.
    if (reportErrors && entry.connection.statement && !entry.connection.broken.is)
        CheckConnection(rc, entry);
    FreeStatementHandle(entry);
    rc = m_api.SQLDisconnect(entry.connection.handle);
    if (reportErrors && !entry.connection.broken.is)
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
