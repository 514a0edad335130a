// Company databases of either product behind one server: each company's page comes from its
// own database, and what a test changes beside the server is what the server reads.
#include "E2eServerSupport.h"

using namespace e2e;

class E2eCompanyProduct : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
    }
};

TEST_P(E2eCompanyProduct, EachCompanyIsServedFromItsOwnDatabase) {
    ServerProcess server(UniqueServiceName(), "DATABASEDISABLEDPAGE=/html/closed.html\n");
    server.AddCompany(GetParam(), "acme");
    server.AddCompany(GetParam(), "globex");
    server.AddCompany(GetParam(), "shut", true);
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();
    for (const char* company : {"/acme/zq.exe", "/globex/zq.exe", "/shut/zq.exe"})
        WarmUp(port, company);

    EXPECT_EQ(Fetch(port, "/acme/zq.exe").Company(), "acme") << server.Log();
    EXPECT_EQ(Fetch(port, "/globex/zq.exe").Company(), "globex") << server.Log();
    Response shut = Fetch(port, "/shut/zq.exe");
    EXPECT_EQ(shut.status, "HTTP/1.1 301 Moved Permanently") << shut;
    EXPECT_EQ(shut.Header("Location"), "/html/closed.html?companyKey=shut");

    // The connection reaches the same database as the server.
    EXPECT_EQ(server.CompanyConnection("globex").Exec(
                  u"SELECT COUNT(*) FROM SystemPreferences WHERE Name = 'E2eCompanyKey' AND "
                  u"PreferenceValue = 'globex'"),
              1);
    EXPECT_THROW(server.CompanyConnection("nosuch"), std::runtime_error);

    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0) << server.Log();
}

INSTANTIATE_TEST_SUITE_P(Products, E2eCompanyProduct,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
