// The page road of the server program on a company database of each product: for a visitor,
// the pages it may see, the sign-in page in place of every other, the server's own pages, and
// posted fields that try to write system settings; for a signed-in user, module chains.
#include "base/TempFolder.h"
#include "server/E2eServerSupport.h"

using namespace e2e;

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The test's pages in a custom folder, in front of the server's own templates.
constexpr const char* kLoginPage =
    "login [#loginmessage#][#package#][#_System.Preference.LoginDllFilename#]";

} // namespace

class E2ePageRoad : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        custom.Write("login.vhtml", kLoginPage);
        custom.Write("style.vhtml", "style sheet");
        // The pages that the module chains choose (the server compiles its pages at start), in
        // place of pages of the same names that every signed-in user may see.
        custom.Write("credits.vhtml", "credits [#validuser#]");
        custom.Write("substitutes.vhtml", "other [#validuser#]");
        custom.Write("main.vhtml", "start");
        serviceName = UniqueServiceName();
        server = std::make_unique<ServerProcess>(serviceName, "",
                                                 "[FOLDERS]\nFILETEMPLATES=" ZQ_SOURCE_DIR
                                                 "/templates\nCUSTOMTEMPLATES=" +
                                                     custom.Path() + "\n");
        server->AddCompany(GetParam(), "acme");
        server->CompanyConnection("acme").Exec(u"INSERT INTO SystemPreferences (Name, "
                                               u"PreferenceValue) VALUES ('LoginDllFilename', "
                                               u"'kept.so')");
        ASSERT_TRUE(server->StartServing()) << server->Log();
        WarmUp(server->GetPort(), "/acme/zq.exe");
    }
    void TearDown() override {
        if (server) {
            server->Signal(SIGTERM);
            EXPECT_EQ(server->WaitForExit(), 0) << server->Log();
        }
    }
    static void Exec(const std::string& command) {
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    Response Page(const std::string& query, const std::string& headers = std::string()) {
        return Fetch(server->GetPort(), "/acme/zq.exe?" + query, headers);
    }
    // The form of a page of the session the cookie line brings back, with its form token.
    Response Send(const std::string& form, const std::string& headers) {
        return Post(server->GetPort(), "/acme/zq.exe", "application/x-www-form-urlencoded",
                    tokens.Sign(server->GetPort(), form, headers), headers);
    }
    // Sets the built-in accounts' password and signs in as "admin": the cookie line of the
    // signed-in session.
    std::string SignIn() {
        const std::string cookie = CookieName(serviceName) + "0A";
        auto visitor = Page("").Cookie(cookie);
        EXPECT_TRUE(visitor);
        const std::string line = visitor ? "Cookie: " + cookie + "=" + visitor->first + "\r\n" : "";
        Send("module=setup&passwords=1&%2AAdminPassword=Secret-1", line);
        Response answer = Send("module=login&userid=admin&userpass=Secret-1", line);
        auto session = answer.Cookie(cookie);
        EXPECT_TRUE(session) << answer;
        return session ? "Cookie: " + cookie + "=" + session->first + "\r\n" : "";
    }

    TempFolder custom;
    std::string serviceName;
    std::unique_ptr<ServerProcess> server;
    // The sign-in page is the test's own: the first-run setup page gives the tokens.
    FormTokens tokens{"/acme/zq.exe?nextpage=setup/passwords&donotremember=1"};
};

TEST_P(E2ePageRoad, AVisitorSeesOpenPagesAndOtherwiseTheSignInPage) {
    const std::string loggedOut = "You have been automatically logged out.";
    struct Case {
        const char* query;
        std::string body;
    };
    const Case cases[] = {
        {"", "login [#loginmessage#][#package#][kept.so]"},
        {"nextpage=style", "style sheet"},
        {"nextpage=admin/listusers", "login [" + loggedOut + "][#package#][kept.so]"},
        {"nextpage=packages/kestrix/main", "login [" + loggedOut + "][kestrix][kept.so]"},
        // Page modules wait for a signed-in session; so do images and report content.
        {"module=credits", "login [" + loggedOut + "][#package#][kept.so]"},
        {"module=note&module1=credits&donothing=credits",
         "login [" + loggedOut + "][#package#][kept.so]"},
        {"statusgif=1", "login [#loginmessage#][#package#][kept.so]"},
        {"directContent=pdf", "login [#loginmessage#][#package#][kept.so]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        Response answer = Page(c.query);
        EXPECT_EQ(answer.status, "HTTP/1.1 200 OK") << answer;
        EXPECT_EQ(answer.Header("Cache-Control"), "No-Cache") << answer;
        EXPECT_EQ(answer.body, c.body) << answer;
    }

    // The server's own page after signing out, in the language of the company database.
    Response jump = Page("nextpage=jumphtml");
    EXPECT_TRUE(Has(jump.body, "<title>One moment, please</title>")) << jump;
    EXPECT_TRUE(Has(jump.body, "url=zq.exe?nextpage=login")) << jump;
    EXPECT_TRUE(Has(jump.body, "href=\"/site.css\"")) << jump;
}

TEST_P(E2ePageRoad, PostedFieldsCannotWriteSystemSettings) {
    for (const char* body :
         {"_System.Preference.LoginDllFilename=x", "*_System.Preference.LoginDllFilename=x",
          "$_SYSTEM.Preference.LoginDllFilename=x", "assign=_System.Preference.LoginDllFilename,x",
          "$assign=_System.Preference.LoginDllFilename,x"}) {
        SCOPED_TRACE(body);
        Response answer =
            Post(server->GetPort(), "/acme/zq.exe", "application/x-www-form-urlencoded", body);
        EXPECT_EQ(answer.body, "login [#loginmessage#][#package#][kept.so]") << answer;
    }
    EXPECT_EQ(Page("").body, "login [#loginmessage#][#package#][kept.so]");
}

TEST_P(E2ePageRoad, PagesGoOutWithTheirLengthOnAKeptConnection) {
    const int fd = Connect(server->GetPort());
    ASSERT_GE(fd, 0);
    for (const char* page : {"style", "admin/listusers", "style"}) {
        SCOPED_TRACE(page);
        SendAll(fd, std::string("GET /acme/zq.exe?nextpage=") + page +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Keep-Alive\r\n\r\n");
        Response answer = Parse(ReceiveResponse(fd));
        EXPECT_EQ(answer.Header("Connection"), "keep-alive") << answer;
        EXPECT_EQ(answer.Header("Content-length"), std::to_string(answer.body.size())) << answer;
    }
    ::close(fd);
}

TEST_P(E2ePageRoad, ModuleChainsOfASignedInUser) {
    const std::string cookie = SignIn();
    ASSERT_FALSE(cookie.empty());
    struct Case {
        const char* query;
        const char* body;
    };
    const Case cases[] = {
        // The successors come from module1, module2, ... while no module has chosen a page; a
        // module of no name does nothing.
        {"module=verifyuser&UserId=admin&Password=Secret-1&module1=nosuch&module2=credits",
         "credits [1]"},
        // A gap ends the chain: then the posted next page, else the current page.
        {"module=verifyuser&UserId=admin&Password=x&module2=credits&nextpage=substitutes",
         "other [0]"},
        {"module=verifyuser&UserId=admin&Password=x&module2=credits", "start"},
        // donothing: a value replaces the module's page, empty keeps the current page.
        {"module=credits&donothing=substitutes", "other [#validuser#]"},
        {"module=credits&donothing=", "start"},
        {"module=credits&donothing.x=4", "start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        // The page to come back to.
        ASSERT_EQ(Page("nextpage=main", cookie).body, "start");
        Response answer = Send(c.query, cookie);
        EXPECT_EQ(answer.status, "HTTP/1.1 200 OK") << answer;
        EXPECT_EQ(answer.body, c.body) << answer;
    }
    // A module run without its function is the client's error, on the error page that names
    // the module.
    Response missing = Send("module=quickbooks", cookie);
    EXPECT_EQ(missing.status, "HTTP/1.1 400 Bad Request") << missing;
    EXPECT_FALSE(Has(missing.body, "Server Error")) << missing;
    EXPECT_TRUE(Has(missing.body, "Function name not supplied to module &#39;QuickBooks&#39;."))
        << missing;
}

INSTANTIATE_TEST_SUITE_P(Products, E2ePageRoad,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
