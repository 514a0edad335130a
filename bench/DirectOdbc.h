// A connection driven straight through the ODBC API, the baseline the data-layer benchmarks
// compare against.
#pragma once

#include "data/sources/ODBCApi.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace ODBC {

// A plain ODBC connection: autocommit on for administration, off for the measured loops.
class DirectOdbc {
public:
    explicit DirectOdbc(const std::u16string& connection) {
        m_api.Bind();
        m_api.SQLAllocHandle(SQL_HANDLE_ENV, nullptr, &m_env);
        m_api.SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION,
                            reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        m_api.SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        ok = Succeeded(m_api.SQLDriverConnectW(m_dbc, nullptr, connection.c_str(),
                                               static_cast<SQLSMALLINT>(connection.size()), nullptr,
                                               0, nullptr, SQL_DRIVER_NOPROMPT));
        m_api.SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
    }
    ~DirectOdbc() {
        m_api.SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        m_api.SQLDisconnect(m_dbc);
        m_api.SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_api.SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }
    void ManualCommit() {
        m_api.SQLSetConnectAttrW(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                 reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER);
    }
    void Exec(const std::u16string& text) {
        m_api.SQLExecDirectW(stmt, text.c_str(), SQL_NTS);
        m_api.SQLFreeStmt(stmt, SQL_CLOSE);
    }
    void Commit() { m_api.SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT); }
    EntryPoints& Api() { return m_api; }

    bool ok = false;
    SQLHSTMT stmt = nullptr;

private:
    EntryPoints m_api;
    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
};

enum Product { SQLITE, POSTGRESQL };

inline std::string Env(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

inline std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// The connection string of a database on the test script's PostgreSQL server.
inline std::u16string PgConnection(const std::string& database) {
    return Wide("DRIVER={PostgreSQL Unicode};Servername=" + Env("ZQ_PG_HOST", "127.0.0.1") +
                ";Port=" + Env("ZQ_PG_PORT", "5432") + ";Database=" + database +
                ";Username=" + Env("ZQ_PG_USER", "postgres"));
}

// PostgreSQL is measured only where a server was named.
inline bool Skip(benchmark::State& state, Product product) {
    if (product == POSTGRESQL && Env("ZQ_PG_PORT", "").empty()) {
        state.SkipWithError("ZQ_PG_PORT is not set");
        return true;
    }
    return false;
}

// Removes a throw-away database: the SQLite folder, or the PostgreSQL database.
inline void DropBenchDatabase(Product product, const std::filesystem::path& folder,
                              const std::string& name) {
    if (product == SQLITE) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    } else {
        DirectOdbc(PgConnection("postgres"))
            .Exec(u"DROP DATABASE IF EXISTS " + Wide(name) + u" WITH (FORCE)");
    }
}

// An empty throw-away database named after the prefix and the process: a SQLite file in a
// folder of its own, or a database on the PostgreSQL server; dropped when it goes.
class EmptyBenchDatabase {
public:
    EmptyBenchDatabase(Product product, const std::string& prefix) : m_product(product) {
        const std::string unique = std::to_string(getpid());
        if (product == SQLITE) {
            m_folder = std::filesystem::temp_directory_path() / (prefix + unique);
            std::filesystem::create_directories(m_folder);
            connection = Wide("DRIVER=SQLite3;Database=" + (m_folder / "bench.db").string());
        } else {
            m_name = prefix + unique;
            DirectOdbc(PgConnection("postgres")).Exec(u"CREATE DATABASE " + Wide(m_name));
            connection = PgConnection(m_name);
        }
    }
    EmptyBenchDatabase(const EmptyBenchDatabase&) = delete;
    EmptyBenchDatabase& operator=(const EmptyBenchDatabase&) = delete;
    ~EmptyBenchDatabase() { DropBenchDatabase(m_product, m_folder, m_name); }

    std::u16string connection;

private:
    Product m_product;
    std::filesystem::path m_folder;
    std::string m_name;
};

} // namespace ODBC
