// Throw-away databases for the live tests: a SQLite file in its own temporary folder, or a
// uniquely named PostgreSQL database in the cluster the test script started (created through
// the "postgres" database, dropped afterwards).
//
// A database that starts with the content of generated scripts (a company's tables, views and
// initial rows) is copied from a template when the test script names a folder for them in
// ZQ_TEST_TEMPLATES: the scripts run once per test run (into a file there for SQLite, into a
// database of the cluster for PostgreSQL) instead of a few thousand statements per test. Without
// it each database runs the scripts itself.
#pragma once

#include "base/StringT.h"
#include "data/sources/ODBCApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

enum class Product { SQLite, PostgreSQL };

inline bool PostgresAvailable() {
    const char* port = std::getenv("ZQ_PG_PORT");
    return port && *port;
}

inline std::string EnvOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

inline Vantrel::String PostgresConnectionString(const std::string& database) {
    std::string text =
        "DRIVER={PostgreSQL Unicode};Servername=" + EnvOr("ZQ_PG_HOST", "127.0.0.1") +
        ";Port=" + EnvOr("ZQ_PG_PORT", "5432") + ";Database=" + database +
        ";Username=" + EnvOr("ZQ_PG_USER", "postgres");
    return Vantrel::AnsiToWide(text.c_str());
}

// A plain autocommit ODBC connection for what the tests do beside the data source.
class AdminConnection {
public:
    explicit AdminConnection(const Vantrel::String& connectionString) {
        using namespace ODBC;
        if (!m_api.Bind())
            throw std::runtime_error("no driver manager");
        m_api.SQLAllocHandle(SQL_HANDLE_ENV, nullptr, &m_env);
        m_api.SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION,
                            reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        m_api.SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        SQLRETURN rc =
            m_api.SQLDriverConnectW(m_dbc, nullptr, connectionString.GetText(),
                                    static_cast<SQLSMALLINT>(connectionString.GetLength()), nullptr,
                                    0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!Succeeded(rc))
            throw std::runtime_error("admin connection failed");
        SQLWCHAR product[64] = {};
        m_api.SQLGetInfoW(m_dbc, SQL_DBMS_NAME, product, sizeof(product), nullptr);
        m_sqlite = std::u16string(product) == u"SQLite";
        m_api.SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt);
    }
    ~AdminConnection() {
        m_api.SQLFreeHandle(ODBC::SQL_HANDLE_STMT, m_stmt);
        m_api.SQLDisconnect(m_dbc);
        m_api.SQLFreeHandle(ODBC::SQL_HANDLE_DBC, m_dbc);
        m_api.SQLFreeHandle(ODBC::SQL_HANDLE_ENV, m_env);
    }
    // Runs a statement; the first column of its first row as an integer (0 without one).
    long long Exec(const std::u16string& text) {
        bool succeeded = false;
        const long long value = Run(text, succeeded);
        EXPECT_TRUE(succeeded) << std::string(text.begin(), text.end());
        return value;
    }
    // Runs a statement that may fail; true when it succeeded.
    bool TryExec(const std::u16string& text) {
        bool succeeded = false;
        Run(text, succeeded);
        return succeeded;
    }
    // Runs a query: each row as the texts of its columns joined by tabs (null as "\N"), in the
    // order the query gives them.
    std::vector<std::string> Rows(const std::u16string& text) {
        using namespace ODBC;
        std::vector<std::string> rows;
        EXPECT_TRUE(Succeeded(ExecDirect(text))) << std::string(text.begin(), text.end());
        SQLSMALLINT columns = 0;
        m_api.SQLNumResultCols(m_stmt, &columns);
        while (Succeeded(m_api.SQLFetch(m_stmt))) {
            std::string row;
            for (SQLSMALLINT column = 1; column <= columns; ++column) {
                if (column > 1)
                    row += '\t';
                // A long value comes in parts, each ended by a zero byte.
                for (;;) {
                    char part[256] = {};
                    SQLLEN length = 0;
                    const SQLRETURN rc = m_api.SQLGetData(m_stmt, static_cast<SQLUSMALLINT>(column),
                                                          SQL_C_CHAR, part, sizeof part, &length);
                    if (!Succeeded(rc))
                        break;
                    if (length == SQL_NULL_DATA) {
                        row += "\\N";
                        break;
                    }
                    row += part;
                    if (rc == SQL_SUCCESS)
                        break;
                }
            }
            rows.push_back(row);
        }
        m_api.SQLFreeStmt(m_stmt, SQL_CLOSE);
        return rows;
    }

private:
    // SQLite's driver has no wide entry points, and the driver manager's narrowing of wide text
    // loses what is beyond ASCII: it gets the UTF-8 text, as the data source gives it.
    ODBC::SQLRETURN ExecDirect(const std::u16string& text) {
        if (!m_sqlite)
            return m_api.SQLExecDirectW(m_stmt, text.c_str(), ODBC::SQL_NTS);
        const Vantrel::NarrowString utf8 = Vantrel::WideToUtf8(std::u16string_view(text));
        return m_api.SQLExecDirect(m_stmt, reinterpret_cast<const ODBC::SQLCHAR*>(utf8.GetText()),
                                   static_cast<ODBC::SQLINTEGER>(utf8.GetLength()));
    }
    long long Run(const std::u16string& text, bool& succeeded) {
        using namespace ODBC;
        SQLRETURN rc = ExecDirect(text);
        succeeded = Succeeded(rc) || rc == SQL_NO_DATA;
        long long value = 0;
        SQLSMALLINT columns = 0;
        m_api.SQLNumResultCols(m_stmt, &columns);
        if (columns > 0 && Succeeded(m_api.SQLFetch(m_stmt))) {
            char digits[32] = {};
            SQLLEN length = 0;
            m_api.SQLGetData(m_stmt, 1, SQL_C_CHAR, digits, sizeof(digits), &length);
            value = std::atoll(digits);
        }
        m_api.SQLFreeStmt(m_stmt, SQL_CLOSE);
        return value;
    }

    ODBC::EntryPoints m_api;
    ODBC::SQLHENV m_env = nullptr;
    ODBC::SQLHDBC m_dbc = nullptr;
    ODBC::SQLHSTMT m_stmt = nullptr;
    bool m_sqlite = false;
};

// Runs a generated script (CREATE TABLE, views, initial rows) statement by statement.
inline void RunScript(AdminConnection& connection, const char* script) {
    std::string text(script);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(";\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string statement = text.substr(start, end - start);
        if (statement.find_first_not_of(" \n\r\t") != std::string::npos) {
            const Vantrel::String wide =
                Vantrel::Utf8ToWide(statement.c_str()); // scripts are UTF-8
            connection.Exec(std::u16string(wide.GetText(), wide.GetLength()));
        }
        start = end + 2;
    }
}

// The scripts that make a database's content, in the order they run.
using TestScripts = std::vector<const char*>;

// A name part no other database or file of this process has had.
inline std::string UniqueTestName() {
    static std::atomic<int> counter{0};
    return std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// The folder of the templates, or empty when each database runs its scripts itself.
inline std::string TestTemplateFolder() {
    return EnvOr("ZQ_TEST_TEMPLATES", "");
}

// Names a template after its product and the scripts' text (64-bit FNV-1a).
inline std::string TemplateKey(Product product, const TestScripts& scripts) {
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](unsigned char byte) { hash = (hash ^ byte) * 1099511628211ull; };
    mix(static_cast<unsigned char>(product));
    for (const char* script : scripts) {
        for (const char* c = script; *c; ++c)
            mix(static_cast<unsigned char>(*c));
        mix(0);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

inline Vantrel::String SqliteConnectionString(const std::filesystem::path& file) {
    return Vantrel::AnsiToWide(("DRIVER=SQLite3;Database=" + file.string()).c_str());
}

// Makes the SQLite file with the scripts' content: a copy of the run's template (made first when
// this is the first test to need it) or, without templates, by running the scripts on it.
inline void MakeSqliteFile(const std::filesystem::path& file, const TestScripts& scripts) {
    namespace fs = std::filesystem;
    const std::string folder = TestTemplateFolder();
    auto run = [&scripts](const fs::path& target) {
        AdminConnection direct(SqliteConnectionString(target));
        for (const char* script : scripts)
            RunScript(direct, script);
    };
    if (folder.empty())
        return run(file);
    const fs::path made =
        fs::path(folder) / ("company-" + TemplateKey(Product::SQLite, scripts) + ".db");
    if (!fs::exists(made)) {
        // Made under a name of its own and renamed whole: a test that finds the template finds
        // all of it, and two tests making it at once each put the same file there.
        fs::path part = made;
        part += "." + UniqueTestName() + ".part";
        run(part);
        fs::rename(part, made);
    }
    fs::copy_file(made, file, fs::copy_options::overwrite_existing);
}

class TestDatabase {
public:
    explicit TestDatabase(Product product) : TestDatabase(product, {}) {}
    // A fresh database with the content of the scripts, run in order (see the top of the file).
    TestDatabase(Product product, const TestScripts& scripts) : m_product(product) {
        const std::string unique = UniqueTestName();
        if (product == Product::SQLite) {
            // A folder of its own that did not exist before: one left behind by a killed run
            // under a reused process id would hand this test an old database.
            std::string pattern =
                (std::filesystem::temp_directory_path() / ("zq_sources_" + unique + "_XXXXXX"))
                    .string();
            if (!::mkdtemp(pattern.data()))
                throw std::runtime_error("no temporary folder for the test database");
            m_folder = pattern;
            m_connection = SqliteConnectionString(m_folder / "test.db");
            if (!scripts.empty())
                MakeSqliteFile(m_folder / "test.db", scripts);
        } else {
            m_name = "zq_sources_" + unique;
            m_connection = PostgresConnectionString(m_name);
            if (!scripts.empty() && !TestTemplateFolder().empty()) {
                Admin().Exec(u"CREATE DATABASE " + Wide(m_name) + u" TEMPLATE " +
                             Wide(PostgresTemplate(scripts)) + CopyStrategy());
                return;
            }
            Admin().Exec(u"CREATE DATABASE " + Wide(m_name));
            AdminConnection direct = Direct();
            for (const char* script : scripts)
                RunScript(direct, script);
        }
    }
    ~TestDatabase() {
        m_kept.reset();
        if (m_product == Product::SQLite) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        } else {
            Admin().Exec(u"DROP DATABASE IF EXISTS " + Wide(m_name) + u" WITH (FORCE)");
        }
    }
    const Vantrel::String& ConnectionString() const { return m_connection; }
    // A connection string with more keys after the test's own.
    Vantrel::String ConnectionString(const char16_t* more) const { return m_connection + more; }
    // PostgreSQL: a plain connection to the "postgres" database.
    static AdminConnection Admin() { return AdminConnection(PostgresConnectionString("postgres")); }
    // A plain connection to this test's database.
    AdminConnection Direct() const { return AdminConnection(m_connection); }
    // One plain connection kept for the test's own statements, made at the first: on
    // PostgreSQL a connection costs more than most statements. For one thread at a time.
    AdminConnection& Kept() const {
        if (!m_kept)
            m_kept = std::make_unique<AdminConnection>(m_connection);
        return *m_kept;
    }

    static std::u16string Wide(const std::string& text) {
        return std::u16string(text.begin(), text.end());
    }

private:
    // Copying the template's files is about three times cheaper than writing every block of
    // it through the log (the default since PostgreSQL 15), and the test cluster runs without
    // fsync, so the checkpoint the file copy asks for costs little.
    static std::u16string CopyStrategy() {
        static const bool fileCopy =
            Admin().Exec(u"SELECT current_setting('server_version_num')::integer") >= 150000;
        return fileCopy ? u" STRATEGY FILE_COPY" : u"";
    }

    // The name of the run's PostgreSQL template with the scripts' content, made first when this
    // is the first test to need it: under a name of its own, then renamed, so that a database is
    // only ever copied from a whole template. Nothing stays connected to a template.
    static std::string PostgresTemplate(const TestScripts& scripts) {
        const std::string name = "zq_template_" + TemplateKey(Product::PostgreSQL, scripts);
        if (Admin().Exec(u"SELECT COUNT(*) FROM pg_database WHERE datname = '" + Wide(name) +
                         u"'") != 0)
            return name;
        const std::string making = "zq_making_" + UniqueTestName();
        Admin().Exec(u"CREATE DATABASE " + Wide(making));
        {
            AdminConnection direct(PostgresConnectionString(making));
            for (const char* script : scripts)
                RunScript(direct, script);
        }
        // Another test may have made it meanwhile: then that one is used.
        if (!Admin().TryExec(u"ALTER DATABASE " + Wide(making) + u" RENAME TO " + Wide(name)))
            Admin().Exec(u"DROP DATABASE IF EXISTS " + Wide(making) + u" WITH (FORCE)");
        return name;
    }

    Product m_product;
    std::filesystem::path m_folder;
    std::string m_name;
    Vantrel::String m_connection;
    mutable std::unique_ptr<AdminConnection> m_kept;
};
