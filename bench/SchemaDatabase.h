// A throw-away company database with the generated schema for the benchmarks that go through
// the data layer, the database object opened on it with one proxy, and the direct ODBC read
// of every column that their baselines use.
#pragma once

#include "DirectOdbc.h"
#include "data/VSQLDatum.h"
#include "data/VSQLTable.h"
#include "data/catalogue/TableCatalogue.h"
#include "data/database/VSQLDatabase.h"
#include "data/database/VSQLDatabaseProxy.h"
#include "data/sources/ODBCApi.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace ODBC {

// A throw-away empty database: a SQLite file in its own folder, or a database on the
// PostgreSQL server; dropped at the end.
class EmptyDatabase {
public:
    EmptyDatabase(Product product, const std::string& prefix) : m_product(product) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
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
    ~EmptyDatabase() { DropBenchDatabase(m_product, m_folder, m_name); }
    EmptyDatabase(const EmptyDatabase&) = delete;
    EmptyDatabase& operator=(const EmptyDatabase&) = delete;
    std::u16string connection;

private:
    Product m_product;
    std::filesystem::path m_folder;
    std::string m_name;
};

// A throw-away company database with the generated schema.
class SchemaDatabase : public EmptyDatabase {
public:
    explicit SchemaDatabase(Product product) : EmptyDatabase(product, "zq_dbbench_") {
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
};

// The database object with the catalogue and one proxy.
struct Opened {
    explicit Opened(const SchemaDatabase& database) {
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

// The table's select list and the C type the proxy reads each of its columns with.
struct TableColumns {
    explicit TableColumns(const VSQLTable& table)
        : selectList(table.GetSelectList().GetText(), table.GetSelectList().GetLength()) {
        for (int f = 0; f < table.GetFieldCount(); ++f) {
            const int type = table.GetFieldType(f) & SQL_TYPE_MASK;
            types.push_back(type == TYPE_CHAR || type == TYPE_VARCHAR || type == TYPE_TEXT
                                ? SQL_C_WCHAR
                            : type == TYPE_DATE_MIN || type == TYPE_DATE_MAX ? SQL_C_DATE
                            : type == TYPE_NUMERIC                           ? SQL_C_DOUBLE
                            : type == TYPE_BIT                               ? SQL_C_BIT
                                                                             : SQL_C_ULONG);
        }
    }
    std::u16string selectList;
    std::vector<int16_t> types;
};

// Runs the select and reads every column of every row into a local buffer; the row count.
inline long FetchAll(DirectOdbc& direct, const std::u16string& select,
                     const std::vector<int16_t>& types) {
    EntryPoints& api = direct.Api();
    std::vector<char16_t> buffer(4097);
    api.SQLExecDirectW(direct.stmt, select.c_str(), SQL_NTS);
    long rows = 0;
    while (api.SQLFetch(direct.stmt) != SQL_NO_DATA) {
        for (size_t c = 0; c < types.size(); ++c) {
            SQLLEN length = 0;
            api.SQLGetData(direct.stmt, static_cast<SQLUSMALLINT>(c + 1), types[c], buffer.data(),
                           static_cast<SQLLEN>(buffer.size() * 2), &length);
        }
        ++rows;
    }
    api.SQLFreeStmt(direct.stmt, SQL_CLOSE);
    direct.Commit();
    return rows;
}

// Times the select on a connection of its own, expecting the number of rows each time.
inline void TimeDirectSelect(benchmark::State& state, const std::u16string& connection,
                             const std::u16string& select, const std::vector<int16_t>& types,
                             long rows) {
    DirectOdbc direct(connection);
    direct.ManualCommit();
    for (auto _ : state) {
        if (FetchAll(direct, select, types) != rows)
            state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace ODBC
