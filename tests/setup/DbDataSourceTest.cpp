// Data sources and database products on each product: a DSN created in a private ODBCINI,
// found, used and deleted; the product check of a live database.
#include "setup/SetupDbSupport.h"
#include "setup/SetupExports.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

class DbDataSource : public testing::TestWithParam<Product> {
protected:
    void SetUp() override { SKIP_WITHOUT_SERVER(); }
};

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_P(DbDataSource, ADsnIsCreatedFoundUsedAndDeletedInAPrivateOdbcIni) {
    const Product product = GetParam();
    TestDatabase database(product);
    PrivateOdbcIni ini;
    const std::string dsn = "zq_setup_" + UniqueTestName();
    TestBlock block;
    block.Set("DLL_DSNNAME", dsn);
    if (product == Product::SQLite)
        EXPECT_EQ(CreateAccessDSN(&block.Set("DLL_DBNAME", ConnectionValue(database, "Database"))),
                  1);
    else
        EXPECT_EQ(CreateSQLServerDSN(&block.Set("DLL_DBNAME", ServerOf(product))), 1);
    EXPECT_NE(FileText(ini.Path()).find("[" + dsn + "]"), std::string::npos);

    TestBlock upper;
    std::string shouted = dsn;
    for (char& c : shouted)
        c = static_cast<char>(toupper(c));
    EXPECT_EQ(VerifyDSN(&upper.Set("DLL_DSNNAME", shouted)), 1);
    // The data source connects.
    std::string text = "DSN=" + dsn;
    if (product == Product::PostgreSQL)
        text += ";Database=" + ConnectionValue(database, "Database") +
                ";Username=" + EnvOr("ZQ_PG_USER", "postgres");
    AdminConnection connection(Vantrel::AnsiToWide(text.c_str()));
    EXPECT_EQ(connection.Exec(u"SELECT 7"), 7);

    EXPECT_EQ(DeleteDSN(&block), 1);
    EXPECT_EQ(VerifyDSN(&block), 0);
    EXPECT_EQ(FileText(ini.Path()).find("[" + dsn + "]"), std::string::npos);
    TestBlock empty;
    EXPECT_EQ(VerifyDSN(&empty), 0);
}

TEST_P(DbDataSource, CheckProperDBMSComparesTheProductsOfTheChoiceAndTheDatabase) {
    const Product product = GetParam();
    TestDatabase database(product);
    TestBlock block;
    NameDatabase(block, product, database);
    EXPECT_EQ(CheckProperDBMS(&block), 1) << block.Get("DLL_ERRMSG");
    EXPECT_EQ(CheckODBCVersion(&block), 1);

    TestBlock missing;
    EXPECT_EQ(CheckProperDBMS(&missing), 0);
    EXPECT_EQ(missing.Get("DLL_ERRMSG"), "Invalid Params");

    TestBlock unsafe;
    NameDatabase(unsafe, product, database);
    unsafe.Set("DLL_PWD", "x;Database=other");
    EXPECT_EQ(CheckProperDBMS(&unsafe), 0);
    EXPECT_EQ(unsafe.Get("DLL_ERRMSG"), "A connection value may not contain ';', '{' or '}'");
}

INSTANTIATE_LIVE(DbDataSource);
