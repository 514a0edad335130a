// Bodies of views and procedure views live beside the schema file, one file per object and
// product. The listing of those still missing is informational: bodies are written as the
// modules that read them are built.
#include "data/catalogue/TableCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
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

TEST(ViewBodies, ListsViewsAndProcedureViewsWithoutABody) {
    const VSQLCatalogRoot& catalogue = *GetTableCatalogue();
    for (const char* product : g_products) {
        const std::filesystem::path folder =
            std::filesystem::path(ZQ_CATALOGUE_SOURCE_DIR) / "sql" / product;
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        int missing[2] = {};
        std::string names[2];
        for (int i = 0; i < catalogue.count; ++i) {
            const VSQLCatalogEntry& e = catalogue.entries[i];
            if (e.kind != SQL_KIND_VIEW && e.kind != SQL_KIND_PROCVIEW)
                continue;
            const std::string source = Narrow(e.sourceName);
            if (std::filesystem::exists(folder / (source + ".sql")))
                continue;
            const int k = e.kind == SQL_KIND_VIEW ? 0 : 1;
            ++missing[k];
            names[k] += (names[k].empty() ? "" : " ") + source;
        }
        std::cout << "[ " << product << " ] views without a body: " << missing[0] << " of 159\n"
                  << "  " << names[0] << "\n"
                  << "[ " << product << " ] procedure views without a body: " << missing[1]
                  << " of 173\n"
                  << "  " << names[1] << "\n";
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
