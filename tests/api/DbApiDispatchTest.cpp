// The XML API's dispatch on both products: the three policies on a failed command, the Ids
// that commands assign to names for the commands after them, the commands not offered yet, and
// the permission every change needs.
#include "ApiDbFixture.h"

#include <cctype>

using Vantrel::String;

namespace {

std::string Profile(const std::string& name, const std::string& extra = std::string()) {
    return "<IntegrationProfileAdd" + extra + "><Name>" + name + "</Name></IntegrationProfileAdd>";
}

} // namespace

class ApiDispatchTest : public ApiDbTest {
protected:
    long long Profiles() { return Count(u"FROM IntegrationProfile"); }
};

// Three commands, the second failing: stop runs the first only, continue all three, rollback
// none of them in the end.
TEST_P(ApiDispatchTest, ThePoliciesOnAFailedCommand) {
    if (IsSkipped())
        return;
    ASSERT_EQ(Results(LogIn()), (std::vector<std::string>{"LoginActionRs 0"}));
    const std::string three =
        Profile("One", " commandId=\"a\"") + "<IntegrationProfileAdd/>" + Profile("Three");

    EXPECT_EQ(
        Results(Send(three, "stop")),
        (std::vector<std::string>{"IntegrationProfileAddRs 0", "IntegrationProfileAddRs 2005"}));
    EXPECT_EQ(Profiles(), 1);
    database->Exec(u"DELETE FROM IntegrationProfile");

    EXPECT_EQ(Results(Send(three, "continue")),
              (std::vector<std::string>{"IntegrationProfileAddRs 0", "IntegrationProfileAddRs 2005",
                                        "IntegrationProfileAddRs 0"}));
    EXPECT_EQ(Profiles(), 2);
    database->Exec(u"DELETE FROM IntegrationProfile");

    const std::string answer = Send(three, "Rollback");
    EXPECT_EQ(Results(answer), (std::vector<std::string>{"IntegrationProfileAddRs 2010",
                                                         "IntegrationProfileAddRs 2005"}));
    // The cancelled one answers without its data, its commandId after its status.
    EXPECT_NE(answer.find("<IntegrationProfileAddRs statusCode=\"2010\" statusMessage=\"The "
                          "command was cancelled because of errors in another command in the "
                          "transaction\" statusSeverity=\"Error\" commandId=\"a\">"
                          "</IntegrationProfileAddRs>"),
              std::string::npos)
        << answer;
    EXPECT_NE(answer.find("statusMessage=\"Required tag missing: Name\""), std::string::npos);
    EXPECT_EQ(Profiles(), 0);

    // Without a failure a rollback request keeps everything and answers every result whole.
    const std::string kept = Send(Profile("One") + Profile("Two"), "rollback");
    EXPECT_EQ(Results(kept),
              (std::vector<std::string>{"IntegrationProfileAddRs 0", "IntegrationProfileAddRs 0"}));
    EXPECT_NE(kept.find("<Name>Two</Name>"), std::string::npos);
    EXPECT_EQ(Profiles(), 2);
    // An empty request commits nothing and answers no results.
    EXPECT_EQ(Send("", "rollback"),
              "<Response statusCode=\"0\" statusMessage=\"Success\" statusSeverity=\"Info\"/>");
}

// A database failure reaches the client as a reference to the log, never as the driver's
// text or the statement.
TEST_P(ApiDispatchTest, ADatabaseFailureAnswersAReferenceOnly) {
    if (IsSkipped())
        return;
    ASSERT_EQ(Results(LogIn()), (std::vector<std::string>{"LoginActionRs 0"}));
    database->Exec(GetParam() == Product::PostgreSQL ? u"DROP TABLE IntegrationProfile CASCADE"
                                                     : u"DROP TABLE IntegrationProfile");
    const std::string answer = Send(Profile("Lost"));
    EXPECT_EQ(Results(answer), (std::vector<std::string>{"IntegrationProfileAddRs 2000"}));
    EXPECT_NE(answer.find("The server could not complete the request. Reference "),
              std::string::npos)
        << answer;
    std::string lower = answer;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* leak : {"select", "integrationprofile ", "no such", "relation"})
        EXPECT_EQ(lower.find(leak), std::string::npos) << leak << " in " << answer;
}

// An Id assigned to a name is seen by the commands after, in every policy.
TEST_P(ApiDispatchTest, AssignedIdsReachTheLaterCommands) {
    if (IsSkipped())
        return;
    ASSERT_EQ(Results(LogIn()), (std::vector<std::string>{"LoginActionRs 0"}));
    int round = 0;
    for (const char* mode : {"continue", "stop", "rollback"}) {
        SCOPED_TRACE(mode);
        const std::string name = "P" + std::to_string(++round);
        const std::string answer =
            Send(Profile(name, " assignId=\"new\"") +
                     "<IntegrationProfileMod><IntegrationProfileRef><Id>#new</Id>"
                     "</IntegrationProfileRef><Description>changed</Description>"
                     "</IntegrationProfileMod>",
                 mode);
        EXPECT_EQ(Results(answer), (std::vector<std::string>{"IntegrationProfileAddRs 0",
                                                             "IntegrationProfileModRs 0"}));
        EXPECT_EQ(Stored(u"IntegrationProfile", u"Description",
                         WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(
                                                 Vantrel::Utf8ToWide(name.c_str())))),
                  "changed");
    }
    // A name no command assigned is no Id.
    EXPECT_EQ(Results(Send("<IntegrationProfileDel><IntegrationProfileRef><Id>#none</Id>"
                           "</IntegrationProfileRef></IntegrationProfileDel>")),
              (std::vector<std::string>{"IntegrationProfileDelRs 2016"}));
}

TEST_P(ApiDispatchTest, CommandsNotOfferedYetSaySo) {
    if (IsSkipped())
        return;
    // A command of the latest version whose handler is still missing, if any is.
    std::string name;
    for (const VApiHandler::CommandRow& row : VApiHandler::GetCommandTable())
        if (row.handler == &VApiHandler::CommandNotAvailable && row.lastVersion == 7 &&
            name.empty())
            name = Vantrel::WideToUtf8(row.name).GetText();
    if (name.empty())
        GTEST_SKIP() << "every command has its handler";
    ASSERT_EQ(Results(LogIn()), (std::vector<std::string>{"LoginActionRs 0"}));
    const std::string answer = Send("<" + name + "/>");
    EXPECT_NE(answer.find("<" + name +
                          "Rs statusCode=\"2000\" statusMessage=\"An unexpected error "
                          "occured: 0: action &apos;" +
                          name + "&apos; is not available\""),
              std::string::npos)
        << answer;
}

// Changes need "IntegrationSetup" (or "GeneralImport"); reading does not.
TEST_P(ApiDispatchTest, ChangesNeedTheRightToSetUpIntegrations) {
    if (IsSkipped())
        return;
    ASSERT_EQ(Results(LogIn("ella", "Ella-pass-1")), (std::vector<std::string>{"LoginActionRs 0"}));
    const std::string mapping = "<ApplicationKey>k</ApplicationKey><ObjectType>User</ObjectType>"
                                "<ZVNObjectKey>3</ZVNObjectKey>"
                                "<ApplicationObjectKey>U-3</ApplicationObjectKey>";
    EXPECT_EQ(
        Results(Send(Profile("Mine") + "<ObjectKeyMappingAdd>" + mapping +
                     "</ObjectKeyMappingAdd><ObjectKeyMappingDel>" + mapping +
                     "</ObjectKeyMappingDel><IntegrationProfileQuery><SearchParam/>"
                     "</IntegrationProfileQuery><ObjectKeyMappingQuery><SearchParam/>"
                     "</ObjectKeyMappingQuery>")),
        (std::vector<std::string>{"IntegrationProfileAddRs 2009", "ObjectKeyMappingAddRs 2009",
                                  "ObjectKeyMappingDelRs 2009", "IntegrationProfileQueryRs 0",
                                  "ObjectKeyMappingQueryRs 0"}));
    EXPECT_EQ(Profiles(), 0);
    // Every right of the API at once.
    database->Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (2, 1027)");
    ASSERT_EQ(Results(LogIn("ella", "Ella-pass-1")), (std::vector<std::string>{"LoginActionRs 0"}));
    EXPECT_EQ(Results(Send(Profile("Mine"))),
              (std::vector<std::string>{"IntegrationProfileAddRs 0"}));
}

INSTANTIATE_PRODUCTS(ApiDispatchTest);
