// Databases for the migrator's live tests: a company made as a new one is made, or an empty
// database, and a data-layer view of one for reading its rows back.
#pragma once

#include "data/ISQLCatalog.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"
#include "data/catalogue/InitialRows.h"
#include "data/database/DbFixture.h"

#include "base/VLogger.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// A migration log in a file of its own, removed with the object.
class TemporaryLog {
public:
    TemporaryLog()
        : m_path(std::filesystem::temp_directory_path() /
                 ("zq_migration_" + UniqueTestName() + ".log")),
          m_log(Vantrel::AnsiToWide(m_path.string().c_str()), 0) {}
    ~TemporaryLog() {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    VFileLogger* Get() { return &m_log; }
    std::string Text() const {
        std::ifstream in(m_path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path m_path;
    VFileLogger m_log;
};

inline TestScripts NewCompany(Product product) {
    const SchemaDialect dialect = DialectOf(product);
    return {GetCreateTablesScript(dialect), GetCreateViewsScript(dialect),
            GetInitialRowsScript(dialect)};
}

// Gives every field of the row a value of its type made from the number i (a sequence is left
// to the database): numbers count from 90000 + i so that keys meet no initial row.
inline void FillRow(Row& row, const ISQLRowDefinition& definition, int i) {
    const int n = 90000 + i;
    for (int f = 0; f < row.GetFieldCount(); ++f) {
        VSQLDatum& datum = row.GetFieldAt(f);
        switch (definition.GetFieldType(f) & SQL_TYPE_MASK) {
        case TYPE_REFERENCE:
        case TYPE_ENUM:
        case TYPE_INT:
        case TYPE_ELAPSEDTIME:
            datum.SetValue(static_cast<uint32_t>(n));
            break;
        case TYPE_REAL:
        case TYPE_NUMERIC:
        case TYPE_MONEY:
            datum.SetFromText(Vantrel::AnsiToWide((std::to_string(n) + ".25").c_str()).GetText());
            break;
        case TYPE_CHAR:
        case TYPE_VARCHAR:
        case TYPE_TEXT: {
            std::string text = "v" + std::to_string(n) + (f % 2 ? " \xc3\xa9t\xc3\xa9" : "");
            const int size = definition.GetFieldSize(f);
            if (size > 0 && static_cast<int>(text.size()) > size)
                text = std::string(1, static_cast<char>('A' + i));
            datum.SetValue(Vantrel::Utf8ToWide(text.c_str()));
            break;
        }
        case TYPE_DATE:
        case TYPE_DATE_MIN:
        case TYPE_DATE_MAX:
            datum.SetDate(2026, 3, 1 + i);
            break;
        case TYPE_TIME:
            datum.SetFromText(u"09:30:15");
            break;
        case TYPE_DATETIME:
            datum.SetDateTime(2026, 3, 1 + i, 9, 30 + i, 15);
            break;
        case TYPE_BIT:
            datum.SetBit(static_cast<uint8_t>(i % 2));
            break;
        default:
            break;
        }
    }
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

// The value of a key of a test database's connection string.
inline std::string ConnectionKey(const TestDatabase& database, const std::string& key) {
    const std::string text = Vantrel::WideToUtf8(database.ConnectionString()).GetText();
    const size_t at = text.find(key + "=");
    if (at == std::string::npos)
        return {};
    const size_t start = at + key.size() + 1;
    return text.substr(start, text.find(';', start) - start);
}

// The database's whole content as the product's own dump program writes it: the reader that
// shows a change the migrator's own reads might not.
inline std::string Dump(Product product, const TestDatabase& database) {
    const std::string name = ConnectionKey(database, "Database");
    const std::string command = product == Product::SQLite
                                    ? "sqlite3 '" + name + "' .dump"
                                    : "pg_dump --no-owner -h '" + EnvOr("ZQ_PG_HOST", "127.0.0.1") +
                                          "' -p '" + EnvOr("ZQ_PG_PORT", "5432") + "' -U '" +
                                          EnvOr("ZQ_PG_USER", "postgres") + "' '" + name + "'";
    std::string raw;
    if (FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[65536];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            raw.append(buffer, read);
        ::pclose(pipe);
    }
    // pg_dump fences its output with a random key on each run.
    std::string text;
    std::istringstream lines(raw);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("\\restrict ", 0) != 0 && line.rfind("\\unrestrict ", 0) != 0)
            text += line + "\n";
    return text;
}

// The output of a shell command.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, read);
        ::pclose(pipe);
    }
    return out;
}

// The lines a query of one text column gives through the product's own client, as UTF-8: the
// reader that sees the stored bytes, not what an ODBC read makes of them.
inline std::set<std::string> ClientLines(Product product, const TestDatabase& database,
                                         const std::string& select) {
    const std::string name = ConnectionKey(database, "Database");
    const std::string read = product == Product::SQLite
                                 ? CommandOutput("sqlite3 '" + name + "' \"" + select + "\"")
                                 : CommandOutput("PGCLIENTENCODING=UTF8 psql -At -h '" +
                                                 EnvOr("ZQ_PG_HOST", "127.0.0.1") + "' -p '" +
                                                 EnvOr("ZQ_PG_PORT", "5432") + "' -U '" +
                                                 EnvOr("ZQ_PG_USER", "postgres") + "' -c \"" +
                                                 select + "\" '" + name + "'");
    std::set<std::string> lines;
    std::istringstream in(read);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

// Runs a Python program with Python's own SQLite module on a SQLite test database (sys.argv[1]):
// a writer that stores bytes as they are given. True when it ran to its end.
inline bool WriteWithPython(const TestDatabase& database, const std::string& program) {
    return CommandOutput("/usr/bin/python3 -c \"$(cat <<'PY'\nimport sqlite3, sys\n"
                         "c = sqlite3.connect(sys.argv[1])\n" +
                         program + "c.commit()\nPY\n)\" '" + ConnectionKey(database, "Database") +
                         "' 2>&1 && echo written") == "written\n";
}

// Empty when the texts are the same, else the first line where they part.
inline std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream a(expected);
    std::istringstream b(actual);
    std::string left;
    std::string right;
    for (int line = 1;; ++line) {
        const bool moreLeft = static_cast<bool>(std::getline(a, left));
        const bool moreRight = static_cast<bool>(std::getline(b, right));
        if (!moreLeft && !moreRight)
            return {};
        if (moreLeft != moreRight || left != right)
            return "line " + std::to_string(line) + ": \"" + (moreLeft ? left : "<end>") +
                   "\" became \"" + (moreRight ? right : "<end>") + "\"";
    }
}
