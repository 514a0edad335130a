// The product choice and its checks, apart from any database.
#include "setup/DbmsChoice.h"
#include "data/VSQLDialect.h"
#include "setup/ProductChoice.h"
#include "setup/SetupTestBlock.h"

#include <gtest/gtest.h>

// Each test feeds fixed inputs to one or two lookup functions and compares the answers, with no
// connection opened. The first goes from the DBTYPE and SQLTYPE texts in a block to a product code
// and a driver name. The others check driver versions and match a reported product against the
// chosen one.
TEST(DbmsChoice, TheChoiceOfTheInstallerVariables) {
    struct Case {
        const char* dbType;
        const char* sqlType;
        int code;
        const char16_t* driver;
    } cases[] = {
        {"access", "", 1, u"Microsoft Access Driver (*.mdb)"},
        {"", "", 0, u"SQL Server"},
        {"", "Oracle", 3, u"OCI"},
        {"", "sql", 2, u"SQL Server"},
        {"", "MSDE", 4, u"SQL Server"},
        {"SQLite", "", 5, u"SQLite3"},
        {" ", " postgresql ", 6, u"PostgreSQL Unicode"},
    };
    // A new block for each case keeps one case's variables out of the next. A blank DBTYPE counts
    // as empty, so " " with " postgresql " gives 6.
    for (const Case& c : cases) {
        TestBlock block;
        block.Set("DBTYPE", c.dbType).Set("SQLTYPE", c.sqlType);
        EXPECT_EQ(GetDbmsType(&block.block), c.code) << c.dbType << "/" << c.sqlType;
        EXPECT_EQ(GetDriverName(&block.block), Vantrel::String(c.driver));
    }
}

// The parts are compared from the left: 4.1.0 passes a threshold of 4.0.4202 although its last
// part is 0.
TEST(DbmsChoice, DriverVersionThresholdsOfTheOriginalProducts) {
    EXPECT_FALSE(DriverVersionPasses(u"Microsoft Access Driver (*.mdb)", 4, 0, 4201));
    EXPECT_TRUE(DriverVersionPasses(u"Microsoft Access Driver (*.mdb)", 4, 0, 4202));
    EXPECT_TRUE(DriverVersionPasses(u"Microsoft Access Driver (*.mdb)", 4, 1, 0));
    EXPECT_TRUE(DriverVersionPasses(u"SQL Server", 3, 70, 0));
    EXPECT_FALSE(DriverVersionPasses(u"SQL Server", 3, 69, 9));
    EXPECT_FALSE(DriverVersionPasses(u"OCI", 8, 1, 3));
    EXPECT_TRUE(DriverVersionPasses(u"OCI", 8, 1, 4));
    EXPECT_TRUE(DriverVersionPasses(u"OCI", 9, 0, 0));
}

TEST(DbmsChoice, TheDesktopEngineAcceptsTheServerItReportsAs) {
    EXPECT_TRUE(DbmsMatchesChoice(DBMS_SQLSERVER, DBMS_MSDE));
    EXPECT_TRUE(DbmsMatchesChoice(DBMS_SQLITE, DBMS_SQLITE));
    EXPECT_FALSE(DbmsMatchesChoice(DBMS_SQLITE, DBMS_POSTGRESQL));
    // The match works one way only.
    EXPECT_FALSE(DbmsMatchesChoice(DBMS_MSDE, DBMS_SQLSERVER));
    EXPECT_EQ(GetDbmsDisplayName(4), Vantrel::String(u"MSDE"));
    EXPECT_EQ(GetDbmsDisplayName(9), Vantrel::String(u"Unknown"));
}
