// The page road of the server program for a visitor who has not signed in, on a company
// database of each product: the pages it may see, the sign-in page in place of every other,
// the server's own pages, and posted fields that try to write system settings.
#include "AppTestSupport.h"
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
        server = std::make_unique<ServerProcess>(UniqueServiceName(), "",
                                                 "[FOLDERS]\nFILETEMPLATES=" ZQ_SOURCE_DIR
                                                 "/templates\nCUSTOMTEMPLATES=" +
                                                     custom.Path() + "\n");
        if (GetParam() == Product::SQLite) {
            server->AddCompany("acme");
            Exec("sqlite3 '" + (server->GetFolder() / "acme.db").string() +
                 "' \"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
                 "('LoginDllFilename', 'kept.so')\"");
        } else {
            company = std::make_unique<NewCompanyDatabase>(Product::PostgreSQL);
            company->AddSystemInformation();
            company->Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
                          u"('LoginDllFilename', 'kept.so')");
            server->CreateListDatabase();
            Exec("sqlite3 '" + (server->GetFolder() / "list.db").string() +
                 "' \"INSERT INTO Company (CompanyKey, Driver, ConnectionString, Disabled) "
                 "VALUES ('acme', 'PostgreSQL Unicode', '" +
                 Vantrel::WideToUtf8(company->ConnectionString()).GetText() + "', 0)\"");
        }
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
    Response Page(const std::string& query) {
        return Fetch(server->GetPort(), "/acme/zq.exe?" + query);
    }

    TempFolder custom;
    std::unique_ptr<NewCompanyDatabase> company;
    std::unique_ptr<ServerProcess> server;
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

INSTANTIATE_TEST_SUITE_P(Products, E2ePageRoad,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
