// The rules by which the page road takes names and header text from a request.
#include "app/VPageRequestRules.h"

#include <gtest/gtest.h>

using Vantrel::String;

namespace {
std::string Narrow(const char16_t* text) {
    return Vantrel::WideToUtf8(text).GetText();
}
} // namespace

TEST(PageRequestRules, PostedSystemNamesNeverReachTheEngine) {
    struct Case {
        const char16_t* name;
        const char16_t* value;
        bool copied;
    };
    const Case cases[] = {
        {u"_System.Preference.LoginDllFilename", u"x", false},
        {u"_system.preference.x", u"x", false},
        {u"*_System.Preference.x", u"x", false},
        {u"$*$_System.x", u"x", false},
        {u"assign", u"_System.Preference.x,1", false},
        {u"$assign", u"_SYSTEM.x,1", false},
        {u"*assign", u"$_System.x,1", false},
        {u"assignment", u"_System.x", false},
        // Other names, and assignments to other names, still go through.
        {u"_User.Preference.Color", u"red", true},
        {u"assign", u"color,_System.x", true},
        {u"Project.Name", u"_System.x", true},
        {u"+_Systems", u"x", true},
        {u"_System", u"x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        EXPECT_EQ(c.copied, PageRules::MayCopyPostedField(String(c.name), String(c.value)));
    }
}

TEST(PageRequestRules, PageNamesStayInsideTheTemplateFolders) {
    for (const char16_t* safe :
         {u"login", u"admin/listusers", u"setup\\passwords", u"a..b", u"x/.../y"})
        EXPECT_TRUE(PageRules::IsSafePageName(safe)) << Narrow(safe);
    for (const char16_t* unsafe : {u"", u"..", u"../x", u"a/../../x", u"a\\..\\x", u"a/..",
                                   u"/etc/passwd", u"\\x", u"c:x", u"a\nb", u"a\x7f"})
        EXPECT_FALSE(PageRules::IsSafePageName(unsafe)) << Narrow(unsafe);
}

TEST(PageRequestRules, ForgottenAndPackagePages) {
    for (const char16_t* page : {u"menu/main", u"Help", u"help/helpmenu", u"assistant/x",
                                 u"userselect", u"blank", u"approvals/approvalcomment", u"credits"})
        EXPECT_TRUE(PageRules::IsForgottenPage(String(page))) << Narrow(page);
    for (const char16_t* page : {u"main", u"helpdesk", u"menus", u"approvals/list"})
        EXPECT_FALSE(PageRules::IsForgottenPage(String(page))) << Narrow(page);

    EXPECT_EQ(
        u"kestrix",
        std::u16string(PageRules::GetPackageOfPage(String(u"packages/kestrix/main")).GetView()));
    EXPECT_EQ(u"kestrix",
              std::u16string(PageRules::GetPackageOfPage(String(u"Packages/kestrix")).GetView()));
    EXPECT_TRUE(PageRules::GetPackageOfPage(String(u"admin/packages/x")).IsEmpty());
}

TEST(PageRequestRules, HeaderTextFromARequestCannotBreakTheHeader) {
    EXPECT_EQ(u"a-b-c",
              std::u16string(PageRules::CleanContentFileName(String(u"a/b:c")).GetView()));
    EXPECT_EQ(
        u"-------- x.csv",
        std::u16string(PageRules::CleanContentFileName(String(u"\\/:*?\"<> x.csv")).GetView()));
    EXPECT_EQ(
        u"reportSet-Cookie- x=1",
        std::u16string(
            PageRules::CleanContentFileName(String(u"report\r\nSet-Cookie: x=1\x7f")).GetView()));

    struct Case {
        const char16_t* type;
        const char* header; // empty: refused
    };
    const Case cases[] = {
        {u"text/csv", "text/csv"},
        {u"application/vnd.ms-excel", "application/vnd.ms-excel"},
        {u"text/csv\r\nX-Evil: 1", ""},
        {u"text/html; charset=latin1", ""},
        {u"text", ""},
        {u"/csv", ""},
        {u"text/", ""},
        {u"text/c/sv", ""},
        {u"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.header, PageRules::PlainContentType(String(c.type)).GetText())
            << Narrow(c.type);
}
