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
    explicit Database(Product product) : m_product(product) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        const std::string unique = std::to_string(getpid());
        if (product == SQLITE) {
            m_folder = std::filesystem::temp_directory_path() / ("zq_dbbench_" + unique);
            std::filesystem::create_directories(m_folder);
            connection = Wide("DRIVER=SQLite3;Database=" + (m_folder / "bench.db").string());
        } else {
            m_name = "zq_dbbench_" + unique;
            DirectOdbc(PgConnection("postgres")).Exec(u"CREATE DATABASE " + Wide(m_name));
            connection = PgConnection(m_name);
        }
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
    ~Database() { DropBenchDatabase(m_product, m_folder, m_name); }
    std::u16string connection;

private:
    Product m_product;
    std::filesystem::path m_folder;
    std::string m_name;
};

// The database object with the catalogue and one proxy.
struct Opened {
    explicit Opened(const Database& database) {
        object.Open(u"", database.connection.c_str(), 1);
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
