// Throw-away databases for the live tests: a SQLite file in its own temporary folder, or a
// uniquely named PostgreSQL database in the cluster the test script started (created through
// the "postgres" database, dropped afterwards).
#pragma once

#include "base/StringT.h"
#include "data/sources/ODBCApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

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
        using namespace ODBC;
        SQLRETURN rc = m_api.SQLExecDirectW(m_stmt, text.c_str(), SQL_NTS);
        EXPECT_TRUE(Succeeded(rc) || rc == SQL_NO_DATA) << std::string(text.begin(), text.end());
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

private:
    ODBC::EntryPoints m_api;
    ODBC::SQLHENV m_env = nullptr;
    ODBC::SQLHDBC m_dbc = nullptr;
    ODBC::SQLHSTMT m_stmt = nullptr;
};

class TestDatabase {
public:
    explicit TestDatabase(Product product) : m_product(product) {
        static std::atomic<int> counter{0};
        std::string unique = std::to_string(getpid()) + "_" + std::to_string(++counter);
        if (product == Product::SQLite) {
            // A folder of its own that did not exist before: one left behind by a killed run
            // under a reused process id would hand this test an old database.
            std::string pattern =
                (std::filesystem::temp_directory_path() / ("zq_sources_" + unique + "_XXXXXX"))
                    .string();
            if (!::mkdtemp(pattern.data()))
                throw std::runtime_error("no temporary folder for the test database");
            m_folder = pattern;
            m_connection = Vantrel::AnsiToWide(
                ("DRIVER=SQLite3;Database=" + (m_folder / "test.db").string()).c_str());
        } else {
            m_name = "zq_sources_" + unique;
            Admin().Exec(u"CREATE DATABASE " + Wide(m_name));
            m_connection = PostgresConnectionString(m_name);
        }
    }
    ~TestDatabase() {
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

    static std::u16string Wide(const std::string& text) {
        return std::u16string(text.begin(), text.end());
    }

private:
    Product m_product;
    std::filesystem::path m_folder;
    std::string m_name;
    Vantrel::String m_connection;
};
