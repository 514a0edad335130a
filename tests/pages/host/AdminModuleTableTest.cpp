// Every administration module is reached through the permission gate: the page-module table
// holds each one once, gated by the line of its page, and the names are unique.
#include "pages/host/VAdminModule.h"
#include "pages/host/VPageModuleTable.h"

#include <gtest/gtest.h>

#include <set>

TEST(AdminModuleTable, EveryAdministrationModuleGoesThroughTheGate) {
    std::set<std::u16string> names;
    for (const VAdminModule::Module& module : VAdminModule::GetModules()) {
        const std::string label = Vantrel::WideToUtf8(module.name).GetText();
        EXPECT_TRUE(names.insert(Vantrel::String(module.name).ToLower().GetText()).second) << label;
        EXPECT_NE(module.handler, nullptr) << label;
        int rows = 0;
        for (const VPageModuleTable::Module& row : VPageModuleTable::GetModules()) {
            if (Vantrel::String(row.name).CompareIgnoringCase(Vantrel::String(module.name)) != 0)
                continue;
            ++rows;
            ASSERT_NE(row.gate, nullptr) << label;
            // The gate is the page's own line, not a copy of its permission; a module without a
            // page of its own acts only on the user's own records.
            const PageGate::Page* page = PageGate::FindPage(Vantrel::String(row.gate->name));
            EXPECT_TRUE(page == row.gate ||
                        (row.gate->need == PageGate::Need::SignedIn && !row.gate->action))
                << label;
        }
        EXPECT_EQ(rows, 1) << label;
        EXPECT_EQ(VAdminModule::FindModule(Vantrel::String(module.name).ToUpper()), &module)
            << label;
    }
}
