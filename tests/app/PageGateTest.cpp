// The page gate: every template of the product has its line, a visitor sees only the pages of
// the sign-in road, and a page needs the action of the administration modules its forms post
// to, so that nobody is shown a form he may not send.
#include "app/VPageGate.h"
#include "pages/host/VAdminModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using PageGate::Need;
using PageGate::Verdict;
using Vantrel::String;

namespace {

const fs::path templatesFolder = fs::path(ZQ_SOURCE_DIR) / "templates";

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

String Wide(const std::string& text) {
    return Vantrel::Utf8ToWide(text.c_str());
}

std::string Narrow(const char16_t* text) {
    return Vantrel::WideToUtf8(text).GetText();
}

// Every template as the page road names it: relative to the folder, without ".vhtml".
std::set<std::string> TemplateNames() {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(templatesFolder))
        if (entry.is_regular_file() && entry.path().extension() == ".vhtml")
            names.insert(fs::relative(entry.path(), templatesFolder).replace_extension().string());
    return names;
}

// The names of the actions a new company starts with.
std::set<std::string> ActionNames() {
    std::istringstream rows(
        ReadText(fs::path(ZQ_SOURCE_DIR) / "src/data/catalogue/rows/Company.rows"));
    std::set<std::string> names;
    std::string line;
    bool inActions = false;
    bool header = false;
    while (std::getline(rows, line)) {
        if (line.rfind("table ", 0) == 0) {
            inActions = line == "table Action";
            header = inActions;
            continue;
        }
        if (!inActions || line.empty() || line[0] == '#')
            continue;
        if (header) {
            header = false;
            continue;
        }
        // Id, ActionTypeId, Name, ...
        std::istringstream fields(line);
        std::string id, type, name;
        std::getline(fields, id, '\t');
        std::getline(fields, type, '\t');
        std::getline(fields, name, '\t');
        names.insert(name);
    }
    return names;
}

} // namespace

TEST(PageGate, EveryTemplateHasItsLineAndEveryActionIsKnown) {
    const std::set<std::string> templates = TemplateNames();
    ASSERT_GT(templates.size(), 50u);
    for (const std::string& name : templates)
        EXPECT_NE(nullptr, PageGate::FindPage(Wide(name)))
            << "templates/" << name << ".vhtml has no line in the page gate: add one";

    const std::set<std::string> actions = ActionNames();
    ASSERT_TRUE(actions.count("AdminMenu")) << "the action rows were not read";
    for (const PageGate::Page& page : PageGate::GetPages()) {
        SCOPED_TRACE(Narrow(page.name));
        EXPECT_EQ(page.need == Need::Action, page.action != nullptr);
        if (page.action) {
            EXPECT_TRUE(actions.count(Narrow(page.action))) << Narrow(page.action);
        }
    }
    EXPECT_TRUE(actions.count(Narrow(PageGate::chartAction)));
}

TEST(PageGate, AVisitorSeesOnlyTheSignInRoad) {
    std::set<std::string> open;
    for (const PageGate::Page& page : PageGate::GetPages())
        if (page.need == Need::Open)
            open.insert(Narrow(page.name));
    EXPECT_EQ(open, (std::set<std::string>{"credits", "error", "help", "jumphtml", "login",
                                           "logout", "resetpassword", "setup/passwords", "style"}));
    // Names are found whatever their case; any other spelling is no page of the table.
    ASSERT_NE(nullptr, PageGate::FindPage(String(u"Admin/Users")));
    EXPECT_EQ("AdminMenu", Narrow(PageGate::FindPage(String(u"Admin/Users"))->action));
    for (const char16_t* name : {u"admin/./users", u"admin//users", u"admin/users ", u"setup",
                                 u"checkloggedin", u"", u"admin"})
        EXPECT_EQ(nullptr, PageGate::FindPage(String(name))) << Narrow(name);
}

TEST(PageGate, Verdicts) {
    const PageGate::Page open{u"a", Need::Open, nullptr};
    const PageGate::Page signedIn{u"b", Need::SignedIn, nullptr};
    const PageGate::Page admin{u"c", Need::Action, u"AdminMenu"};
    const PageGate::Page never{u"d", Need::Never, nullptr};
    struct Case {
        const PageGate::Page* page;
        bool signedIn;
        Verdict verdict;
    };
    const Case cases[] = {
        {&open, false, Verdict::Render},     {&open, true, Verdict::Render},
        {&signedIn, false, Verdict::SignIn}, {&signedIn, true, Verdict::Render},
        {&admin, false, Verdict::SignIn},    {&admin, true, Verdict::Refuse},
        {&never, false, Verdict::SignIn},    {&never, true, Verdict::Refuse},
        {nullptr, false, Verdict::SignIn},   {nullptr, true, Verdict::Refuse},
    };
    // The session here holds every action but the administration menu's.
    auto holds = [](const char16_t* action) { return String(action) != String(u"AdminMenu"); };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.page ? Narrow(c.page->name) : std::string("none")) +
                     (c.signedIn ? " signed in" : " visitor"));
        EXPECT_EQ(c.verdict, PageGate::Judge(c.page, c.signedIn, holds));
    }
    EXPECT_EQ(Verdict::Render, PageGate::Judge(&admin, true, [](const char16_t*) { return true; }));
}

TEST(PageGate, APageNeedsTheActionOfTheModulesItsFormsPostTo) {
    const std::regex posted("name=\"module[0-9]*\" value=\"([^\"#]+)\"");
    int checked = 0;
    for (const PageGate::Page& page : PageGate::GetPages()) {
        const fs::path file = templatesFolder / (Narrow(page.name) + ".vhtml");
        if (page.need == Need::Never || !fs::exists(file))
            continue;
        const std::string text = ReadText(file);
        for (std::sregex_iterator it(text.begin(), text.end(), posted), end; it != end; ++it) {
            const VAdminModule::Module* module = VAdminModule::FindModule(Wide((*it)[1].str()));
            if (!module || !module->Action())
                continue;
            ++checked;
            EXPECT_TRUE(page.need == Need::Action && page.action &&
                        String(page.action) == String(module->Action()))
                << Narrow(page.name) << " posts to " << (*it)[1].str() << ", which needs "
                << Narrow(module->Action());
        }
    }
    EXPECT_GT(checked, 40);
}
