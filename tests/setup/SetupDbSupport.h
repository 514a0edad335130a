// Live databases as the installer actions name them: the product choice and the DLL_ variables
// of a test database, and a private ODBCINI for the data-source tests.
#pragma once

#include "data/database/DbFixture.h"
#include "setup/SetupTestBlock.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// The value of a key of the test database's connection string.
inline std::string ConnectionValue(const TestDatabase& database, const std::string& key) {
    const std::string text = Vantrel::WideToUtf8(database.ConnectionString()).GetText();
    const size_t at = text.find(key + "=");
    if (at == std::string::npos)
        return {};
    const size_t start = at + key.size() + 1;
    return text.substr(start, text.find(';', start) - start);
}

inline std::string ServerOf(Product product) {
    if (product == Product::SQLite)
        return "";
    return EnvOr("ZQ_PG_HOST", "127.0.0.1") + ":" + EnvOr("ZQ_PG_PORT", "5432");
}

// Sets DBTYPE, SQLTYPE and the connection variables of the database.
inline void NameDatabase(TestBlock& block, Product product, const TestDatabase& database) {
    if (product == Product::SQLite)
        block.Set("DBTYPE", "SQLITE").Set("DLL_DBNAME", ConnectionValue(database, "Database"));
    else
        block.Set("SQLTYPE", "POSTGRESQL")
            .Set("DLL_SVRNAME", ServerOf(product))
            .Set("DLL_DBNAME", ConnectionValue(database, "Database"))
            .Set("DLL_UID", EnvOr("ZQ_PG_USER", "postgres"));
}

// ODBCINI pointed at a file of the test's own while it lives.
class PrivateOdbcIni {
public:
    PrivateOdbcIni()
        : m_path(std::filesystem::temp_directory_path() /
                 ("zq_setup_odbc_" + UniqueTestName() + ".ini")) {
        const char* old = std::getenv("ODBCINI");
        m_had = old != nullptr;
        m_old = old ? old : "";
        setenv("ODBCINI", m_path.c_str(), 1);
    }
    ~PrivateOdbcIni() {
        if (m_had)
            setenv("ODBCINI", m_old.c_str(), 1);
        else
            unsetenv("ODBCINI");
        std::filesystem::remove(m_path);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::string m_old;
    bool m_had = false;
};
