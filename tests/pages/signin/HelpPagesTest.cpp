// The help module points at the help of the area the user's page belongs to, and at the
// general help for any other page; every file it names is there.
#include "pages/signin/VHelpPages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

} // namespace

TEST(HelpPages, EachPageFindsTheHelpOfItsArea) {
    const struct {
        const char16_t* page;
        const char* area;
    } cases[] = {
        {u"login", "signin"},
        {u"main", "signin"},
        {u"setup/passwords", "signin"},
        {u"proxy", "signin"},
        {u"timesheets/sheet", "timesheets"},
        {u"timesheets/list", "timesheets"},
        {u"timesheets/approvals", "approvals"},
        {u"expenses/approvals", "approvals"},
        {u"expenses/sheet", "expenses"},
        {u"timeoff/request", "timeoff"},
        {u"admin/projects", "projects"},
        {u"admin/project", "projects"},
        {u"admin/task", "projects"},
        {u"projects/editproject", "projects"},
        {u"admin/users", "administration"},
        {u"admin/projectlists", "administration"}, // a folder entry matches only itself
        {u"approvalpath/levels", "administration"},
        {u"Timesheets/Sheet", "timesheets"}, // names are matched without case
        {u"help", "index"},
        {u"", "index"},
        {u"mainly", "index"},
        {u"packages/x/main", "index"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(VHelpPages::AreaOf(Vantrel::String(c.page))), c.area) << Narrow(c.page);
    EXPECT_EQ(VHelpPages::AddressOf(Vantrel::String(u"timeoff/list")),
              Vantrel::String(u"../html/help/timeoff.html"));
}

TEST(HelpPages, EveryAreaHasItsFile) {
    const std::filesystem::path folder = std::filesystem::path(ZQ_SOURCE_DIR) / "html" / "help";
    for (const char16_t* page : {u"login", u"timesheets/x", u"expenses/x", u"timeoff/x",
                                 u"approvals/x", u"admin/project", u"admin/x", u"elsewhere"}) {
        const std::string file = Narrow(VHelpPages::AreaOf(Vantrel::String(page))) + ".html";
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / file)) << file;
    }
}
