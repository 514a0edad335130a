// Bodies of views and procedure views live beside the schema file, one file per object and
// product. They are written as the modules that read them are built; tools/missing-view-bodies.py
// lists those still missing.
#include "data/catalogue/TableCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

const char* const g_products[] = {"sqlite", "postgresql"};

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
        const bool onSqlite = std::filesystem::exists(sql / g_products[0] / file);
        const bool onPostgres = std::filesystem::exists(sql / g_products[1] / file);
        EXPECT_EQ(onSqlite, onPostgres) << file << " is written for one product only";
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
    for (const char* product : g_products) {
        const std::filesystem::path folder =
            std::filesystem::path(ZQ_CATALOGUE_SOURCE_DIR) / "sql" / product;
        for (const auto& file : std::filesystem::directory_iterator(folder)) {
            const std::string name = file.path().filename().string();
            if (name.ends_with(".sql")) {
                EXPECT_TRUE(sources.count(name))
                    << product << "/" << name << " is the body of no view or procedure view";
            }
        }
    }
}
