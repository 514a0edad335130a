/*
 * Opens with the translation of driver diagnostics into exceptions: a Check method reads the
 * records of the handles involved when a call fails, and Raise classifies them, marks the pool or
 * the connection when the failure reaches beyond the one call, and throws. The static helpers map
 * types, product names and failure states without touching a connection. GetColumns and
 * RepairCompact borrow entries from the pool and give them back on failure too. The entry points
 * in m_api are shared by all of this and have to stay bound while handles are still to be freed.
 */
#include "data/sources/VODBCDataSource.h"

#include "base/Exception.h"
#include "base/TextUtil.h"
#include "base/VLogger.h"
#include "base/VThread.h"
#include "data/VSQLDatum.h"
#include "data/sources/VDSException.h"

#include <clocale>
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

bool StateIs(const String& state, const char16_t* text) {
    // An empty or shortened state, as when no record could be read, matches nothing. Upper-casing
    // lets a state reported as 40p01 match 40P01.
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
constexpr int SQLITE_NOMEM = 7;
constexpr int SQLITE_INTERRUPT = 9;
constexpr int SQLITE_IOERR = 10;
constexpr int SQLITE_CORRUPT = 11;
constexpr int SQLITE_FULL = 13;
constexpr int SQLITE_CANTOPEN = 14;
constexpr int SQLITE_CONSTRAINT = 19;
constexpr int SQLITE_NOTADB = 26;

// Classification of one diagnostic record; 0 when the state is not an error.
uint16_t CodeOf(int dbms, const String& state, int nativeError) {
    // The SQLSTATE is tried before the native error, so a SQLite failure reported with 23000 is
    // DS_INTEGRITY whatever its native code. The SQLite codes decide only where the state is in
    // none of the three lists.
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
    // The remainder, an empty state included, is a plain driver error, which ThrowClassified
    // throws as a hard exception.
    return DS_DRIVER;
}

} // namespace

// --- Pool entry ---

VODBCEnvironment::~VODBCEnvironment() {
    // The source's destructor unbinds the entry points in its body, before its pool member is
    // destroyed. An entry that lives until then finds nothing bound and makes no driver call.
    EntryPoints& api = source.m_api;
    if (!api.IsBound())
        return;
    // Handles go in the reverse order of their making: statements, then the connection they belong
    // to, then the environment. The driver manager refuses to free an environment that still has a
    // connection.
    if (connection.statement) {
        for (const VODBCStatementHandle::Prepared& prepared : connection.statement->prepared)
            api.SQLFreeHandle(SQL_HANDLE_STMT, prepared.handle);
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
    // An exception must not leave a destructor, so a failure to disconnect is swallowed here.
    // Unbind comes last because disconnecting still calls through m_api.
    try {
        DisconnectPool(false, false);
    } catch (...) {
    }
    m_api.Unbind();
}

// The C type settles the layout of the buffer the caller must bind: an enum or elapsed time is an
// unsigned 32-bit integer, while NUMERIC and MONEY travel as double, with a double's precision.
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
    // The numeric types, whole and fractional, share one datum type: 4 (integer) and 8 (double)
    // both give TYPE_NUMERIC.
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
    // Only Oracle is matched by its beginning, so a name with something after it, such as
    // "Oracle8", is recognised too. The other names have to match whole, apart from case.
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
                   user, Vantrel::MaskPassword(driver));
    return message;
}

void VODBCDataSource::ThrowClassified(int dbms, const String& sqlState, int nativeError,
                                      const String& message, const String& details) {
    uint16_t code = CodeOf(dbms, sqlState, nativeError);
    // Integrity violations and deadlocks are thrown as the soft type, everything else as the hard
    // one, so a handler can tell the two groups apart by exception type alone.
    if (code == DS_INTEGRITY || code == DS_DEADLOCK)
        throw VDSSoftException(code, message.GetText(), details.GetText());
    throw VDSHardException(code, message.GetText(), details.GetText());
}

bool VODBCDataSource::LeavesTransactionUnknown(int dbms, const String& sqlState, int nativeError,
                                               const String& message) {
    if (dbms == DBMS_SQLITE) {
        // After these the engine may have rolled the whole transaction back by itself, while
        // its driver still holds it open: each later statement would commit on its own.
        switch (nativeError & 0xFF) { // an extended result code keeps its primary one there
        // Example: a failed read, extended code 266, is 10 + 256; the mask leaves 10,
        // SQLITE_IOERR.
        case SQLITE_NOMEM:
        case SQLITE_INTERRUPT:
        case SQLITE_IOERR:
        case SQLITE_CORRUPT:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_NOTADB:
            return true;
        default:
            break;
        }
        // The driver's commit or rollback found the engine's transaction already ended.
        unsigned int at = 0;
        // The message is the only sign used for this case, as no result code listed above stands
        // for it. Lower-casing makes the search independent of the driver's capitals.
        return message.ToLower().Find(u"no transaction is active", at);
    }
    if (dbms == DBMS_POSTGRESQL) {
        // The transaction failed as a whole (a statement the source could not undo alone), is
        // in no valid state, or the server cannot say whether the statement completed.
        return StateIn(sqlState, {u"25P02", u"25000", u"2D000", u"40003"});
    }
    return false;
}

void VODBCDataSource::Raise(VODBCEnvironment* entry, const String& sqlState, int nativeError,
                            const String& message, const String& details) {
    // Without an entry, as for a failure on a bare environment, the product known to the source as
    // a whole is used.
    int dbms = entry ? entry->connection.dbms : m_dbms;
    const uint16_t code = CodeOf(dbms, sqlState, nativeError);
    // A lost connection is taken as a sign about the server, not this connection alone, so the
    // whole pool is marked. Both markings have to come before ThrowClassified, which does not
    // return.
    if (code == DS_CONNECTION_LOST)
        m_pool.MarkAllLost();
    if (entry && (code == DS_CONNECTION_LOST ||
                  LeavesTransactionUnknown(dbms, sqlState, nativeError, message)))
        MarkBroken(*entry, code, message, details);
    ThrowClassified(dbms, sqlState, nativeError, message, details);
}

// Adds to what the target already holds, so a caller can pass several handles in turn: the first
// record with a text supplies state, native error and message, and the later ones only lengthen
// furtherMessages. The caller must clear the fields first when it reuses them.
void VODBCDataSource::CollectDiagnostics(SQLSMALLINT type, SQLHANDLE handle,
                                         VODBCStatementHandle& into) {
    if (!handle)
        return;
    // Records are numbered from 1, and their count is not known beforehand: the loop ends when the
    // driver has no further record to give.
    for (SQLSMALLINT record = 1;; ++record) {
        // Five characters of SQLSTATE and the terminator.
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
    // There is no pool entry at this point, so a throwaway connection and statement object only
    // serve to hold the diagnostics.
    VODBCConnection scratch;
    VODBCStatementHandle diag(scratch, nullptr);
    CollectDiagnostics(SQL_HANDLE_ENV, env, diag);
    Raise(nullptr, diag.sqlState, diag.nativeError, diag.message, diag.furtherMessages);
}

void VODBCDataSource::CheckConnection(SQLRETURN rc, VODBCEnvironment& entry) {
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA)
        return;
    // A local holder, because the entry's own statement object may not exist yet while connecting.
    // The connection's records are read before the environment's, so they provide the main
    // message.
    VODBCStatementHandle diag(entry.connection, nullptr);
    CollectDiagnostics(SQL_HANDLE_DBC, entry.connection.handle, diag);
    CollectDiagnostics(SQL_HANDLE_ENV, entry.environment, diag);
    Raise(&entry, diag.sqlState, diag.nativeError, diag.message, diag.furtherMessages);
}

// Needs an existing statement object whose current handle is the one the call ran on; with another
// handle current, the records read would belong to a different statement. Results and messages of
// the last run are kept in that object.
void VODBCDataSource::CheckStatement(SQLRETURN rc, VODBCEnvironment& entry) {
    if (rc == SQL_SUCCESS || rc == SQL_NO_DATA)
        return;
    VODBCStatementHandle& diag = *entry.connection.statement;
    // Cleared first, since CollectDiagnostics takes a new main message only when the old one is
    // empty: a leftover would have this failure classified by the previous state.
    diag.sqlState.Clear();
    diag.message.Clear();
    diag.furtherMessages.Clear();
    diag.nativeError = 0;
    CollectDiagnostics(SQL_HANDLE_STMT, diag.current, diag);
    CollectDiagnostics(SQL_HANDLE_DBC, entry.connection.handle, diag);
    CollectDiagnostics(SQL_HANDLE_ENV, entry.environment, diag);
    // Success with information throws nothing, but its text stays in the statement object, where
    // it can still be read.
    if (rc == SQL_SUCCESS_WITH_INFO)
        return;
    Raise(&entry, diag.sqlState, diag.nativeError, diag.message, diag.furtherMessages);
}

// --- Other data-source operations ---

void VODBCDataSource::GetColumns(const String& tableName, VDSColumnList& columns) {
    // PostgreSQL folds unquoted names to lower case and its catalogue keeps them so.
    const String table = GetDBMS() == DBMS_POSTGRESQL ? tableName.ToLower() : tableName;
    auto& entry = static_cast<VODBCEnvironment&>(*m_pool.Acquire());
    try {
        SQLHSTMT statement = entry.connection.statement->handle;
        // CheckStatement reads the diagnostics of the current handle, so this one has to be
        // current before the first call on it.
        MakeCurrent(entry, statement);
        CheckStatement(m_api.SQLColumnsW(statement, nullptr, 0, nullptr, 0, table.GetText(),
                                         SQL_NTS, nullptr, 0),
                       entry);
        // The driver keeps the addresses of these locals from SQLBindCol on and writes to them at
        // each fetch. They must be unbound before the function is left, on the normal path and in
        // the handler alike.
        char name[129] = {};
        SQLINTEGER size = 0;
        SQLSMALLINT type = 0;
        SQLLEN nameLength = 0, sizeLength = 0, typeLength = 0;
        // In the result of SQLColumns, column 4 is COLUMN_NAME, 7 is COLUMN_SIZE and 14 is
        // SQL_DATA_TYPE.
        CheckStatement(m_api.SQLBindCol(statement, 4, SQL_C_CHAR, name, sizeof(name), &nameLength),
                       entry);
        CheckStatement(m_api.SQLBindCol(statement, 7, SQL_C_SLONG, &size, 0, &sizeLength), entry);
        CheckStatement(m_api.SQLBindCol(statement, 14, SQL_C_SSHORT, &type, 0, &typeLength), entry);
        // Emptied only once the catalogue query and the bindings have succeeded; a failure before
        // this leaves the caller's list as it was.
        columns.RemoveAll();
        for (;;) {
            SQLRETURN rc = m_api.SQLFetch(statement);
            // End of data passes this check without a throw and is tested separately below.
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
        // These results are not checked: a throw from here would replace the failure being handled
        // and skip the release of the entry.
        m_api.SQLFreeStmt(entry.connection.statement->handle, SQL_UNBIND);
        m_api.SQLFreeStmt(entry.connection.statement->handle, SQL_CLOSE);
        m_pool.Release(&entry);
        throw;
    }
    m_pool.Release(&entry);
}

void VODBCDataSource::FormatUpdate(String& out, const String& table, const String& assignments,
                                   const String& where) {
    // The ROWLOCK hint asks SQL Server for locks on single rows instead of pages or the table, so
    // writers of neighbouring rows get in each other's way less. Other products do not know this
    // syntax and take the base class's form.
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
    // Held to the end of the function, so that whatever else takes the connect mutex waits until
    // the entries are back.
    VScopedLock connect(m_pool.GetConnectMutex());
    if (m_dbms != DBMS_ACCESS || m_mode != 2 || !m_connected)
        return;
    std::vector<VODBCEnvironment*> taken;
    // Each entry of the pool is taken, because Access needs the file to itself to compact it: one
    // connection left open would keep it in use.
    unsigned int count = m_pool.GetCount();
    try {
        for (unsigned int i = 0; i < count; ++i)
            taken.push_back(static_cast<VODBCEnvironment*>(m_pool.Acquire()));
    } catch (...) {
        // The entries already taken go back before the failure is passed on; otherwise the pool
        // would stay short of them.
        for (VODBCEnvironment* entry : taken)
            m_pool.Release(entry);
        throw;
    }
    for (VODBCEnvironment* entry : taken) {
        // SQLDisconnect is refused while a transaction is open, hence the rollback first. The
        // statement handles are freed before it too, as disconnecting frees them itself and would
        // leave the stored ones dangling.
        m_api.SQLEndTran(SQL_HANDLE_DBC, entry->connection.handle, SQL_ROLLBACK);
        FreeStatementHandle(*entry);
        m_api.SQLDisconnect(entry->connection.handle);
    }
    // Builds the attribute list for SQLConfigDataSourceW. With the database C:\a.mdb, the repair
    // text is REPAIR_DB="C:\a.mdb" and the compact text COMPACT_DB="C:\a.mdb" "C:\a.mdb", source
    // and target being the same file. The quotes keep a path with spaces together.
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
        // The installer reads the list up to two null characters in a row, so the terminators are
        // part of the string's content.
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
        // A failure to reconnect is held back here so that the loop goes on: every entry taken has
        // to be released, whether or not it could be connected again.
        try {
            Establish(*entry);
        } catch (...) {
        }
        m_pool.Release(entry);
    }
}

VDataSource::StmtPtr VODBCDataSource::CreateStatement() {
    // The statement keeps a reference to this source, which therefore has to outlive it.
    return StmtPtr(new Stmt(*this));
}
