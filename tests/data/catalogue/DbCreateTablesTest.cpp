// The generated CREATE TABLE scripts run on fresh SQLite and PostgreSQL databases, and the
// columns they create are those of the catalogue: names, types, sizes, nullability and keys.
// SQLite is driven through its command-line shell, PostgreSQL through psql on the throw-away
// cluster that the test script starts (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER).
#include "data/catalogue/TableCatalogue.h"

#include "base/TempFolder.h"
#include "data/VSQLDatum.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Keeps the low byte of each UTF-16 unit, which is exact for ASCII names. A null pointer gives an
// empty string.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// The cast to unsigned char matters because tolower is undefined for negative char values.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Runs a shell command; returns its standard output, and its exit status in status.
std::string RunCommand(const std::string& command, int& status) {
    std::string out;
    // Standard error joins standard output, so a failed check can print the tool's own message.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        // No process was started; -1 makes the callers' tests against zero treat this as a
        // failure.
        status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    // Reads to the end of the stream before closing, so the command can't block on a full pipe.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // pclose gives a wait status, not the plain exit code: an exit code of 1 arrives as 256 on
    // Linux. Zero still means success, which is why callers compare with zero alone.
    status = pclose(pipe);
    return out;
}

// Splits query output into one row per line and one cell per bar. "Role|Id|INTEGER|1|1" gives five
// cells, and "a||b" gives three with an empty one in the middle. A value that itself holds a bar
// or a line break would shift the cells.
std::vector<std::vector<std::string>> Rows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        std::vector<std::string> cells;
        size_t start = 0;
        for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
            cells.push_back(line.substr(start, bar - start));
        // The last cell has no bar after it, so the loop leaves it over; a line without bars
        // becomes a single cell.
        cells.push_back(line.substr(start));
        rows.push_back(cells);
    }
    return rows;
}

// One created column as the database describes it.
struct Column {
    std::string name;
    std::string type; // as the database names it
    bool notNull;
    int keyPosition; // 1-based place in the primary key, 0 outside it
};
using Schema = std::map<std::string, std::vector<Column>>; // by lower-case table name

// What a catalogue field becomes in each database.
std::string SQLiteType(const VSQLFieldEntry& f) {
    switch (f.type) {
    case TYPE_TEXT:
        return "TEXT"; // its size describes, it does not limit
    case TYPE_CHAR:
    case TYPE_VARCHAR:
        // A size of 1 or less means no limit, so no length is written: a VARCHAR of size 100
        // becomes "VARCHAR(100)", one of size 1 becomes "TEXT".
        if (f.size <= 1)
            return "TEXT";
        return (f.type == TYPE_CHAR ? "CHAR(" : "VARCHAR(") + std::to_string(f.size) + ")";
    case TYPE_REAL:
        return "REAL";
    case TYPE_NUMERIC:
    case TYPE_MONEY:
        return "NUMERIC";
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
        return "DATE";
    case TYPE_TIME:
        return "TIME";
    case TYPE_DATETIME:
        return "DATETIME";
    case TYPE_BIT:
        return "BIT";
    // Whole-number types such as TYPE_INT, TYPE_SEQUENCE and TYPE_REFERENCE land here, and so does
    // a type that has no case of its own.
    default:
        return "INTEGER";
    }
}

// The strings must match, letter for letter, what the PostgreSQL Describe query puts together,
// including "numeric(19,4)" without a space.
std::string PostgreSQLType(const VSQLFieldEntry& f) {
    switch (f.type) {
    case TYPE_TEXT:
        return "text"; // its size describes, it does not limit
    case TYPE_CHAR:
    case TYPE_VARCHAR:
        // CHAR and VARCHAR share one result here, unlike in SQLiteType: size 12 gives "character
        // varying(12)" for both.
        return f.size <= 1 ? "text" : "character varying(" + std::to_string(f.size) + ")";
    case TYPE_REAL:
        return "double precision";
    case TYPE_NUMERIC:
        return "numeric";
    case TYPE_MONEY:
        return "numeric(19,4)";
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
        return "date";
    case TYPE_TIME:
        return "time without time zone";
    case TYPE_DATETIME:
        return "timestamp without time zone";
    case TYPE_BIT:
        return "smallint";
    default:
        return "integer";
    }
}

// Compares the created tables with the tables of a catalogue.
void ExpectSchemaMatches(const VSQLCatalogRoot& catalogue, const Schema& schema,
                         std::string (*typeOf)(const VSQLFieldEntry&)) {
    // Counts the catalogue's tables, to be set against the number of created ones at the end.
    size_t tables = 0;
    for (int i = 0; i < catalogue.count; ++i) {
        const VSQLCatalogEntry& e = catalogue.entries[i];
        // Views and procedure views share the catalogue but are not expected among the created
        // tables.
        if (e.kind != SQL_KIND_TABLE)
            continue;
        ++tables;
        const std::string table = Narrow(e.sourceName);
        // Both sides are lowered, since PostgreSQL folds unquoted names to lower case while SQLite
        // keeps them as written.
        auto found = schema.find(Lower(table));
        if (found == schema.end()) {
            ADD_FAILURE() << "table " << table << " was not created";
            continue;
        }
        const std::vector<Column>& columns = found->second;
        int position = 0;
        int key = 0;
        // A key with a column that may be null is a unique constraint, not a primary key.
        bool uniqueKey = false;
        // The whole field list is scanned first, because one nullable key field changes the
        // expected key position of all fields, including those before it. The list ends at the
        // entry with id -1.
        for (const VSQLFieldEntry* f = e.fields; f->id != -1; ++f)
            uniqueKey = uniqueKey || (f->primary && f->nullable);
        for (const VSQLFieldEntry* f = e.fields; f->id != -1; ++f, ++position) {
            const std::string where = table + "." + Narrow(f->column);
            // Columns are matched by position, so the created order must be the catalogue's order.
            // On a break, position equals the column count, so the size check below passes and the
            // shortage is reported once.
            if (position >= static_cast<int>(columns.size())) {
                ADD_FAILURE() << where << " missing";
                break;
            }
            const Column& c = columns[position];
            EXPECT_EQ(Lower(c.name), Lower(Narrow(f->column))) << where;
            EXPECT_EQ(c.type, typeOf(*f)) << where;
            // SQLite reports its rowid key as nullable; the key cannot hold null all the same.
            if (f->type != TYPE_SEQUENCE) {
                EXPECT_EQ(c.notNull, f->nullable == 0) << where;
            }
            // The key counter moves on just for fields of a real primary key. Fields marked key,
            // key, plain expect 1, 2, 0; if one of the key fields is nullable, all three expect 0.
            EXPECT_EQ(c.keyPosition, f->primary && !uniqueKey ? ++key : 0) << where;
        }
        // Catches surplus columns: with five created and four in the catalogue, position ends at
        // 4.
        EXPECT_EQ(static_cast<int>(columns.size()), position) << table;
    }
    // Catches surplus tables. The schema is keyed by name, so two table entries sharing a source
    // name would count twice in tables and once in schema.
    EXPECT_EQ(schema.size(), tables);
}

// Makes one shell word of the text, spaces included. Nothing is escaped, so the text must not hold
// a single quote.
std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

} // namespace

// --- SQLite ---------------------------------------------------------------------------------

class DbSQLiteTables : public ::testing::Test {
protected:
    // Runs SQL on the test's database file; fails the test on an error.
    std::string Sql(const std::string& sql) {
        // The script goes through a file, which spares it from shell quoting. Each call starts a
        // new shell process; what carries over between calls is the database file.
        folder.Write("input.sql", sql);
        int status = 0;
        // With -bail the shell stops at the first failing statement, so the status tells of an
        // error anywhere in the script.
        std::string out = RunCommand("sqlite3 -bail -batch " + Quote(database) + " < " +
                                         Quote(folder.PathOf("input.sql")),
                                     status);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
        // method that returns a string.
        EXPECT_EQ(status, 0) << out;
        return out;
    }

    // Reads the schema back from the database itself. Ordering by cid keeps the columns in
    // creation order, which the comparison by position needs. SQLite's own sqlite_sequence table
    // is left out, as it would upset the table count.
    Schema Describe() {
        Schema schema;
        const std::string out =
            Sql("SELECT m.name, p.name, p.type, p.\"notnull\", p.pk FROM sqlite_master m "
                "JOIN pragma_table_info(m.name) p WHERE m.type = 'table' AND "
                "m.name <> 'sqlite_sequence' ORDER BY m.name, p.cid;");
        // The cells follow the query: table, column, type, not-null flag, key position. at()
        // throws on a short row instead of reading past its end.
        for (const auto& row : Rows(out))
            schema[Lower(row.at(0))].push_back(
                {row.at(1), row.at(2), row.at(3) == "1", std::stoi(row.at(4))});
        return schema;
    }

    // Must stay declared before database, whose initializer asks the folder for a path. Each test
    // gets a new fixture and so an empty database.
    TempFolder folder;
    std::string database = folder.PathOf("company.db");
};

TEST_F(DbSQLiteTables, ScriptCreatesEveryCatalogueTableAsDescribed) {
    Sql(GetCreateTablesScript(SchemaDialect::SQLite));
    ExpectSchemaMatches(*GetTableCatalogue(), Describe(), SQLiteType);
}

TEST_F(DbSQLiteTables, ListScriptCreatesTheCompanyTable) {
    // The second argument asks for the company list's script, so the result is compared with the
    // list catalogue instead of the table catalogue.
    Sql(GetCreateTablesScript(SchemaDialect::SQLite, true));
    ExpectSchemaMatches(*GetListCatalogue(), Describe(), SQLiteType);
}

TEST_F(DbSQLiteTables, KeysCountUpAndTextComparesWithoutCase) {
    Sql(GetCreateTablesScript(SchemaDialect::SQLite));
    // Three SELECTs give three output lines. Admin and Clerk take keys 1 and 2; after 2 is
    // deleted, Guest takes 3 and is found as 'GUEST'. The second SELECT matches Admin despite the
    // case of both operands. The third finds the range that ends on the very day asked for, since
    // dates in year-month-day form also sort correctly as text.
    const std::string out =
        Sql("INSERT INTO Role (Name, Description, Disabled) VALUES ('Admin', 'All rights', 0);"
            "INSERT INTO Role (Name, Description, Disabled) VALUES ('Clerk', 'Some', 0);"
            "DELETE FROM Role WHERE Id = 2;"
            "INSERT INTO Role (Name, Description, Disabled) VALUES ('Guest', 'None', 1);"
            "SELECT Id FROM Role WHERE Name = 'GUEST';"
            "SELECT COUNT(*) FROM Role WHERE Name LIKE 'adm%' AND Description = 'ALL RIGHTS';"
            "INSERT INTO UserHierarchy VALUES (1, 2, '2005-02-27', '2005-03-01');"
            "SELECT COUNT(*) FROM UserHierarchy WHERE StartDate <= '2005-03-01' AND "
            "EndDate >= '2005-03-01';");
    // A deleted key is not handed out again.
    EXPECT_EQ(out, "3\n1\n1\n");
    folder.Write("dup.sql",
                 "INSERT INTO UserRole VALUES (1, 2); INSERT INTO UserRole VALUES (1, 2);");
    int status = 0;
    // Calls RunCommand directly, because Sql would fail the test on the very error that is wanted
    // here.
    RunCommand("sqlite3 -bail -batch " + Quote(database) + " < " + Quote(folder.PathOf("dup.sql")),
               status);
    EXPECT_NE(status, 0) << "a repeated key is refused";
}

// --- PostgreSQL ----------------------------------------------------------------------------

class DbPostgreSQLTables : public ::testing::Test {
protected:
    // Creates a separate database for each test. Without the three environment variables the test
    // is skipped rather than failed.
    void SetUp() override {
        const char* host = std::getenv("ZQ_PG_HOST");
        const char* port = std::getenv("ZQ_PG_PORT");
        const char* user = std::getenv("ZQ_PG_USER");
        if (!host || !port || !user)
            GTEST_SKIP() << "no PostgreSQL cluster (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER)";
        static std::atomic<int> counter{0};
        // The process id keeps parallel test processes apart, the counter the tests within one
        // process.
        name = "zq_catalogue_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
        // -X ignores a personal start-up file, -A -t -F prints bare rows with the bars that Rows
        // splits on, and ON_ERROR_STOP turns a failing script into a non-zero status. The command
        // ends in "-d ", so callers must append the database name first.
        psql = "psql -X -q -A -t -F '|' -v ON_ERROR_STOP=1 -h " + Quote(host) + " -p " +
               Quote(port) + " -U " + Quote(user) + " -d ";
        int status = 0;
        const std::string out =
            RunCommand(psql + "postgres -c " + Quote("CREATE DATABASE " + name), status);
        // A failure returns from SetUp before created is set, so TearDown doesn't try to drop a
        // database that was not made.
        ASSERT_EQ(status, 0) << out;
        created = true;
    }

    // GoogleTest calls this even after SetUp has skipped or failed, hence the check of created.
    void TearDown() override {
        if (!created)
            return;
        int status = 0;
        // Connects to the postgres database, because the one in use can't be dropped. FORCE ends
        // sessions still open on it, which would otherwise block the drop.
        const std::string out = RunCommand(
            psql + "postgres -c " + Quote("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)"),
            status);
        EXPECT_EQ(status, 0) << out;
    }

    std::string Sql(const std::string& sql) {
        folder.Write("input.sql", sql);
        int status = 0;
        std::string out =
            RunCommand(psql + name + " -f " + Quote(folder.PathOf("input.sql")), status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }

    Schema Describe() {
        Schema schema;
        // The standard's data_type leaves out sizes, so the CASE adds them: length 100 gives
        // "character varying(100)". A numeric without precision stays plain "numeric". The left
        // joins keep columns outside the primary key, and COALESCE gives those position 0.
        const std::string out =
            Sql("SELECT c.table_name, c.column_name,"
                " CASE WHEN c.data_type = 'character varying'"
                "  THEN 'character varying(' || c.character_maximum_length || ')'"
                "  WHEN c.data_type = 'numeric' AND c.numeric_precision IS NOT NULL"
                "  THEN 'numeric(' || c.numeric_precision || ',' || c.numeric_scale || ')'"
                "  ELSE c.data_type END,"
                " CASE WHEN c.is_nullable = 'NO' THEN 1 ELSE 0 END,"
                " COALESCE(k.ordinal_position, 0)"
                " FROM information_schema.columns c"
                " LEFT JOIN information_schema.table_constraints t"
                "  ON t.table_schema = c.table_schema AND t.table_name = c.table_name"
                "  AND t.constraint_type = 'PRIMARY KEY'"
                " LEFT JOIN information_schema.key_column_usage k"
                "  ON k.constraint_schema = t.constraint_schema"
                "  AND k.constraint_name = t.constraint_name AND k.column_name = c.column_name"
                " WHERE c.table_schema = 'public'"
                " ORDER BY c.table_name, c.ordinal_position;");
        // Same cell order as the SQLite query, so one comparison function serves both databases.
        for (const auto& row : Rows(out))
            schema[Lower(row.at(0))].push_back(
                {row.at(1), row.at(2), row.at(3) == "1", std::stoi(row.at(4))});
        return schema;
    }

    TempFolder folder;
    std::string name;
    std::string psql;
    // Set once CREATE DATABASE has succeeded; TearDown relies on it.
    bool created = false;
};

TEST_F(DbPostgreSQLTables, ScriptCreatesEveryCatalogueTableAsDescribed) {
    Sql(GetCreateTablesScript(SchemaDialect::PostgreSQL));
    ExpectSchemaMatches(*GetTableCatalogue(), Describe(), PostgreSQLType);
}

TEST_F(DbPostgreSQLTables, ListScriptCreatesTheCompanyTable) {
    Sql(GetCreateTablesScript(SchemaDialect::PostgreSQL, true));
    ExpectSchemaMatches(*GetListCatalogue(), Describe(), PostgreSQLType);
}

TEST_F(DbPostgreSQLTables, SequenceKeysAreIdentitiesThatReadBack) {
    Sql(GetCreateTablesScript(SchemaDialect::PostgreSQL));
    // RETURNING prints the new keys 1 and 2. UPPER on both sides finds Admin whatever its case,
    // and the identity query uses lower-case names because PostgreSQL folded the unquoted ones.
    const std::string out =
        Sql("INSERT INTO Role (Name, Description, Disabled) VALUES ('Admin', 'All', 0) "
            "RETURNING Id;"
            "INSERT INTO Role (Name, Description, Disabled) VALUES ('Clerk', 'Some', 0) "
            "RETURNING Id;"
            "SELECT COUNT(*) FROM Role WHERE UPPER(Name) = UPPER('admin');"
            "SELECT is_identity FROM information_schema.columns WHERE table_name = 'role' "
            "AND column_name = 'id';");
    EXPECT_EQ(out, "1\n2\n1\nYES\n");
}
