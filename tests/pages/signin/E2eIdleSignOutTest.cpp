// A session signed out, through the server program with the product's pages: the page of its
// next request after an idle time, and the answer to the sign-out, are the sign-in page of a
// visitor, without the menu of the person who was signed in.
#include "pages/E2eCompanyPages.h"

#include <chrono>
#include <thread>

using namespace e2e;

class E2eIdleSignOut : public E2eCompanyPages {
protected:
    // The shortest idle time the server takes: a minute.
    void WriteTestPages(const std::filesystem::path&) override {
        EditIni(*m_server, "ALLOWHTTPCONNECT=1\n", "ALLOWHTTPCONNECT=1\nLINGERING=60\n");
    }
};

TEST_P(E2eIdleSignOut, TheNextPageShowsNoMenuOfTheSessionSignedOut) {
    SignIn("olga", "Secret-3");
    const Response before = Get("nextpage=timesheets/list");
    ASSERT_EQ(before.status, "HTTP/1.1 200 OK") << before;
    ASSERT_NE(before.body.find("class=\"menu\""), std::string::npos) << before.body;
    ASSERT_NE(before.body.find("nextpage=timesheets/list"), std::string::npos);

    // Idle past the minute and the monitor's next pass (every 20 seconds).
    std::this_thread::sleep_for(std::chrono::seconds(85));
    const Response after = Get("nextpage=timesheets/list");
    EXPECT_EQ(after.status, "HTTP/1.1 200 OK") << after;
    EXPECT_NE(after.body.find("You have been automatically logged out."), std::string::npos)
        << after.body;
    EXPECT_NE(after.body.find("name=\"userpass\""), std::string::npos) << after.body;
    EXPECT_EQ(after.body.find("class=\"menu\""), std::string::npos) << after.body;
    EXPECT_EQ(after.body.find("class=\"signout\""), std::string::npos) << after.body;
    EXPECT_EQ(after.body.find("nextpage=timesheets/list\""), std::string::npos) << after.body;
    // Signing in again gives the menu back.
    SignIn("olga", "Secret-3");
    EXPECT_NE(Get("nextpage=main").body.find("class=\"menu\""), std::string::npos);
}

// The page that answers the sign-out itself is a visitor's too.
TEST_P(E2eIdleSignOut, TheSignOutAnswerShowsNoMenu) {
    SignIn("olga", "Secret-3");
    ASSERT_NE(Get("nextpage=main").body.find("class=\"menu\""), std::string::npos);
    const Response out = Send("module=logout");
    EXPECT_EQ(out.status, "HTTP/1.1 200 OK") << out;
    EXPECT_NE(out.body.find("name=\"userpass\""), std::string::npos) << out.body;
    EXPECT_EQ(out.body.find("class=\"menu\""), std::string::npos) << out.body;
    EXPECT_EQ(out.body.find("class=\"signout\""), std::string::npos) << out.body;
}

INSTANTIATE_TEST_SUITE_P(Products, E2eIdleSignOut,
                         testing::Values(Product::SQLite, Product::PostgreSQL),
                         [](const testing::TestParamInfo<Product>& info) {
                             return info.param == Product::SQLite ? std::string("SQLite")
                                                                  : std::string("PostgreSQL");
                         });
