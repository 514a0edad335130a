// A company on SQLite moved through Migrator by the installer's actions into each product: into
// a PostgreSQL database it is copied (a destination is needed), a SQLite choice updates the
// source in place. Either way the run reports "0" and names its log.
#include "migrator/MigratorDbSupport.h"
#include "setup/SetupDbSupport.h"
#include "setup/SetupExports.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DbMigrateNow : public testing::TestWithParam<Product> {
protected:
    void SetUp() override { SKIP_WITHOUT_SERVER(); }
};

} // namespace

TEST_P(DbMigrateNow, MovesACompanyFromSQLite) {
    const Product product = GetParam();
    TestDatabase source(Product::SQLite, NewCompany(Product::SQLite));
    source.Kept().Exec(u"UPDATE UserInfo SET LastName = 'Moved by setup'");
    TestDatabase destination(product);
    TemporaryFolder folder;
    TestBlock block(48);
    NameDatabase(block, product, destination);
    block.Set("DLL_MIGRATOR", MIGRATOR_LIBRARY)
        .Set("DLL_SRCDBNAME", ConnectionValue(source, "Database"))
        .Set("MAINDIR", folder.path.string());

    EXPECT_EQ(SrcDbTest(&block), 1) << block.Get("DLL_ERRMSG");
    EXPECT_EQ(block.Get("DLL_ERRMSG"), "0");
    EXPECT_EQ(block.Get("DLL_NEEDDST"), product == Product::SQLite ? "0" : "1");

    EXPECT_EQ(MigrateNow(&block), 1) << block.Get("DLL_ERRMSG");
    EXPECT_EQ(block.Get("DLL_ERRMSG"), "0");
    EXPECT_EQ(block.Get("DLL_CANCELLED"), "0");
    // The log of the process, made by its first migration action, is the one named.
    const std::string logged = ReadText(block.Get("DLL_LOGFILE"));
    EXPECT_NE(logged.find(product == Product::SQLite ? "Completed Update" : "Completed Migration"),
              std::string::npos)
        << logged;
    const TestDatabase& moved = product == Product::SQLite ? source : destination;
    EXPECT_EQ(moved.Direct().Rows(u"SELECT DISTINCT LastName FROM UserInfo"),
              std::vector<std::string>{"Moved by setup"});
}

TEST_P(DbMigrateNow, SetUpFailuresAnswerWithTheirTexts) {
    TestBlock block;
    block.Set("DLL_MIGRATOR", "/no/such/libMigrator.so");
    EXPECT_EQ(SrcDbTest(&block), 0);
    EXPECT_EQ(block.Get("DLL_ERRMSG"), "Could not load migrator dll");
    EXPECT_EQ(MigrateNow(&block), 0);
    block.Set("DLL_MIGRATOR", MIGRATOR_LIBRARY);
    EXPECT_EQ(SrcDbTest(&block), 0);
    EXPECT_EQ(block.Get("DLL_ERRMSG"), "Invalid source server name or database name");
    TestDatabase empty(GetParam());
    TestBlock destination;
    NameDatabase(destination, GetParam(), empty);
    destination.Set("DLL_MIGRATOR", MIGRATOR_LIBRARY).Set("DLL_SRCDBNAME", "/no/such/company.db");
    EXPECT_EQ(DstDbTest(&destination), 0);
    EXPECT_NE(destination.Get("DLL_ERRMSG"), "0");
}

TEST_P(DbMigrateNow, ADestinationThatCannotBeOpenedIsAFailure) {
    // A source of the other product, so that the move needs its destination.
    const Product other = GetParam() == Product::SQLite ? Product::PostgreSQL : Product::SQLite;
    if (other == Product::PostgreSQL && !PostgresAvailable())
        GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
    TestDatabase source(other, NewCompany(other));
    TestDatabase destination(GetParam());
    TemporaryFolder folder;
    TestBlock block(48);
    NameDatabase(block, GetParam(), destination);
    if (GetParam() == Product::SQLite)
        block.Set("DLL_DBNAME", "/nonexistent/dir/company.db");
    else
        block.Set("DLL_UID", "no_such_person").Set("DLL_PWD", "wrong-password");
    block.Set("DLL_MIGRATOR", MIGRATOR_LIBRARY).Set("MAINDIR", folder.path.string());
    if (other == Product::SQLite)
        block.Set("DLL_SRCDBNAME", ConnectionValue(source, "Database"));
    else
        block.Set("DLL_SRCSVRNAME", ServerOf(other))
            .Set("DLL_SRCDBNAME", ConnectionValue(source, "Database"))
            .Set("DLL_SRCUID", EnvOr("ZQ_PG_USER", "postgres"));

    EXPECT_EQ(MigrateNow(&block), 0) << block.Get("DLL_ERRMSG");
    EXPECT_EQ(block.Get("DLL_NEEDDST"), "1");
    EXPECT_NE(block.Get("DLL_ERRMSG"), "0");
    EXPECT_NE(block.Get("DLL_ERRMSG"), "1");
    EXPECT_FALSE(block.Get("DLL_ERRMSG").empty());
}

// The host's command line for a move from the source into the destination with the
// variables more, and what the command prints.
std::string HostMove(Product product, const TestDatabase& source, const TestDatabase& destination,
                     const std::string& more, int& status) {
    TestBlock block(48);
    NameDatabase(block, product, destination);
    std::string command = std::string(ZQSETUP_RUN) + " MigrateNow";
    for (const char* name : {"DBTYPE", "SQLTYPE", "DLL_SVRNAME", "DLL_DBNAME", "DLL_UID"})
        command += std::string(" ") + name + "='" + block.Get(name) + "'";
    command += " DLL_MIGRATOR='" MIGRATOR_LIBRARY "' DLL_SRCDBNAME='" +
               ConnectionValue(source, "Database") + "' " + more;
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    status = WEXITSTATUS(::pclose(pipe));
    return output;
}

// In a host process of its own: the process keeps the first log it made.
TEST_P(DbMigrateNow, ALogThatCannotBeWrittenIsAFailure) {
    TestDatabase source(Product::SQLite, NewCompany(Product::SQLite));
    const std::string before =
        source.Direct().Rows(u"SELECT BuildNumber FROM SystemInformation")[0];
    TestDatabase destination(GetParam());
    int status = 0;
    const std::string output =
        HostMove(GetParam(), source, destination, "MAINDIR=/nonexistent/dir 2>&1", status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("DLL_ERRMSG=The migration log /nonexistent/dir/Migrator.log cannot be "
                          "written"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("DLL_LOGFILE=/nonexistent"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists("/nonexistent/dir/Migrator.log"));
    // Nothing ran.
    EXPECT_EQ(source.Direct().Rows(u"SELECT BuildNumber FROM SystemInformation")[0], before);
    if (GetParam() == Product::PostgreSQL) {
        EXPECT_EQ(destination.Direct().Exec(u"SELECT COUNT(*) FROM pg_tables WHERE schemaname = "
                                            u"'public'"),
                  0);
    }
}

// The host's standard output holds the variables only; the library's progress lines go to its
// standard error.
TEST_P(DbMigrateNow, TheHostPrintsOnlyTheVariables) {
    TestDatabase source(Product::SQLite, NewCompany(Product::SQLite));
    TestDatabase destination(GetParam());
    TemporaryFolder folder;
    int status = 0;
    const std::string output =
        HostMove(GetParam(), source, destination,
                 "MAINDIR='" + folder.path.string() + "' 2>/dev/null", status);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("DLL_ERRMSG=0\n"), std::string::npos) << output;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(!line.empty() && line.find('=') != std::string::npos &&
                    line.find('\b') == std::string::npos &&
                    line.substr(0, line.find('='))
                            .find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789") ==
                        std::string::npos)
            << line;
}

INSTANTIATE_LIVE(DbMigrateNow);
