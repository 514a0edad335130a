// The session and application commands of the XML API on both products: the road of an
// application from its hello to a login, the refusals on the way, the sign-in throttle, the
// session's queries and the host's.
#include "ApiDbFixture.h"

#include "app/VLoginThrottle.h"
#include "business/base/VBLClock.h"
#include "business/people/VBLPassword.h"

using Vantrel::String;

class ApiSessionCommandsTest : public ApiDbTest {
protected:
    // The banners are made from the time: a clock that stands still until the test moves it.
    void SetUp() override {
        previous = VBLClock::Install(&clock);
        ApiDbTest::SetUp();
    }
    void TearDown() override {
        ApiDbTest::TearDown();
        VBLClock::Install(previous);
    }
    VBLFixedClock clock{sql_datetime(2026, 3, 5, 9, 30, 0)};
    const VBLClock* previous = nullptr;
};

TEST_P(ApiSessionCommandsTest, TheLoginRoadOfAnApplication) {
    if (IsSkipped())
        return;
    // Nothing to log in to before the application says hello.
    EXPECT_EQ(Results(Send("<LoginAction><ApplicationPassword>x</ApplicationPassword>" +
                           Credentials("admin", "Admin-pass-1") + "</LoginAction>")),
              (std::vector<std::string>{"LoginActionRs 2019"}));
    std::string answer = Send("<HelloAction><ApplicationName>Acme Sync</ApplicationName>"
                              "</HelloAction>");
    EXPECT_EQ(Element(answer, "ApplicationStatus"), "Unrecognized");
    EXPECT_EQ(Element(answer, "Banner").rfind("Orvane (", 0), 0u) << answer;

    EXPECT_EQ(Results(Send("<RegisterApplicationAction><Password>app-secret</Password>"
                           "</RegisterApplicationAction>")),
              (std::vector<std::string>{"RegisterApplicationActionRs 0"}));
    // Stored sealed, never as it was given.
    const std::string stored =
        Stored(u"IntegrationApplication", u"Password",
               WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(u"Acme Sync")));
    EXPECT_EQ(stored.rfind("$sb1$", 0), 0u) << stored;
    EXPECT_EQ(Results(Send("<RegisterApplicationAction><Password>again</Password>"
                           "</RegisterApplicationAction>")),
              (std::vector<std::string>{"RegisterApplicationActionRs 2017"}));
    std::string banner = Hello();
    EXPECT_EQ(Element(Send("<HelloAction><ApplicationName>acme sync</ApplicationName>"
                           "</HelloAction>"),
                      "ApplicationStatus"),
              "Pending");
    banner = Hello();
    const std::string login = "<ApplicationPassword>" + ApplicationPassword(banner, "app-secret") +
                              "</ApplicationPassword>";
    EXPECT_EQ(Results(Send("<LoginAction>" + login + Credentials("admin", "Admin-pass-1") +
                           "</LoginAction>")),
              (std::vector<std::string>{"LoginActionRs 2020"}));

    // Authorised only by a user who may set up integrations, with the right password, whose
    // account is not disabled.
    struct Case {
        std::string credentials;
        const char* result;
    };
    const Case authorisations[] = {
        {Credentials("ella", "Ella-pass-1"), "AuthorizeApplicationActionRs 2009"},
        {Credentials("dan", "Dan-pass-1"), "AuthorizeApplicationActionRs 2013"},
        {Credentials("admin", "wrong"), "AuthorizeApplicationActionRs 2012"},
        // An unknown name tells no more than a wrong password.
        {Credentials("nobody", "x"), "AuthorizeApplicationActionRs 2012"},
        {Credentials("admin", "Admin-pass-1") + "<SubstituteUserRef><Id>3</Id></SubstituteUserRef>",
         "AuthorizeApplicationActionRs 2000"},
        {Credentials("admin", "Admin-pass-1"), "AuthorizeApplicationActionRs 0"},
    };
    for (const Case& c : authorisations)
        EXPECT_EQ(Results(Send("<AuthorizeApplicationAction>" + c.credentials +
                               "</AuthorizeApplicationAction>")),
                  (std::vector<std::string>{c.result}))
            << c.credentials;
    EXPECT_EQ(Element(Send("<HelloAction><ApplicationName>Acme Sync</ApplicationName>"
                           "</HelloAction>"),
                      "ApplicationStatus"),
              "Authorized");

    // The answer of an older banner no longer matches; the right one is accepted in either
    // case of its digits.
    const std::string oldAnswer = ApplicationPassword(banner, "app-secret");
    clock.Advance(0, 1);
    banner = Hello();
    EXPECT_EQ(banner, "Orvane (March 5, 2026 09:30:01)");
    const Case logins[] = {
        {"<ApplicationPassword>" + oldAnswer + "</ApplicationPassword>" +
             Credentials("admin", "Admin-pass-1"),
         "LoginActionRs 2021"},
        {"<ApplicationPassword>" + ApplicationPassword(banner, "other") + "</ApplicationPassword>" +
             Credentials("admin", "Admin-pass-1"),
         "LoginActionRs 2021"},
        {"<ApplicationPassword>" + ApplicationPassword(banner, "app-secret") +
             "</ApplicationPassword>" + Credentials("admin", "Admin-pass-2"),
         "LoginActionRs 2012"},
        {"<ApplicationPassword>" + ApplicationPassword(banner, "app-secret") +
             "</ApplicationPassword>" + Credentials("dan", "Dan-pass-1"),
         "LoginActionRs 2013"},
        {"<ApplicationPassword>" + ApplicationPassword(banner, "app-secret") +
             "</ApplicationPassword>" + Credentials("admin", "Admin-pass-1") +
             "<SubstituteUserRef><Id>3</Id></SubstituteUserRef>",
         "LoginActionRs 2000"},
    };
    for (const Case& c : logins)
        EXPECT_EQ(Results(Send("<LoginAction>" + c.credentials + "</LoginAction>")),
                  (std::vector<std::string>{c.result}))
            << c.credentials;
    EXPECT_EQ(Results(Send("<SessionQuery/>")), (std::vector<std::string>{"SessionQueryRs 2007"}));

    // A name that does not exist costs the password hashing that a wrong password costs, and
    // gets the same answer.
    UnknownLoginStoredPassword(); // made once, before the counting
    for (const char* name : {"ella", "nemo"}) {
        const uint64_t before = PasswordHashCount();
        EXPECT_EQ(
            Results(Send("<LoginAction><ApplicationPassword>" +
                         ApplicationPassword(banner, "app-secret") + "</ApplicationPassword>" +
                         Credentials(name, "Wrong-pass-9") + "</LoginAction>")),
            (std::vector<std::string>{"LoginActionRs 2012"}))
            << name;
        EXPECT_EQ(PasswordHashCount() - before, 1u) << name;
    }

    std::string upper = ApplicationPassword(banner, "app-secret");
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    answer = Send("<LoginAction><ApplicationPassword>" + upper + "</ApplicationPassword>" +
                  Credentials("admin", "Admin-pass-1") + "</LoginAction>");
    EXPECT_EQ(Results(answer), (std::vector<std::string>{"LoginActionRs 0"}));
    EXPECT_EQ(Element(answer, "UserId"), "2");

    answer = Send("<SessionQuery/>");
    EXPECT_EQ(Element(answer, "UserId"), "2");
    EXPECT_NE(answer.find("<AccessRightName>IntegrationSetup</AccessRightName>"),
              std::string::npos);
    EXPECT_NE(answer.find("<AccessRightName>ConfigMenu</AccessRightName>"), std::string::npos);
    EXPECT_EQ(answer.find("ActualUserId"), std::string::npos);
    answer = Send("<SessionQuery DetailedInformation=\"0\"/>");
    EXPECT_EQ(answer.find("<Session><UserId>2</UserId></Session>"), answer.find("<Session>"))
        << answer;
    EXPECT_EQ(answer.find("AccessRightName"), std::string::npos);

    EXPECT_EQ(Results(Send("<LogoutAction/><SessionQuery/>")),
              (std::vector<std::string>{"LogoutActionRs 0", "SessionQueryRs 2007"}));
    // Logging out twice is no failure.
    EXPECT_EQ(Results(Send("<LogoutAction/>")), (std::vector<std::string>{"LogoutActionRs 0"}));
}

TEST_P(ApiSessionCommandsTest, TheRootUserLogsInEvenWhenDisabledAndOldDigestsAreRewritten) {
    if (IsSkipped())
        return;
    database->Exec(u"UPDATE UserInfo SET Disabled = 1 WHERE Id = 1");
    std::string answer = LogIn("root", "Root-pass-1");
    EXPECT_EQ(Results(answer), (std::vector<std::string>{"LoginActionRs 0"}));
    // Root holds every action.
    answer = Send("<SessionQuery/>");
    EXPECT_NE(answer.find("<AccessRightName>GeneralImport</AccessRightName>"), std::string::npos);

    const std::string banner = Hello();
    answer = Send("<LoginAction><ApplicationPassword>" + ApplicationPassword(banner, "app-secret") +
                  "</ApplicationPassword>" + Credentials("olga", "Olga-pass-1") + "</LoginAction>");
    EXPECT_EQ(Results(answer), (std::vector<std::string>{"LoginActionRs 0"}));
    const std::string stored = Stored(
        u"Login", u"Password", WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(5)));
    EXPECT_EQ(stored.rfind("$a1$", 0), 0u) << stored;

    // A Windows domain's user: there is no domain here to ask.
    database->Exec(u"UPDATE Login SET Password = '\\\\CORP' WHERE UserId = 5");
    answer = Send("<LoginAction><ApplicationPassword>" + ApplicationPassword(banner, "app-secret") +
                  "</ApplicationPassword>" + Credentials("olga", "Olga-pass-1") + "</LoginAction>");
    EXPECT_EQ(Results(answer), (std::vector<std::string>{"LoginActionRs 2012"}));
}

TEST_P(ApiSessionCommandsTest, AnotherApplicationEndsTheLogin) {
    if (IsSkipped())
        return;
    ASSERT_EQ(Results(LogIn()), (std::vector<std::string>{"LoginActionRs 0"}));
    // The same application again keeps it.
    Hello("ACME SYNC");
    EXPECT_EQ(Results(Send("<SessionQuery/>")), (std::vector<std::string>{"SessionQueryRs 0"}));
    Hello("Other");
    EXPECT_EQ(Results(Send("<SessionQuery/>")), (std::vector<std::string>{"SessionQueryRs 2007"}));
}

TEST_P(ApiSessionCommandsTest, GuessedPasswordsAreHeldBackPerLoginAndAddress) {
    if (IsSkipped())
        return;
    // An address of each product's own: the throttle is the process's.
    const std::string held = GetParam() == Product::SQLite ? "10.9.8.7" : "10.9.7.7";
    client = held;
    ASSERT_EQ(Results(LogIn()), (std::vector<std::string>{"LoginActionRs 0"}));
    const std::string banner = Hello();
    auto login = [&](const std::string& password) {
        return Results(Send("<LoginAction><ApplicationPassword>" +
                            ApplicationPassword(banner, "app-secret") + "</ApplicationPassword>" +
                            Credentials("ella", password) + "</LoginAction>"))
            .front();
    };
    for (int i = 0; i <= VLoginThrottle::freeAttempts; ++i)
        EXPECT_EQ(login("guess"), "LoginActionRs 2012");
    // Held back: the right password is refused unchecked for now, from this address only.
    EXPECT_EQ(login("Ella-pass-1"), "LoginActionRs 2012");
    client = "10.9.8.8";
    EXPECT_EQ(login("Ella-pass-1"), "LoginActionRs 0");
    EXPECT_TRUE(server.log.Has("XML API: the login of \"ella\" from " + held + " refused"));
}

TEST_P(ApiSessionCommandsTest, HostQueryNamesTheServerAndItsVersions) {
    if (IsSkipped())
        return;
    const std::string unique = StoredPreference(u"RandomInstallValue");
    const std::string answer = Send("<HostQuery/>");
    EXPECT_NE(answer.find("<Host><CompanyName>Vantrel Inc.</CompanyName><ProductName>Orvane"
                          "</ProductName><MajorVersion>6</MajorVersion><MinorVersion>7"
                          "</MinorVersion><RevisionVersion>0</RevisionVersion><BuildVersion>8"
                          "</BuildVersion><UniqueId>" +
                          unique +
                          "</UniqueId><SupportedZQAPIVersion>1.1"
                          "</SupportedZQAPIVersion><SupportedZQAPIVersion>6.1"
                          "</SupportedZQAPIVersion><SupportedZQAPIVersion>6.2"
                          "</SupportedZQAPIVersion><SupportedZQAPIVersion>6.5"
                          "</SupportedZQAPIVersion><SupportedZQAPIVersion>6.7"
                          "</SupportedZQAPIVersion><SupportedZQAPIVersion>6.7.4"
                          "</SupportedZQAPIVersion></Host>"),
              std::string::npos)
        << answer;
}

INSTANTIATE_PRODUCTS(ApiSessionCommandsTest);
