// The key-mapping and profile commands of the XML API on both products: each application sees
// and changes only its own, searches bind their values, and profiles keep their settings.
#include "ApiDbFixture.h"

using Vantrel::String;

namespace {

std::string Mapping(const std::string& key, const std::string& type, const std::string& ours,
                    const std::string& theirs) {
    return "<ApplicationKey>" + key + "</ApplicationKey><ObjectType>" + type +
           "</ObjectType><ZVNObjectKey>" + ours + "</ZVNObjectKey><ApplicationObjectKey>" + theirs +
           "</ApplicationObjectKey>";
}

} // namespace

class ApiIntegrationCommandsTest : public ApiDbTest {
protected:
    // The mappings the query finds, "type ours theirs" each.
    std::vector<std::string> Mappings(const std::string& search) {
        const std::string answer =
            Send("<ObjectKeyMappingQuery>" + search + "</ObjectKeyMappingQuery>");
        std::vector<std::string> found;
        for (size_t at = answer.find("<ObjectKeyMapping>"); at != std::string::npos;
             at = answer.find("<ObjectKeyMapping>", at + 1)) {
            const std::string one = answer.substr(at, answer.find("</ObjectKeyMapping>", at) - at);
            std::string theirs = Element(one, "ApplicationObjectKey");
            for (size_t quote = theirs.find("&apos;"); quote != std::string::npos;
                 quote = theirs.find("&apos;"))
                theirs.replace(quote, 6, "'");
            found.push_back(Element(one, "ObjectType") + " " + Element(one, "ZVNObjectKey") + " " +
                            theirs);
        }
        return found;
    }
};

TEST_P(ApiIntegrationCommandsTest, KeyMappingsBelongToTheirApplication) {
    if (IsSkipped())
        return;
    ASSERT_EQ(Results(LogIn()), (std::vector<std::string>{"LoginActionRs 0"}));
    std::string answer =
        Send("<ObjectKeyMappingAdd>" + Mapping("k", "User", "3", "U-3") +
             "</ObjectKeyMappingAdd><ObjectKeyMappingAdd>" + Mapping("k", "User", "4", "O'Hara") +
             "</ObjectKeyMappingAdd><ObjectKeyMappingAdd>" + Mapping("k", "User", "3", "U-3") +
             "</ObjectKeyMappingAdd>" + "<ObjectKeyMappingAdd>" + Mapping("k", "User", "", "x") +
             "</ObjectKeyMappingAdd><ObjectKeyMappingAdd><ApplicationKey>k"
             "</ApplicationKey></ObjectKeyMappingAdd>");
    EXPECT_EQ(Results(answer),
              (std::vector<std::string>{"ObjectKeyMappingAddRs 0", "ObjectKeyMappingAddRs 0",
                                        "ObjectKeyMappingAddRs 2017", "ObjectKeyMappingAddRs 2016",
                                        "ObjectKeyMappingAddRs 2005"}));
    EXPECT_NE(answer.find("<ObjectKeyMappingAddRs statusCode=\"0\" statusMessage=\"Success\" "
                          "statusSeverity=\"Info\"><ObjectKeyMapping><ApplicationKey>k"
                          "</ApplicationKey><ObjectType>User</ObjectType><ZVNObjectKey>3"
                          "</ZVNObjectKey><ApplicationObjectKey>U-3</ApplicationObjectKey>"
                          "</ObjectKeyMapping></ObjectKeyMappingAddRs>"),
              std::string::npos)
        << answer;

    // Without SearchParam none; an empty one all of the application's; values are bound.
    EXPECT_TRUE(Mappings("").empty());
    EXPECT_EQ(Mappings("<SearchParam/>"),
              (std::vector<std::string>{"User 3 U-3", "User 4 O'Hara"}));
    EXPECT_EQ(Mappings("<SearchParam><ApplicationObjectKey>O'Hara</ApplicationObjectKey>"
                       "</SearchParam>"),
              (std::vector<std::string>{"User 4 O'Hara"}));
    EXPECT_EQ(Mappings("<SearchParam><ApplicationObjectKey operator=\"like\">%'%"
                       "</ApplicationObjectKey></SearchParam>"),
              (std::vector<std::string>{"User 4 O'Hara"}));
    EXPECT_EQ(Mappings("<SearchParam><or><ZVNObjectKey>3</ZVNObjectKey><ZVNObjectKey>9"
                       "</ZVNObjectKey></or></SearchParam>"),
              (std::vector<std::string>{"User 3 U-3"}));
    EXPECT_EQ(Mappings("<SearchParam><not><ZVNObjectKey>3</ZVNObjectKey></not></SearchParam>"),
              (std::vector<std::string>{"User 4 O'Hara"}));
    EXPECT_EQ(Results(Send("<ObjectKeyMappingQuery><SearchParam><Colour/></SearchParam>"
                           "</ObjectKeyMappingQuery>")),
              (std::vector<std::string>{"ObjectKeyMappingQueryRs 2018"}));

    // Another application stores the same keys and sees only its own.
    ASSERT_EQ(Results(LogIn("admin", "Admin-pass-1", "Other App", "other-secret")),
              (std::vector<std::string>{"LoginActionRs 0"}));
    EXPECT_TRUE(Mappings("<SearchParam/>").empty());
    EXPECT_EQ(Results(Send("<ObjectKeyMappingAdd>" + Mapping("k", "User", "3", "U-3") +
                           "</ObjectKeyMappingAdd>")),
              (std::vector<std::string>{"ObjectKeyMappingAddRs 0"}));
    EXPECT_EQ(Mappings("<SearchParam/>"), (std::vector<std::string>{"User 3 U-3"}));
    EXPECT_EQ(Results(Send("<ObjectKeyMappingDel>" + Mapping("k", "User", "3", "U-3") +
                           "</ObjectKeyMappingDel>")),
              (std::vector<std::string>{"ObjectKeyMappingDelRs 0"}));
    EXPECT_TRUE(Mappings("<SearchParam/>").empty());
    // The first application's are where they were.
    EXPECT_EQ(Count(u"FROM ObjectKeyMapping WHERE ApplicationName = 'Acme Sync'"), 2);
}

TEST_P(ApiIntegrationCommandsTest, ProfilesWithTheirSettings) {
    if (IsSkipped())
        return;
    ASSERT_EQ(Results(LogIn()), (std::vector<std::string>{"LoginActionRs 0"}));
    std::string answer =
        Send("<IntegrationProfileAdd><Name>Nightly</Name><Description>Sync at night"
             "</Description><Enabled>0</Enabled><IntegrationProfileSettingMod><Name>Hour</Name>"
             "<Value>2</Value></IntegrationProfileSettingMod><IntegrationProfileSettingMod>"
             "<Name>hour</Name><Value>5</Value></IntegrationProfileSettingMod>"
             "<IntegrationProfileSettingMod><Name>Mode</Name><Value>full</Value>"
             "</IntegrationProfileSettingMod></IntegrationProfileAdd>"
             "<IntegrationProfileAdd><UserRef><LoginName>ella</LoginName></UserRef><Name>Nightly"
             "</Name></IntegrationProfileAdd>"
             "<IntegrationProfileAdd><Name>Nightly</Name></IntegrationProfileAdd>"
             "<IntegrationProfileAdd><Name>Odd</Name><Enabled>sometimes</Enabled>"
             "</IntegrationProfileAdd>");
    EXPECT_EQ(
        Results(answer),
        (std::vector<std::string>{"IntegrationProfileAddRs 0", "IntegrationProfileAddRs 0",
                                  "IntegrationProfileAddRs 2017", "IntegrationProfileAddRs 2016"}));
    // The first value of a setting's name is the one kept; disabled reads as not enabled.
    EXPECT_NE(answer.find("<Name>Nightly</Name><Description>Sync at night</Description>"
                          "<Enabled>false</Enabled><IntegrationProfileSetting><Name>Hour</Name>"
                          "<Value>2</Value></IntegrationProfileSetting><IntegrationProfileSetting>"
                          "<Name>Mode</Name><Value>full</Value></IntegrationProfileSetting>"),
              std::string::npos)
        << answer;
    EXPECT_NE(answer.find("<UserId>3</UserId>"), std::string::npos);
    EXPECT_EQ(Count(u"FROM IntegrationProfile WHERE Disabled = 1"), 1);

    // Searching: by name, by user, by the enabled flag; without detail only the Ids.
    answer = Send("<IntegrationProfileQuery DetailedInformation=\"0\"><SearchParam><Enabled>"
                  "false</Enabled></SearchParam></IntegrationProfileQuery>");
    EXPECT_EQ(Results(answer), (std::vector<std::string>{"IntegrationProfileQueryRs 0"}));
    EXPECT_NE(answer.find("<IntegrationProfile><Id>1</Id></IntegrationProfile>"), std::string::npos)
        << answer;
    EXPECT_EQ(answer.find("Nightly"), std::string::npos);
    answer = Send("<IntegrationProfileQuery><SearchParam><UserRef><LoginName>ella</LoginName>"
                  "</UserRef></SearchParam></IntegrationProfileQuery>");
    EXPECT_NE(answer.find("<UserId>3</UserId>"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("<Id>1</Id>"), std::string::npos) << answer;
    answer = Send("<IntegrationProfileQuery><DefaultInformation/></IntegrationProfileQuery>");
    EXPECT_NE(answer.find("<IntegrationProfile><Name"), std::string::npos) << answer;

    // Changing by name (of no user) and the settings: the empty value removes one.
    answer = Send("<IntegrationProfileMod><IntegrationProfileRef><Name>Nightly</Name>"
                  "</IntegrationProfileRef><Enabled>1</Enabled><IntegrationProfileSettingMod>"
                  "<Name>Mode</Name><Value></Value></IntegrationProfileSettingMod>"
                  "</IntegrationProfileMod>");
    EXPECT_EQ(Results(answer), (std::vector<std::string>{"IntegrationProfileModRs 0"}));
    EXPECT_NE(answer.find("<Enabled>true</Enabled><IntegrationProfileSetting><Name>Hour</Name>"
                          "<Value>2</Value></IntegrationProfileSetting></IntegrationProfile>"),
              std::string::npos)
        << answer;

    // Another application may neither change nor delete them.
    ASSERT_EQ(Results(LogIn("admin", "Admin-pass-1", "Other App", "other-secret")),
              (std::vector<std::string>{"LoginActionRs 0"}));
    EXPECT_EQ(
        Results(Send("<IntegrationProfileMod><IntegrationProfileRef><Id>1</Id>"
                     "</IntegrationProfileRef><Name>Mine</Name></IntegrationProfileMod>"
                     "<IntegrationProfileDel><IntegrationProfileRef><Id>1</Id>"
                     "</IntegrationProfileRef></IntegrationProfileDel>"
                     "<IntegrationProfileQuery><SearchParam/></IntegrationProfileQuery>")),
        (std::vector<std::string>{"IntegrationProfileModRs 2022", "IntegrationProfileDelRs 2022",
                                  "IntegrationProfileQueryRs 0"}));
    EXPECT_EQ(Count(u"FROM IntegrationProfile WHERE Name = 'Nightly'"), 2);
    // A profile that is not there.
    EXPECT_EQ(Results(Send("<IntegrationProfileDel><IntegrationProfileRef><Name>Weekly</Name>"
                           "</IntegrationProfileRef></IntegrationProfileDel>")),
              (std::vector<std::string>{"IntegrationProfileDelRs 2014"}));
}

INSTANTIATE_PRODUCTS(ApiIntegrationCommandsTest);
