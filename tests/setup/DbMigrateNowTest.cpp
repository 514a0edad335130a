// A company on SQLite moved through Migrator by the installer's actions into each product: into
// a PostgreSQL database it is copied (a destination is needed), a SQLite choice updates the
// source in place. Either way the run reports "0" and names its log.
#include "migrator/MigratorDbSupport.h"
#include "setup/SetupDbSupport.h"
#include "setup/SetupExports.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(block.Get("DLL_LOGFILE"), (folder.path / "Migrator.log").string());
    EXPECT_TRUE(std::filesystem::exists(folder.path / "Migrator.log"));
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

INSTANTIATE_LIVE(DbMigrateNow);
