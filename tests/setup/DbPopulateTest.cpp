// The sample company loaded into a new company database of each product: its people can sign in
// with the load's password (stored salted, each login its own salt), this week's timesheet is
// filled, the dates end in the current week, and PostgreSQL's identities carry on past the
// sample's keys.
#include "business/people/VBLPassword.h"
#include "migrator/MigratorDbSupport.h"
#include "setup/RollingDates.h"
#include "setup/SetupDbSupport.h"
#include "setup/SetupExports.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

class DbPopulate : public testing::TestWithParam<Product> {
protected:
    void SetUp() override { SKIP_WITHOUT_SERVER(); }
};

std::string Day(int64_t time) {
    char text[16];
    const time_t value = static_cast<time_t>(time);
    std::strftime(text, sizeof text, "%Y-%m-%d", std::localtime(&value));
    return text;
}

} // namespace

TEST_P(DbPopulate, LoadsTheSampleCompanyIntoANewCompanyDatabase) {
    const Product product = GetParam();
    TestDatabase database(product, NewCompany(product));
    TestBlock block;
    NameDatabase(block, product, database);
    block.Set("SAMPLEDBTYPE", "b");
    EXPECT_EQ(PopulateDB(&block), 1) << block.Get("DLL_ERRMSG") << "\n" << block.Get("DLL_ERRLINE");
    EXPECT_EQ(block.Get("DLL_CANCELLED"), "0");

    AdminConnection& db = database.Kept();
    const auto stored = [&](int user) {
        const std::vector<std::string> rows =
            db.Rows(u"SELECT Password FROM Login WHERE UserId = " +
                    TestDatabase::Wide(std::to_string(user)));
        return rows.size() == 1 ? Vantrel::String(Vantrel::Utf8ToWide(rows[0].c_str()))
                                : Vantrel::String();
    };
    EXPECT_EQ(VerifyStoredPassword(stored(10), u"dana", u"demo"), VBLPasswordMatch::Right);
    EXPECT_EQ(VerifyStoredPassword(stored(10), u"dana", u"Demo"), VBLPasswordMatch::Wrong);
    EXPECT_NE(stored(10), stored(11));
    EXPECT_EQ(db.Exec(u"SELECT COUNT(*) FROM Login WHERE Password = '!sample'"), 0);
    // This week's period begins on its Monday and holds hours.
    const int64_t sunday = StartOfWeek(std::time(nullptr));
    const std::string monday = Day(AddDaysAndSeconds(sunday, 1, 0));
    EXPECT_EQ(db.Exec(u"SELECT COUNT(*) FROM ReportPeriod WHERE UserId = 11 AND StartDate = '" +
                      TestDatabase::Wide(monday) + u"'"),
              1);
    EXPECT_GT(db.Exec(u"SELECT COUNT(*) FROM TimesheetEntry e JOIN TaskTimesheet t ON "
                      u"t.Id = e.TaskTimesheetId JOIN ReportPeriod p ON p.Id = t.ReportPeriodId "
                      u"WHERE p.UserId = 11 AND p.StartDate = '" +
                      TestDatabase::Wide(monday) + u"'"),
              0);
    EXPECT_EQ(db.Exec(u"SELECT COUNT(*) FROM ReportPeriod"), 44);
    // Every task's actual hours, its own and rolled up, are the hours booked on it.
    const std::u16string booked = u"COALESCE((SELECT SUM(e.Duration) FROM TimesheetEntry e JOIN "
                                  u"TaskTimesheet l ON l.Id = e.TaskTimesheetId WHERE l.TaskId = "
                                  u"t.Id), 0)";
    EXPECT_EQ(db.Exec(u"SELECT COUNT(*) FROM Task t WHERE ABS(COALESCE(t.ActualHours, 0) - " +
                      booked + u") > 0.001"),
              0);
    EXPECT_EQ(db.Exec(u"SELECT COUNT(*) FROM Task t WHERE ABS(COALESCE(t.ActualHours_RU, 0) - " +
                      booked + u") > 0.001"),
              0);
    EXPECT_GT(db.Exec(u"SELECT COUNT(*) FROM Task WHERE ActualHours > 0"), 0);
    // The dashboards have their figures from the first pass.
    EXPECT_GT(db.Exec(u"SELECT COUNT(*) FROM DO_Utilization"), 0);
    EXPECT_EQ(db.Exec(u"SELECT COUNT(*) FROM DashboardObject WHERE Enabled = 1 AND "
                      u"LastTimeExecuted IS NULL"),
              0);
    // The load held the objects' lock under a server row of its own, gone with the load.
    EXPECT_EQ(db.Exec(u"SELECT COUNT(*) FROM ServerStatus"), 0);
    EXPECT_EQ(db.Exec(u"SELECT COUNT(*) FROM DashboardObject WHERE ServerStatusId IS NOT NULL"), 0);
    // A new row gets a key of its own after the sample's.
    EXPECT_TRUE(db.TryExec(u"INSERT INTO TaskRate (Description) VALUES ('after the sample')"));

    TestBlock other;
    other.Set("DBTYPE", "ACCESS").Set("DLL_DBNAME", "/tmp/x.mdb");
    EXPECT_EQ(PopulateDB(&other), 0);
    EXPECT_EQ(other.Get("DLL_ERRMSG"), "You can only populate an access database");
}

// The load's own password, when it names one: the default no longer signs in.
TEST_P(DbPopulate, TheSamplePeopleTakeThePasswordTheLoadNames) {
    const Product product = GetParam();
    TestDatabase database(product, NewCompany(product));
    TestBlock block;
    NameDatabase(block, product, database);
    block.Set("SAMPLEPASSWORD", "Harbour-52");
    ASSERT_EQ(PopulateDB(&block), 1) << block.Get("DLL_ERRMSG") << "\n" << block.Get("DLL_ERRLINE");
    const std::vector<std::string> rows =
        database.Kept().Rows(u"SELECT Password FROM Login WHERE LoginName = 'sam'");
    ASSERT_EQ(rows.size(), 1u);
    const Vantrel::String stored(Vantrel::Utf8ToWide(rows[0].c_str()));
    EXPECT_EQ(VerifyStoredPassword(stored, u"sam", u"Harbour-52"), VBLPasswordMatch::Right);
    EXPECT_EQ(VerifyStoredPassword(stored, u"sam", u"demo"), VBLPasswordMatch::Wrong);
}

INSTANTIATE_LIVE(DbPopulate);
