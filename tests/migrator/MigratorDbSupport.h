// Databases for the migrator's live tests: a company made as a new one is made, or an empty
// database, and a data-layer view of one for reading its rows back.
#pragma once

#include "data/ISQLCatalog.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"
#include "data/catalogue/InitialRows.h"
#include "data/database/DbFixture.h"

#include <memory>
#include <string>
#include <vector>

inline TestScripts NewCompany(Product product) {
    const SchemaDialect dialect = DialectOf(product);
    return {GetCreateTablesScript(dialect), GetCreateViewsScript(dialect),
            GetInitialRowsScript(dialect)};
}

// The company catalogue over one database, through one proxy.
class OpenedCompany {
public:
    explicit OpenedCompany(const Vantrel::String& connectionString) {
        m_database.Open(u"", connectionString.GetText(), 1);
        m_database.AttachCatalogue(GetTableCatalogue()->entries);
        m_proxy = std::make_unique<VSQLDatabaseProxy>(&m_database, &m_reader, &m_lock, 0, 1);
    }
    ~OpenedCompany() {
        m_proxy.reset();
        m_database.Close();
    }
    VSQLDatabaseProxy& Db() { return *m_proxy; }

    // The internal names of the company's plain tables, in catalogue order.
    std::vector<std::u16string> PlainTables() {
        std::vector<std::u16string> names;
        for (unsigned int i = 0; i < m_database.TableCount(); ++i) {
            const VSQLTable* table = m_database.GetTable(static_cast<int>(i));
            if (table && table->GetKind() == SQL_KIND_TABLE && !table->GetName().IsEmpty())
                names.emplace_back(table->GetName().GetText(), table->GetName().GetLength());
        }
        return names;
    }

    // Every row of the table in key order, each as its fields' texts joined by tabs.
    std::vector<std::string> Rows(const std::u16string& table) {
        std::vector<std::string> rows;
        auto page = std::make_unique<VSQLRowSet>(m_proxy.get(), table.c_str());
        page->Select(nullptr, nullptr, 0, 500);
        while (page->GetRowCount() > 0) {
            for (int r = 0; r < page->GetRowCount(); ++r) {
                std::string text;
                const Row& row = page->GetRow(r);
                for (int f = 0; f < row.GetFieldCount(); ++f)
                    text += std::string(Vantrel::WideToUtf8(row.GetFieldAt(f).Format()).GetText()) +
                            "\t";
                rows.push_back(text);
            }
            auto next = std::make_unique<VSQLRowSet>(m_proxy.get(), table.c_str());
            next->SelectNext(*page, 500);
            page = std::move(next);
        }
        return rows;
    }

private:
    VSQLDatabase m_database;
    VMutex m_reader;
    VMutex m_lock;
    std::unique_ptr<VSQLDatabaseProxy> m_proxy;
};
