// A 2.1 company moved with the command-line front end into an empty database of each product,
// then served: the people of each old user type sign in through the sign-in page with the
// passwords they had and see their own timesheets.
#include "app/E2eDbSupport.h"
#include "data/sources/DbTestDatabases.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

const std::string kListening = "listening on address";

std::string ReadSource(const char* name) {
    return ReadFile(fs::path(ZQ_SOURCE_DIR) / "tests" / "migrator" / "sources" / name);
}

class E2eDbMigrateOldRelease : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        home = OpenTemporaryFolder("zq-oldrel");
        port = FreeLoopbackPort();
    }
    void TearDown() override {
        program.reset();
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }

    // Migrates the source into the destination that the server of this product will use; the
    // front end's exit status.
    int Migrate(const std::string& sourceScript, bool keepDestination = false) {
        sourceText = sourceScript;
        source = std::make_unique<TestDatabase>(Product::SQLite, TestScripts{sourceText.c_str()});
        std::string to;
        if (GetParam() == Product::SQLite) {
            to = "DRIVER=SQLite3;Database=" + (home / "company.db").string();
        } else {
            if (!keepDestination)
                destination = std::make_unique<TestDatabase>(Product::PostgreSQL);
            to = Vantrel::WideToUtf8(destination->ConnectionString()).GetText();
        }
        BackgroundProgram move(
            {ZQMIGRATE_PATH, Vantrel::WideToUtf8(source->ConnectionString()).GetText(), to}, {},
            home / "migrate.txt");
        return move.Wait(180s);
    }
    std::string MigrateOutput() { return ReadFile(home / "migrate.txt"); }

    // Starts the run script's server on the destination; with a text, waits for it in the log
    // instead of for the server to listen.
    bool Serve(const std::string& awaited = std::string()) {
        std::vector<std::pair<std::string, std::string>> environment{
            {"ZQ_PROGRAM", ZQSERVER_PATH},
            {"ZQ_SCRIPTS", ZQ_CATALOGUE_OUT},
            {"ZQ_HOME", home.string()},
            {"ZQ_PORT", std::to_string(port)},
            {"ZQ_ADDRESS", "127.0.0.1"},
            {"ZQ_DB", GetParam() == Product::SQLite ? "sqlite" : "postgresql"}};
        if (GetParam() == Product::PostgreSQL) {
            const std::string connection =
                Vantrel::WideToUtf8(destination->ConnectionString()).GetText();
            const size_t at = connection.find("Database=") + 9;
            const std::string name = connection.substr(at, connection.find(';', at) - at);
            environment.emplace_back(
                "ZQ_PG", "host=" + EnvOr("ZQ_PG_HOST", "127.0.0.1") +
                             " port=" + EnvOr("ZQ_PG_PORT", "5432") + " dbname=" + name +
                             " user=" + EnvOr("ZQ_PG_USER", "postgres") + " password=unused");
        }
        program = std::make_unique<BackgroundProgram>(
            std::vector<std::string>{"/bin/bash", ZQ_SOURCE_DIR "/tools/serve.sh"}, environment,
            home / "output.txt");
        const fs::path log = home / "log" / "zqserver.log";
        if (!awaited.empty() && GetParam() == Product::PostgreSQL)
            return WaitForText(log, awaited, 120s, program.get());
        if (!WaitForText(log, kListening, 180s, program.get()) || !WaitForPort(port))
            return false;
        WarmUp(port, "/zq.exe");
        // The SQLite company list opens the company at its first request.
        return awaited.empty() || WaitForText(log, awaited, 60s, program.get());
    }
    std::string ServerOutput() {
        return ReadFile(home / "log" / "zqserver.log") + ReadFile(home / "output.txt");
    }

    fs::path home;
    int port = 0;
    std::string sourceText;
    std::unique_ptr<TestDatabase> source;
    std::unique_ptr<TestDatabase> destination;
    std::unique_ptr<BackgroundProgram> program;
};

// Signs in on the sign-in page; the main page then names the login.
bool SignIn(Browser& browser, const std::string& login, const std::string& password) {
    browser.Get("/zq.exe");
    browser.PostForm("module=login&userid=" + login + "&userpass=" + password);
    return browser.Get("/zq.exe?nextpage=main").body.find("<strong>" + login + "</strong>") !=
           std::string::npos;
}

// The texts of the other cells of the list's row that begins with the period, space-separated.
std::string RowOf(const std::string& page, const std::string& period) {
    const size_t start = page.find(period + "</a>");
    if (start == std::string::npos)
        return "(no row)";
    const std::string row = page.substr(start, page.find("</tr>", start) - start);
    std::string cells;
    for (size_t at = row.find("<td>"); at != std::string::npos; at = row.find("<td>", at + 4)) {
        const size_t end = row.find("</td>", at);
        cells += (cells.empty() ? "" : " ") + row.substr(at + 4, end - at - 4);
    }
    return cells;
}

TEST_P(E2eDbMigrateOldRelease, People2xOfEveryUserTypeSignInAndSeeTheirSheets) {
    ASSERT_EQ(Migrate(ReadSource("Release21Company.sql")), 0) << MigrateOutput();
    ASSERT_TRUE(Serve()) << ServerOutput();
    // The copy is used as it is.
    EXPECT_EQ(ServerOutput().find("== creating"), std::string::npos) << ServerOutput();

    // 2.x compared passwords without regard to case and kept them in capitals.
    struct Person {
        const char* login;
        const char* password;
        const char* page;  // a page the old user type let them use
        const char* shows; // what that page shows them
    };
    const Person people[] = {
        // A timesheet user: their periods with the hours entered.
        {"ann", "ANN-PW", "timesheets/list", "13.75"},
        // A project leader, who also supervised ann.
        {"lee", "LEE-PW", "timesheets/list", "<table"},
        // A user with reports only besides the expenses every 2.x user had.
        {"rita", "RITA-PW", "main", "<strong>rita</strong>"},
    };
    for (const Person& person : people) {
        SCOPED_TRACE(person.login);
        Browser browser(port);
        ASSERT_TRUE(SignIn(browser, person.login, person.password)) << browser.Bodies();
        EXPECT_EQ(browser.Bodies().find("This account has no permissions"), std::string::npos);
        const Response page = browser.Get(std::string("/zq.exe?nextpage=") + person.page);
        EXPECT_NE(page.status.find(" 200 "), std::string::npos) << page.status;
        EXPECT_NE(page.body.find(person.shows), std::string::npos) << page.body;
    }
    {
        Browser browser(port);
        EXPECT_FALSE(SignIn(browser, "ann", "not-her-password"));
    }
    // ann's two weeks are hers, with their hours and approval states.
    Browser ann(port);
    ASSERT_TRUE(SignIn(ann, "ann", "ANN-PW"));
    const std::string list = ann.Get("/zq.exe?nextpage=timesheets/list").body;
    EXPECT_EQ(RowOf(list, "June 1, 2003 - June 7, 2003"), "Approved 13.75") << list;
    EXPECT_EQ(RowOf(list, "June 8, 2003 - June 14, 2003"), "Waiting for approval 3.00") << list;
    EXPECT_EQ(program->Stop(), 0);
}

TEST_P(E2eDbMigrateOldRelease, People3xAnd4xSignInWithTheirRolesAndSeeTheirSheets) {
    // Each company's people hold the roles their release shipped; zoe's password is not ASCII.
    struct Release {
        const char* tables;
        const char* company;
        const char* approved; // ann's approved week: its time, and in 4.x a day off
        const char* open;     // zoe's open week: in 3.3 with her payroll hours and a second line
    };
    const Release releases[] = {
        {"Release33Tables.sql", "Release33Company.sql", "Approved 7.50", "Open 6.25"},
        {"Release45Tables.sql", "Release45Company.sql", "Approved 15.50", "Open 2.25"},
        {"Release49Tables.sql", "Release49Company.sql", "Approved 15.50", "Open 2.25"}};
    for (const Release& release : releases) {
        SCOPED_TRACE(release.company);
        std::error_code ignored;
        fs::remove(home / "company.db", ignored);
        const int status = Migrate(ReadSource(release.tables) + ReadSource(release.company));
        // The run changed rows (renamed names, grants left out) and says so with status 1.
        ASSERT_EQ(status, 1) << MigrateOutput();
        ASSERT_TRUE(Serve()) << ServerOutput();

        struct Person {
            const char* login;
            const char* password; // as the form sends it
        };
        for (const Person& person : {Person{"root", "rootpw"}, Person{"ann", "secret1"},
                                     Person{"bob", "secret2"}, Person{"zoe", "p%C3%A4ssword"}}) {
            SCOPED_TRACE(person.login);
            Browser browser(port);
            EXPECT_TRUE(SignIn(browser, person.login, person.password)) << browser.Bodies();
            EXPECT_EQ(browser.Bodies().find("This account has no permissions"), std::string::npos);
        }
        // Ann's weeks with their states and hours, zoe's open week with hers.
        Browser ann(port);
        ASSERT_TRUE(SignIn(ann, "ann", "secret1"));
        const std::string list = ann.Get("/zq.exe?nextpage=timesheets/list").body;
        EXPECT_EQ(RowOf(list, "March 2, 2026 - March 8, 2026"), release.approved) << list;
        EXPECT_EQ(list.find("Error:"), std::string::npos) << list;
        EXPECT_EQ(RowOf(list, "March 9, 2026 - March 15, 2026"), "Waiting for approval 4.00")
            << list;
        Browser zoe(port);
        ASSERT_TRUE(SignIn(zoe, "zoe", "p%C3%A4ssword"));
        const std::string hers = zoe.Get("/zq.exe?nextpage=timesheets/list").body;
        EXPECT_EQ(RowOf(hers, "March 9, 2026 - March 15, 2026"), release.open) << hers;
        EXPECT_EQ(hers.find("Error:"), std::string::npos) << hers;
        EXPECT_EQ(RowOf(hers, "March 2, 2026 - March 8, 2026"), "(no row)") << hers;
        // Her supervisor finds ann's waiting week among his approvals.
        Browser bob(port);
        ASSERT_TRUE(SignIn(bob, "bob", "secret2"));
        const Response approvals = bob.Get("/zq.exe?nextpage=timesheets/approvals");
        EXPECT_NE(approvals.status.find(" 200 "), std::string::npos) << approvals.status;
        const size_t waiting = approvals.body.find("March 9, 2026 - March 15, 2026</a>");
        EXPECT_NE(waiting, std::string::npos) << approvals.body;
        EXPECT_NE(approvals.body.rfind("Lee", waiting), std::string::npos) << approvals.body;
        EXPECT_EQ(program->Stop(), 0);
        program.reset();
        destination.reset();
    }
}

TEST_P(E2eDbMigrateOldRelease, TheServerRefusesWhatAFailed2xRunLeftAndARerunCompletesIt) {
    // A task of a project the company lacks stops the run after its people and projects.
    const std::string company = ReadSource("Release21Company.sql");
    ASSERT_NE(Migrate(company + "INSERT INTO TaskInfo VALUES (2, 77, 'Orphan task', NULL, 0, "
                                "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'T2');"),
              0)
        << MigrateOutput();
    EXPECT_NE(MigrateOutput().find("Parent ID for Task could not be found."), std::string::npos)
        << MigrateOutput();
    const std::string refusal = "destination of an unfinished migration";
    EXPECT_TRUE(Serve(refusal)) << ServerOutput();
    if (GetParam() == Product::SQLite) {
        Browser refused(port);
        EXPECT_FALSE(SignIn(refused, "ann", "ANN-PW"));
    }
    program->Stop();

    // The same company, whole, into the same destination.
    ASSERT_EQ(Migrate(company, true), 0) << MigrateOutput();
    ASSERT_TRUE(Serve()) << ServerOutput();
    Browser ann(port);
    EXPECT_TRUE(SignIn(ann, "ann", "ANN-PW")) << ann.Bodies();
    EXPECT_EQ(program->Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Products, E2eDbMigrateOldRelease,
                         testing::Values(Product::SQLite, Product::PostgreSQL),
                         [](const testing::TestParamInfo<Product>& info) {
                             return info.param == Product::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
