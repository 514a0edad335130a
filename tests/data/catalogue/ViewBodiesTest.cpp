// Bodies of views and procedure views live beside the schema file, one file per object and
// product. They are written as the modules that read them are built; tools/missing-view-bodies.py
// lists those still missing.
#include "data/catalogue/InitialRows.h"
#include "data/catalogue/TableCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace {

std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

const char* const g_products[] = {"sqlite", "postgresql"};

std::filesystem::path BodyFolder(const char* folder) {
    return std::filesystem::path(ZQ_CATALOGUE_SOURCE_DIR) / "sql" / folder;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text without white space around it and without its closing ";", as the build takes it.
std::string Trimmed(const std::string& text) {
    const char* space = " \t\r\n";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    std::string out = text.substr(first, text.find_last_not_of(space) - first + 1);
    while (!out.empty() && out.back() == ';')
        out.pop_back();
    return out.substr(0, out.find_last_not_of(space) + 1);
}

// A procedure view's statement: its comment lines are left out.
std::string WithoutComments(const std::string& text) {
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line)) {
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 2, "--") != 0)
            out += line + "\n";
    }
    return out;
}

} // namespace

// A body written for one product is written for the other too, so that a module reading the
// view runs on both.
TEST(ViewBodies, EveryViewWithABodyHasOneForBothProducts) {
    const VSQLCatalogRoot& catalogue = *GetTableCatalogue();
    const std::filesystem::path sql = std::filesystem::path(ZQ_CATALOGUE_SOURCE_DIR) / "sql";
    for (const char* product : g_products)
        ASSERT_TRUE(std::filesystem::is_directory(sql / product)) << sql / product;
    for (int i = 0; i < catalogue.count; ++i) {
        const VSQLCatalogEntry& e = catalogue.entries[i];
        if (e.kind != SQL_KIND_VIEW && e.kind != SQL_KIND_PROCVIEW)
            continue;
        const std::string file = Narrow(e.sourceName) + ".sql";
        const bool shared = std::filesystem::exists(sql / "shared" / file);
        const bool onSqlite = std::filesystem::exists(sql / g_products[0] / file);
        const bool onPostgres = std::filesystem::exists(sql / g_products[1] / file);
        EXPECT_EQ(onSqlite, onPostgres) << file << " is written for one product only";
        EXPECT_FALSE(shared && (onSqlite || onPostgres)) << file << " is written twice";
    }
}

TEST(ViewBodies, EveryBodyFileNamesAViewOfTheCatalogue) {
    const VSQLCatalogRoot& catalogue = *GetTableCatalogue();
    std::set<std::string> sources;
    for (int i = 0; i < catalogue.count; ++i) {
        const VSQLCatalogEntry& e = catalogue.entries[i];
        if (e.kind == SQL_KIND_VIEW || e.kind == SQL_KIND_PROCVIEW)
            sources.insert(Narrow(e.sourceName) + ".sql");
    }
    for (const char* product : {g_products[0], g_products[1], "shared"}) {
        const std::filesystem::path folder = BodyFolder(product);
        for (const auto& file : std::filesystem::directory_iterator(folder)) {
            const std::string name = file.path().filename().string();
            if (name.ends_with(".sql")) {
                EXPECT_TRUE(sources.count(name))
                    << product << "/" << name << " is the body of no view or procedure view";
            }
        }
    }
}

// A body written once for both products reaches both: a view's into each product's CREATE VIEW
// script, a procedure view's into each product's compiled-in bodies.
TEST(ViewBodies, ASharedBodyIsWhatBothProductsRun) {
    const VSQLCatalogRoot& catalogue = *GetTableCatalogue();
    const std::string sqliteViews = GetCreateViewsScript(SchemaDialect::SQLite);
    const std::string postgresViews = GetCreateViewsScript(SchemaDialect::PostgreSQL);
    int views = 0, procedureViews = 0;
    for (int i = 0; i < catalogue.count; ++i) {
        const VSQLCatalogEntry& e = catalogue.entries[i];
        const std::filesystem::path file = BodyFolder("shared") / (Narrow(e.sourceName) + ".sql");
        if (!std::filesystem::exists(file))
            continue;
        SCOPED_TRACE(file.string());
        if (e.kind == SQL_KIND_VIEW) {
            ++views;
            const std::string body = Trimmed(ReadFile(file));
            EXPECT_NE(sqliteViews.find(body + ";\n"), std::string::npos);
            EXPECT_NE(postgresViews.find(body + ";\n"), std::string::npos);
        } else if (e.kind == SQL_KIND_PROCVIEW) {
            ++procedureViews;
            const std::string body = Trimmed(WithoutComments(ReadFile(file)));
            for (SchemaDialect dialect : {SchemaDialect::SQLite, SchemaDialect::PostgreSQL}) {
                const char* compiled = GetProcViewBody(dialect, e.sourceName);
                ASSERT_NE(compiled, nullptr);
                EXPECT_EQ(body, Trimmed(compiled));
            }
        }
    }
    // Both kinds are shared today: the test reads each road at least once.
    EXPECT_GT(views, 0);
    EXPECT_GT(procedureViews, 0);
}
