#include "setup/SQL.h"

#include "base/Exception.h"
#include "data/sources/ODBCApi.h"
#include "data/sources/VODBCDataSource.h"
#include "migrator/engine/VScriptResourceFile.h"
#include "setup/OdbcConfig.h"
#include "setup/ProductChoice.h"
#include "setup/SampleScripts.h"
#include "setup/ScriptReader.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

using namespace ODBC;

namespace {

EntryPoints& Odbc() {
    static EntryPoints api;
    static std::once_flag once;
    std::call_once(once, [] { api.Bind(); });
    return api;
}

bool Is(const Vantrel::String& text, const char16_t* other) {
    return text.CompareIgnoringCase(Vantrel::String(other)) == 0;
}

Vantrel::String Diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
    SQLWCHAR state[6] = {};
    SQLWCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    Odbc().SQLGetDiagRecW(type, handle, 1, state, &native, message, 1024, &length);
    return Vantrel::String(message);
}

bool StartsWithDrop(const Vantrel::String& statement) {
    return statement.GetLength() >= 5 &&
           statement.Left(5).CompareIgnoringCase(Vantrel::String(u"DROP ")) == 0;
}

// One connection of a run, released on every way out.
class RunConnection {
public:
    explicit RunConnection(SQLHDBC connection) : m_connection(connection) {}
    ~RunConnection() {
        if (m_statement) {
            Odbc().SQLFreeStmt(m_statement, SQL_CLOSE);
            Odbc().SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
        }
        if (m_connected) {
            Odbc().SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_ROLLBACK);
            Odbc().SQLDisconnect(m_connection);
        }
    }
    // Connects to the database the driver names, autocommit off, with one statement handle;
    // false with the message (none for a driver of another platform).
    bool Open(const Vantrel::String& driver, const Vantrel::String& server,
              const Vantrel::String& database, const Vantrel::String& user,
              const Vantrel::String& password, Vantrel::String& error) {
        const std::optional<Vantrel::String> text =
            BuildConnectionString(driver, server, database, user, password, error);
        if (!text || m_connection == nullptr)
            return false;
        return Open(*text, error);
    }

private:
    bool Open(const Vantrel::String& text, Vantrel::String& error) {
        // A company database made here is its owner's alone, as the server's own are.
        VODBCDataSource::CreateMissingSqliteFile(text);
        const SQLRETURN rc = Odbc().SQLDriverConnectW(m_connection, nullptr, text.GetText(),
                                                      static_cast<SQLSMALLINT>(text.GetLength()),
                                                      nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!Succeeded(rc)) {
            error = Diagnostic(SQL_HANDLE_DBC, m_connection);
            return false;
        }
        m_connected = true;
        SQLWCHAR product[64] = {};
        Odbc().SQLGetInfoW(m_connection, SQL_DBMS_NAME, product, sizeof(product), nullptr);
        m_sqlite = Vantrel::String(product).CompareIgnoringCase(Vantrel::String(u"SQLite")) == 0;
        Odbc().SQLSetConnectAttrW(m_connection, SQL_ATTR_AUTOCOMMIT,
                                  reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        if (!Succeeded(Odbc().SQLAllocHandle(SQL_HANDLE_STMT, m_connection, &m_statement))) {
            m_statement = nullptr;
            error = Diagnostic(SQL_HANDLE_DBC, m_connection);
            return false;
        }
        return true;
    }

public:
    // Runs one statement and commits it; false with the driver's message (the transaction is
    // rolled back).
    bool Execute(const Vantrel::String& statement, Vantrel::String& error) {
        Odbc().SQLFreeStmt(m_statement, SQL_CLOSE);
        SQLRETURN rc;
        if (m_sqlite) {
            // The SQLite3 driver has no wide entry points, and the driver manager's narrowing
            // of wide text loses what is beyond ASCII (or beyond 16 bits): hand it UTF-8.
            const Vantrel::NarrowString utf8 = Vantrel::WideToUtf8(statement);
            rc = Odbc().SQLExecDirect(m_statement, reinterpret_cast<const SQLCHAR*>(utf8.GetText()),
                                      static_cast<SQLINTEGER>(utf8.GetLength()));
        } else {
            rc = Odbc().SQLExecDirectW(m_statement, statement.GetText(), SQL_NTS);
        }
        if (Succeeded(rc) || rc == SQL_NO_DATA) {
            Odbc().SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_COMMIT);
            return true;
        }
        error = Diagnostic(SQL_HANDLE_STMT, m_statement);
        Odbc().SQLEndTran(SQL_HANDLE_DBC, m_connection, SQL_ROLLBACK);
        return false;
    }

private:
    SQLHDBC m_connection;
    SQLHSTMT m_statement = nullptr;
    bool m_connected = false;
    bool m_sqlite = false;
};

int64_t Now() {
    return static_cast<int64_t>(std::time(nullptr));
}

} // namespace

SQL::SQL() {
    EntryPoints& api = Odbc();
    if (!api.IsBound())
        return;
    if (!Succeeded(api.SQLAllocHandle(SQL_HANDLE_ENV, nullptr, &Environment))) {
        Environment = nullptr;
        return;
    }
    if (!Succeeded(api.SQLSetEnvAttr(Environment, SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
        return;
    if (!Succeeded(api.SQLAllocHandle(SQL_HANDLE_DBC, Environment, &Connection)))
        Connection = nullptr;
}

SQL::~SQL() {
    if (!m_owner)
        return;
    if (Connection)
        Odbc().SQLFreeHandle(SQL_HANDLE_DBC, Connection);
    if (Environment)
        Odbc().SQLFreeHandle(SQL_HANDLE_ENV, Environment);
}

SQL& SQL::operator=(const SQL& other) {
    // The handles are shared: the object that made them frees them.
    if (this != &other) {
        this->~SQL();
        Environment = other.Environment;
        Connection = other.Connection;
        m_owner = false;
    }
    return *this;
}

YESNO SQL::IsValid() const {
    return Environment && Connection ? 1 : 0;
}

YESNO SQL::IsDriverPresent(const Vantrel::String& driver) const {
    for (const Vantrel::String& name : OdbcConfig::Drivers())
        if (Is(name, driver.GetText()))
            return 1;
    return 0;
}

std::vector<Vantrel::String> SQL::ListDSNs(const Vantrel::String& leaveOut) const {
    std::vector<Vantrel::String> names;
    for (const Vantrel::String& name : OdbcConfig::DataSources())
        if (!Is(name, leaveOut.GetText()))
            names.push_back(name);
    return names;
}

int SQL::RemoveDSN(const Vantrel::String& name) {
    return OdbcConfig::RemoveDataSource(name) ? 1 : 0;
}

int SQL::CreateSQLiteDSN(const Vantrel::String& dsn, const Vantrel::String& file) {
    return OdbcConfig::WriteDataSource(dsn, kSqliteDriver, {{u"Database", file}}) ? 1 : 0;
}

int SQL::CreatePostgreSQLDSN(const Vantrel::String& dsn, const Vantrel::String& server,
                             const Vantrel::String& database) {
    Vantrel::String host, port;
    SplitServer(server, host, port);
    return OdbcConfig::WriteDataSource(
               dsn, kPostgresDriver,
               {{u"Servername", host}, {u"Port", port}, {u"Database", database}})
               ? 1
               : 0;
}

int SQL::DoesDSNExist(const Vantrel::String& name) const {
    if (name.IsEmpty())
        return 0;
    for (const Vantrel::String& source : OdbcConfig::DataSources())
        if (Is(source, name.GetText()))
            return 1;
    return 0;
}

int SQL::RunScript(const Vantrel::String& driver, const Vantrel::String& server,
                   const Vantrel::String& database, const Vantrel::String& user,
                   const Vantrel::String& password, const Vantrel::String& script,
                   Vantrel::String& errorMessage, Vantrel::String& errorLine, bool progress,
                   SetupProgressCallback callback, const RollingDateInfo* rolling,
                   const std::atomic<bool>* cancel, bool* cancelled) {
    const int64_t start = Now();
    if (cancelled)
        *cancelled = false;
    RunConnection connection(Connection);
    if (!connection.Open(driver, server, database, user, password, errorMessage))
        return 0;
    VScriptReader reader;
    if (!reader.Open(Vantrel::WideToUtf8(script).GetText())) {
        errorMessage =
            Vantrel::String(u"Script file ") + script + u" does not exist or cannot be opened";
        return 0;
    }
    Vantrel::String statement;
    while (reader.Next(statement)) {
        if (cancel && cancel->load()) {
            if (cancelled)
                *cancelled = true;
            break;
        }
        if (!statement.IsEmpty()) {
            if (rolling)
                ExpandRollingDates(statement, rolling->WeeksBack, rolling->DateFormat,
                                   rolling->DateTimeFormat, rolling->QuoteChar, start, Now());
            Vantrel::String error;
            if (!connection.Execute(statement, error) && (rolling || !StartsWithDrop(statement))) {
                errorMessage = error;
                errorLine = statement;
                return 0;
            }
        }
        if (progress && callback)
            callback(nullptr, static_cast<int>(reader.Position()), static_cast<int>(reader.Size()));
    }
    return 1;
}

int SQL::SysRP(const Vantrel::String& driver, const Vantrel::String& server,
               const Vantrel::String& database, const Vantrel::String& user,
               const Vantrel::String& password, Vantrel::String& errorMessage,
               Vantrel::String& errorLine) {
    const int64_t start = Now();
    RunConnection connection(Connection);
    if (!connection.Open(driver, server, database, user, password, errorMessage))
        return 0;
    Vantrel::String statement =
        u"INSERT INTO SystemRPType (EffectiveDate,ReportPeriodTypeId,ReportPeriodOffset,"
        u"PeriodCorrectionType) VALUES (#!DT  0000 #,1,0,0)";
    ExpandRollingDates(statement, 0, u"%Y-%m-%d", u"%Y-%m-%d %H:%M:%S", u'\'', start, Now());
    if (!connection.Execute(statement, errorMessage)) {
        errorLine = statement;
        return 0;
    }
    return 1;
}

RollingDateInfo SampleRollingDates(int kind) {
    if (kind < 0 || kind > 3)
        Vantrel::ThrowNeverHere();
    RollingDateInfo info{};
    std::char_traits<char16_t>::copy(info.DateFormat, u"%Y-%m-%d", 9);
    std::char_traits<char16_t>::copy(info.DateTimeFormat, u"%Y-%m-%d %H:%M:%S", 18);
    info.QuoteChar = u'\'';
    info.WeeksBack = kind == SAMPLE_TIME_ATTENDANCE ? 9 : 10;
    return info;
}

int SampleScriptId(int kind, int product) {
    static const int kIds[] = {2000, 2003, 2001, 2002};
    if (kind < 0 || kind > 3)
        Vantrel::ThrowNeverHere();
    // The PostgreSQL forms follow the SQLite ones at +10.
    return kIds[kind] + (product == 6 ? 10 : 0);
}

int SQL::PopDb(const Vantrel::String& driver, const Vantrel::String& server,
               const Vantrel::String& database, const Vantrel::String& user,
               const Vantrel::String& password, int kind, Vantrel::String& errorMessage,
               Vantrel::String& errorLine, bool progress, SetupProgressCallback callback,
               const std::atomic<bool>* cancel, bool* cancelled) {
    const RollingDateInfo info = SampleRollingDates(kind);
    VScriptResourceFile file(g_sampleScripts, SampleScriptId(kind, DbmsTypeOfDriver(driver)));
    return RunScript(driver, server, database, user, password, file.GetPath(), errorMessage,
                     errorLine, progress, callback, &info, cancel, cancelled);
}
