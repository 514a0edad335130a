// A company that ran on SQLite moved to PostgreSQL with the command-line front end, and a server
// started on the copy: the people whose passwords were set on SQLite sign in with them there.
#include "app/E2eDbSupport.h"
#include "data/sources/DbTestDatabases.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

const std::string kListening = "listening on address";

class E2eDbMoveCompany : public testing::Test {
protected:
    void SetUp() override {
        if (!PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        home = OpenTemporaryFolder("zq-move");
        port = FreeLoopbackPort();
    }
    void TearDown() override {
        program.reset();
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }

    // Starts the run script's server on the database; true once it listens.
    bool Serve(const std::vector<std::pair<std::string, std::string>>& database) {
        std::vector<std::pair<std::string, std::string>> environment{
            {"ZQ_PROGRAM", ZQSERVER_PATH},
            {"ZQ_SCRIPTS", ZQ_CATALOGUE_OUT},
            {"ZQ_HOME", home.string()},
            {"ZQ_PORT", std::to_string(port)},
            {"ZQ_ADDRESS", "127.0.0.1"}};
        environment.insert(environment.end(), database.begin(), database.end());
        std::error_code ignored;
        fs::remove(home / "log" / "zqserver.log", ignored);
        program = std::make_unique<BackgroundProgram>(
            std::vector<std::string>{"/bin/bash", ZQ_SOURCE_DIR "/tools/serve.sh"}, environment,
            home / ("output" + std::to_string(++runs) + ".txt"));
        if (!WaitForText(home / "log" / "zqserver.log", kListening, 180s, program.get()) ||
            !WaitForPort(port))
            return false;
        WarmUp(port, "/zq.exe");
        return true;
    }
    std::string Output() { return ReadFile(home / ("output" + std::to_string(runs) + ".txt")); }

    fs::path home;
    int port = 0;
    int runs = 0;
    std::unique_ptr<BackgroundProgram> program;
};

TEST_F(E2eDbMoveCompany, PeopleSignInOnThePostgreSQLCopyWithTheirPasswords) {
    ASSERT_TRUE(Serve({{"ZQ_DB", "sqlite"}})) << Output();
    ASSERT_TRUE(Browser(port).SetUpAndSignIn("Moved-Secret-3"));
    ASSERT_EQ(program->Stop(), 0);
    const std::string company = (home / "company.db").string();
    const std::string stored =
        AdminConnection(Vantrel::AnsiToWide(("DRIVER=SQLite3;Database=" + company).c_str()))
            .Rows(u"SELECT Password FROM Login WHERE LoginName = 'admin'")
            .at(0);
    // A slow salted digest, not the old MD5 form.
    EXPECT_NE(stored.size(), 32u);
    EXPECT_FALSE(stored.empty());

    TestDatabase database(Product::PostgreSQL);
    BackgroundProgram move({ZQMIGRATE_PATH, "DRIVER=SQLite3;Database=" + company,
                            Vantrel::WideToUtf8(database.ConnectionString()).GetText()},
                           {}, home / "move.txt");
    ASSERT_EQ(move.Wait(120s), 0) << ReadFile(home / "move.txt");
    EXPECT_NE(ReadFile(home / "move.txt").find("Update Complete"), std::string::npos);
    EXPECT_EQ(database.Kept().Rows(u"SELECT Password FROM Login WHERE LoginName = 'admin'"),
              std::vector<std::string>{stored});

    const std::string connection = Vantrel::WideToUtf8(database.ConnectionString()).GetText();
    const size_t at = connection.find("Database=") + 9;
    const std::string name = connection.substr(at, connection.find(';', at) - at);
    ASSERT_TRUE(Serve({{"ZQ_DB", "postgresql"},
                       {"ZQ_PG", "host=" + EnvOr("ZQ_PG_HOST", "127.0.0.1") + " port=" +
                                     EnvOr("ZQ_PG_PORT", "5432") + " dbname=" + name + " user=" +
                                     EnvOr("ZQ_PG_USER", "postgres") + " password=unused"}}))
        << Output();
    // The copy is used as it is.
    EXPECT_EQ(Output().find("== creating"), std::string::npos) << Output();
    EXPECT_FALSE(Browser(port).SignIn("Not-The-Secret"));
    Browser browser(port);
    EXPECT_TRUE(browser.SignIn("Moved-Secret-3")) << browser.Bodies();
    EXPECT_EQ(program->Stop(), 0);
}

} // namespace
