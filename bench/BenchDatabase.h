// A throw-away company database for the benchmarks (a SQLite file, or a database on the
// PostgreSQL server that ZQ_PG_PORT names) with the generated schema, and the database object
// opened on it with the catalogue and one proxy.
#pragma once

#include "DirectOdbc.h"
#include "base/VMutex.h"
#include "data/catalogue/TableCatalogue.h"
#include "data/database/VSQLDatabase.h"
#include "data/database/VSQLDatabaseProxy.h"

#include <clocale>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace BenchDb {
using namespace ODBC;

// A throw-away company database with the generated schema.
class Database {
public:
    explicit Database(Product product) : m_empty(product, "zq_dbbench_") {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        connection = m_empty.connection;
        DirectOdbc admin(connection);
        const std::string script = GetCreateTablesScript(
            product == SQLITE ? SchemaDialect::SQLite : SchemaDialect::PostgreSQL);
        for (size_t start = 0; start < script.size();) {
            size_t end = script.find(";\n", start);
            if (end == std::string::npos)
                end = script.size();
            admin.Exec(Wide(script.substr(start, end - start)));
            start = end + 2;
        }
    }
    std::u16string connection;

private:
    EmptyBenchDatabase m_empty;
};

// The database object with the catalogue and one proxy.
struct Opened {
    explicit Opened(const Database& database) : Opened(database.connection) {}
    explicit Opened(const std::u16string& connection) {
        object.Open(u"", connection.c_str(), 1);
        object.AttachCatalogue(GetTableCatalogue()->entries);
        object.CheckSchema();
        proxy = std::make_unique<VSQLDatabaseProxy>(&object, &reader, &lock, 0, 1);
    }
    ~Opened() {
        proxy.reset();
        object.Close();
    }
    VSQLDatabase object;
    VMutex reader;
    VMutex lock;
    std::unique_ptr<VSQLDatabaseProxy> proxy;
};

} // namespace BenchDb

using BenchDb::Database;
using BenchDb::Opened;

namespace BenchDb {

// Runs a generated script (statements each ended by ";\n") on the database.
inline void RunScript(const std::u16string& connection, const std::string& script) {
    DirectOdbc admin(connection);
    for (size_t start = 0; start < script.size();) {
        size_t end = script.find(";\n", start);
        if (end == std::string::npos)
            end = script.size();
        const std::string statement = script.substr(start, end - start);
        if (statement.find_first_not_of(" \n\t") != std::string::npos)
            admin.Exec(Wide(statement));
        start = end + 2;
    }
}

} // namespace BenchDb
