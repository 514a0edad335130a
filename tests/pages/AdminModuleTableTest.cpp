// Every administration module is reached through the permission gate: the page-module table
// sends each name of the administration table to the gated module, and the names are unique.
#include "app/VUserStatus.h"
#include "pages/VAdminModule.h"

#include <gtest/gtest.h>

#include <set>

TEST(AdminModuleTable, EveryAdministrationModuleGoesThroughTheGate) {
    std::set<std::u16string> names;
    for (const VAdminModule::Module& module : VAdminModule::GetModules()) {
        const std::string label = Vantrel::WideToUtf8(module.name).GetText();
        EXPECT_TRUE(names.insert(Vantrel::String(module.name).ToLower().GetText()).second) << label;
        EXPECT_NE(module.handler, nullptr) << label;
        int rows = 0;
        for (const VUserStatus::PageModule* row = VUserStatus::GetPageModuleTable(); row->name;
             ++row) {
            if (Vantrel::String(row->name).CompareIgnoringCase(Vantrel::String(module.name)) != 0)
                continue;
            ++rows;
            EXPECT_TRUE(row->handler == &VUserStatus::AdminModule) << label;
        }
        EXPECT_EQ(rows, 1) << label;
        EXPECT_EQ(VAdminModule::FindModule(Vantrel::String(module.name).ToUpper()), &module)
            << label;
    }
}
