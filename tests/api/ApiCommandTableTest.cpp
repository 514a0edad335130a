// The XML API's command table: every command once, each in the versions that offer it, with
// its login rule, found without regard to case.
#include "api/ApiVersions.h"
#include "api/VApiHandler.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using Vantrel::String;

TEST(ApiCommandTable, CommandsCarryTheirVersionsAndLoginRule) {
    const auto& table = VApiHandler::GetCommandTable();
    std::set<std::string> names;
    for (const auto& row : table) {
        // The names are lower-cased before they go into the set, so two rows that differ just in
        // case fall together and the size comparison below fails.
        names.insert(Vantrel::WideToUtf8(String(row.name).ToLower()).GetText());
        EXPECT_NE(row.handler, nullptr);
    }
    // A fixed count: adding or removing a command means changing this number too.
    EXPECT_EQ(table.size(), 76u);
    EXPECT_EQ(names.size(), table.size());

    struct Case {
        const char16_t* name;
        int first, last;
        bool loginFree;
    };
    const Case cases[] = {
        {u"HelloAction", 1, 7, true},
        {u"HostQuery", 1, 7, true},
        {u"SessionQuery", 1, 7, false},
        {u"ClientNamesQuery", 5, 5, false},
        {u"ClientAdd", 3, 7, false},
        {u"HistoricalProjectRoleRateQuery", 5, 7, false},
        {u"ProjectTaskSummaryQuery", 6, 7, false},
        {u"UserDefinedFieldMod", 7, 7, false},
        {u"UserTimeOffMod", 2, 7, false},
        {u"HistoricalOvertimeRuleDel", 4, 7, false},
    };
    // Each range is probed one version outside both ends and at the ends themselves.
    // ClientNamesQuery (5 to 5) must be missing in 4 and 6 and present in 5; HelloAction is asked
    // for in 0 and 8, which are no versions at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(Vantrel::WideToUtf8(String(c.name)).GetText());
        EXPECT_EQ(VApiHandler::FindCommand(c.first - 1, String(c.name)), -1);
        EXPECT_EQ(VApiHandler::FindCommand(c.last + 1, String(c.name)), -1);
        for (int version : {c.first, c.last}) {
            const int row = VApiHandler::FindCommand(version, String(c.name));
            // The lookup gives a row index, or -1 for none. The assertion ends the test before a
            // -1, cast to size_t, could index far past the table.
            ASSERT_GE(row, 0);
            EXPECT_EQ(table[static_cast<size_t>(row)].loginFree, c.loginFree);
        }
    }
    // Names are found without regard to case.
    const int row = VApiHandler::FindCommand(7, String(u"helloACTION"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(std::u16string(table[static_cast<size_t>(row)].name), u"HelloAction");
}

TEST(ApiCommandTable, VersionTexts) {
    // The index is the version number the command ranges above use: 5 is "6.5", 7 is "6.7.4".
    const char* texts[] = {"", "1.0", "1.1", "6.1", "6.2", "6.5", "6.7", "6.7.4", ""};
    for (int version = 0; version <= 8; ++version) {
        EXPECT_EQ(Vantrel::WideToUtf8(ApiVersions::GetApiVersionText(version)).GetText(),
                  std::string(texts[version]));
        if (version >= 1 && version <= 7) {
            EXPECT_EQ(ApiVersions::FindApiVersion(ApiVersions::GetApiVersionText(version)),
                      version);
        }
    }
    // An unknown text gives 0, which lies outside 1 to 7 and so cannot be taken for a version.
    EXPECT_EQ(ApiVersions::FindApiVersion(String(u"6.7.5")), 0);
    // Having a number and a text is not enough to be accepted: 1 ("1.0") has both and is still
    // refused, while 2 ("1.1") is the lowest number that passes here.
    EXPECT_FALSE(ApiVersions::IsAcceptedVersion(1));
    EXPECT_TRUE(ApiVersions::IsAcceptedVersion(2));
}
