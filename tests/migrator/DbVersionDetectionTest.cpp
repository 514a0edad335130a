#include "migrator/MigratorDbSupport.h"
#include "migrator/engine/VMigrationConnection.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

class DbVersionDetection : public testing::TestWithParam<Product> {
protected:
    void SetUp() override { SKIP_WITHOUT_SERVER(); }

    static int Detect(const TestDatabase& database, bool* release = nullptr) {
        VMigrationConnection connection(nullptr);
        const int version = connection.ConnectRawOdbc(database.ConnectionString().GetText());
        EXPECT_EQ(connection.DetectVersion(), version);
        if (release)
            *release = connection.IsReleaseVersion();
        return version;
    }
};

TEST_P(DbVersionDetection, AnEmptyDatabaseIsNoProductDatabase) {
    TestDatabase empty(GetParam());
    EXPECT_EQ(Detect(empty), 1);
    // A SystemInformation table alone does not make one either.
    empty.Kept().Exec(u"CREATE TABLE SystemInformation (BuildNumber VARCHAR(50))");
    empty.Kept().Exec(u"INSERT INTO SystemInformation VALUES ('6.7.0.8')");
    EXPECT_EQ(Detect(empty), 1);
}

TEST_P(DbVersionDetection, ANewCompanyIsTheNewestReleasedVersion) {
    TestDatabase company(GetParam(), NewCompany(GetParam()));
    bool release = false;
    EXPECT_EQ(Detect(company, &release), 26);
    EXPECT_TRUE(release);
    company.Kept().Exec(u"UPDATE SystemInformation SET IsReleaseVersion = 0");
    EXPECT_EQ(Detect(company, &release), 26);
    EXPECT_FALSE(release);
}

TEST_P(DbVersionDetection, BuildNumbersGiveTheirVersions) {
    TestDatabase company(GetParam(), NewCompany(GetParam()));
    company.Kept().Exec(u"UPDATE SystemInformation SET IsReleaseVersion = 0");
    const struct {
        const char16_t* build;
        int version;
    } cases[] = {
        {u"6.7.0.8", 26},
        {u"6.5.0.0", 25},
        {u"5.1.0.3", 18},
        // Unsupported; a 5.x build no row knows; builds the label search does not know, left
        // to the schema probes: this schema has the approval paths of 4.9, whose probe refuses
        // the one build that did not count as 4.9.
        {u"5.0.0.0.unsupported", 1},
        {u"5.0.0.1", 0},
        {u"9.1.0.0", 0},
        {u"4.1.0.1", 17},
        {u"4.9.0.0", 1},
    };
    for (const auto& c : cases) {
        company.Kept().Exec(std::u16string(u"UPDATE SystemInformation SET BuildNumber = '") +
                            c.build + u"'");
        bool release = false;
        EXPECT_EQ(Detect(company, &release), c.version) << Vantrel::WideToUtf8(c.build).GetText();
        // Only the newest version needs its release flag.
        EXPECT_EQ(release, c.version < 26) << Vantrel::WideToUtf8(c.build).GetText();
    }
}

TEST_P(DbVersionDetection, AnInterruptedUpdateIsUndetermined) {
    TestDatabase company(GetParam(), NewCompany(GetParam()));
    company.Kept().Exec(u"ALTER TABLE SystemInformation ADD migrating VARCHAR(1) null");
    EXPECT_EQ(Detect(company), 0);
}

TEST_P(DbVersionDetection, AFailedConnectionSaysSo) {
    VMigrationConnection connection(nullptr);
    try {
        connection.ConnectRawOdbc(u"DRIVER={No Such Driver};Database=nothing");
        FAIL();
    } catch (const VException& e) {
        EXPECT_EQ(std::string(Vantrel::WideToUtf8(e.GetMessage()).GetText()),
                  "Attempt to connect to Database Failed");
    }
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(connection.ConnectRawOdbc(nullptr), 0);
}

INSTANTIATE_LIVE(DbVersionDetection);

// The 3.x releases before 3.3 carry no release in their build number: the probe tells them by
// their tables. Each case is a company's tables as its release had them, written out in the
// test sources or changed from them as the release's update changed them.
TEST(DbVersionDetectionOf3x, EachReleaseIsToldByTheTablesItHad) {
    auto read = [](const char* name) {
        std::ifstream in(std::string(ZQ_SOURCE_DIR "/tests/migrator/sources/") + name);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_FALSE(text.str().empty()) << name;
        return text.str();
    };
    const std::string release32 = read("Release32Tables.sql");
    const std::string release32c = read("Release32cTables.sql");
    const struct {
        const char* release;
        const std::string& tables;
        const char* changes;
        int version;
    } cases[] = {
        // Before 3.1 the system information lived in SystemInfo and the time keepers of a
        // department were not there.
        {"3.0b", release32,
         "DROP TABLE TimesheetUserPreferences; DROP TABLE DepartmentalTimekeepers; ALTER TABLE "
         "SystemInformation RENAME TO SystemInfo;",
         5},
        // 3.2 brought the sheet preferences.
        {"3.1", release32,
         "DROP TABLE TimesheetUserPreferences; ALTER TABLE SystemInformation RENAME TO "
         "SystemInfo;",
         6},
        {"3.2", release32, "", 7},
        // 3.2b brought the unit map and the tasks' estimated expense currency.
        {"3.2b", release32,
         "CREATE TABLE UserUnitMap (UserId INTEGER, UnitId INTEGER); ALTER TABLE Task ADD "
         "EstimatedExpensesCurrencyId INTEGER; ALTER TABLE TaskTmplt ADD "
         "EstimatedExpensesCurrencyId INTEGER;",
         8},
        {"3.2c", release32c, "", 9},
        // 3.3b split the expense line's approver in two.
        {"3.3b", release32c,
         "ALTER TABLE ExpenseEntry ADD ClientApproverId INTEGER; ALTER TABLE ExpenseEntry ADD "
         "TaskApproverId INTEGER;",
         10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.release);
        TestDatabase source(Product::SQLite, {c.tables.c_str(), c.changes});
        VMigrationConnection connection(nullptr);
        EXPECT_EQ(connection.ConnectRawOdbc(source.ConnectionString().GetText()), c.version);
    }
}

} // namespace
