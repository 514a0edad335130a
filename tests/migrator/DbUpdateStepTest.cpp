// In-place updates through the exports: the fix-up step of the newest version on a company of
// each product, and the stop of a walk that needs a script older releases never had there.
#include "migrator/MigratorDbSupport.h"
#include "migrator/engine/MigratorExports.h"
#include "migrator/engine/VMigratorException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace {

class DbUpdateStep : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER();
        company = std::make_unique<TestDatabase>(GetParam(), NewCompany(GetParam()));
        ASSERT_TRUE(SetupRawOdbcSrc(company->ConnectionString().GetText(), log.Get()));
    }
    void TearDown() override { CleanUp(); }
    std::string Log() const { return log.Text(); }

    std::unique_ptr<TestDatabase> company;
    TemporaryLog log;
};

TEST_P(DbUpdateStep, TheNewestVersionsFixUpRecordsItsBuildAndKeepsReportSecurityWhole) {
    AdminConnection& direct = company->Kept();
    direct.Exec(u"UPDATE SystemInformation SET BuildNumber = '6.7.0.1'");
    direct.Exec(u"INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table, Physical_Table, "
                u"ColumnList, WhereStmt, Enabled) VALUES (4242, 7, 'v', 'p', 'c', '', 1)");
    EXPECT_EQ(GetSrcDBMS(), GetParam() == Product::SQLite ? 5 : 6);
    EXPECT_TRUE(CanUpdateSrc(26));
    EXPECT_TRUE(UpdateSrc(26));
    EXPECT_FALSE(FatalError());
    EXPECT_EQ(direct.Rows(u"SELECT BuildNumber, IsReleaseVersion FROM SystemInformation"),
              std::vector<std::string>{"6.7.0.8\t1"});
    // Role 7 holds no permission for the report: its row goes; role 0 keeps a copy with
    // "NOACCESS" for the empty condition.
    EXPECT_EQ(direct.Rows(u"SELECT RoleId, WhereStmt FROM RpTbSecurity WHERE RootActionId = 4242"),
              std::vector<std::string>{"0\tNOACCESS"});
    const std::string logged = Log();
    EXPECT_NE(logged.find("| Beginning Update"), std::string::npos) << logged;
    EXPECT_NE(logged.find("| Completed Update"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("ERROR"), std::string::npos) << logged;
}

// A company from before overtime rule names were unique, with a name twice (in two cases):
// the fix-up keeps both rules, tells the later one apart by its Id, and then holds every name
// once.
TEST_P(DbUpdateStep, TheFixUpMakesOvertimeRuleNamesUnique) {
    AdminConnection& direct = company->Kept();
    direct.Exec(u"UPDATE SystemInformation SET BuildNumber = '6.7.0.1'");
    direct.Exec(u"DROP INDEX OvertimeRule_Name_unique");
    for (const char16_t* name : {u"Weekly over 40", u"WEEKLY OVER 40", u"Daily over 8"})
        direct.Exec(u"INSERT INTO OvertimeRule (Name, Enabled, TemplateType) VALUES ('" +
                    std::u16string(name) + u"', 1, 1)");
    const std::string later =
        direct.Rows(u"SELECT MAX(Id) FROM OvertimeRule WHERE Name <> 'Daily over 8'").at(0);
    ASSERT_TRUE(UpdateSrc(26)) << Log();
    EXPECT_EQ(direct.Rows(u"SELECT Name FROM OvertimeRule ORDER BY Id"),
              (std::vector<std::string>{"Weekly over 40", "WEEKLY OVER 40 (" + later + ")",
                                        "Daily over 8"}));
    EXPECT_FALSE(direct.TryExec(u"INSERT INTO OvertimeRule (Name, Enabled, TemplateType) VALUES "
                                u"('daily OVER 8', 1, 1)"));
    // Run again, it changes nothing.
    direct.Exec(u"UPDATE SystemInformation SET BuildNumber = '6.7.0.1'");
    ASSERT_TRUE(UpdateSrc(26)) << Log();
    EXPECT_EQ(direct.Rows(u"SELECT COUNT(*) FROM OvertimeRule WHERE Name LIKE '%(%'"),
              std::vector<std::string>{"1"});
}

// A company made before the indexes of the reads by date: the fix-up creates them as a new
// company is made with them (same names, same definitions), and a second run changes nothing.
TEST_P(DbUpdateStep, TheFixUpGivesAnOlderCompanyTheIndexesANewCompanyIsMadeWith) {
    AdminConnection& direct = company->Kept();
    const bool sqlite = GetParam() == Product::SQLite;
    const std::u16string listing =
        sqlite ? u"SELECT name, trim(sql, char(10, 13, 32)) FROM sqlite_master WHERE type = "
                 u"'index' AND name LIKE "
                 u"'%\\_index' ESCAPE '\\' ORDER BY name"
               : u"SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = "
                 u"current_schema() AND indexname LIKE '%\\_index' ESCAPE '\\' ORDER BY indexname";
    const std::vector<std::string> made = direct.Rows(listing);
    ASSERT_FALSE(made.empty());
    std::string all;
    for (const std::string& index : made)
        all += index + "\n";
    std::transform(all.begin(), all.end(), all.begin(), ::tolower);
    for (const char* columns :
         {"(entrydate, tasktimesheetid, duration)", "(entrydate, timeofftimesheetid, duration)"})
        EXPECT_NE(all.find(columns), std::string::npos) << columns << " in " << all;
    for (const std::string& index : made)
        direct.Exec(u"DROP INDEX " +
                    std::u16string(
                        Vantrel::Utf8ToWide(index.substr(0, index.find('\t')).c_str()).GetText()));
    ASSERT_TRUE(direct.Rows(listing).empty());
    direct.Exec(u"UPDATE SystemInformation SET BuildNumber = '6.7.0.1'");
    ASSERT_TRUE(UpdateSrc(26)) << Log();
    EXPECT_EQ(direct.Rows(listing), made);
    direct.Exec(u"UPDATE SystemInformation SET BuildNumber = '6.7.0.1'");
    ASSERT_TRUE(UpdateSrc(26)) << Log();
    EXPECT_EQ(direct.Rows(listing), made);
}

TEST_P(DbUpdateStep, AWalkFromAnOlderReleaseStopsAtItsMissingScript) {
    company->Kept().Exec(u"UPDATE SystemInformation SET BuildNumber = '6.5.0.0'");
    EXPECT_EQ(GetSrcVersion(), 25);
    // Not offered as an update: the installer moves such a company instead.
    EXPECT_FALSE(CanUpdateSrc(26));
    try {
        UpdateSrc(26);
        FAIL();
    } catch (const VException& e) {
        const std::string kind = GetParam() == Product::SQLite ? "5" : "6";
        EXPECT_EQ(std::string(Vantrel::WideToUtf8(e.GetMessage()).GetText()),
                  "Invalid script resource: no script of the step from Gavrok to Gavrok for "
                  "database kind " +
                      kind);
    }
    EXPECT_NE(Log().find("| ERROR: Invalid script resource"), std::string::npos);
    // Nothing was marked: the database is still at its version.
    EXPECT_EQ(GetSrcVersion(), 25);
}

TEST_P(DbUpdateStep, RefusesTargetsItCannotReach) {
    EXPECT_FALSE(CanUpdateSrc(6));
    EXPECT_THROW(UpdateSrc(25), VMigratorException);
    company->Kept().Exec(u"UPDATE SystemInformation SET IsReleaseVersion = 0");
    EXPECT_FALSE(IsSrcDbReleaseVersion());
    EXPECT_THROW(UpdateSrc(26), VMigratorException);
}

INSTANTIATE_LIVE(DbUpdateStep);

} // namespace
