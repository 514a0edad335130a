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

// For failure messages: the statements and table names here are plain ASCII.
std::string Ascii(const std::u16string& text) {
    return std::string(text.begin(), text.end());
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

// What the pages read of the sample's people and sheets is there, as the pages would have
// stored it: each person has timesheet settings naming paths of the three kinds, a cost rate in
// effect today, hours per day and an allowance of each time-off code, and all but the head of
// the company a supervisor; every sheet sent for approval waits in an approver's list (it holds
// a request of a level that routing has reached); the projects' own tasks have their levels.
TEST_P(DbPopulate, EveryPersonAndEveryWaitingSheetOfTheSampleIsComplete) {
    const Product product = GetParam();
    TestDatabase database(product, NewCompany(product));
    TestBlock block;
    NameDatabase(block, product, database);
    ASSERT_EQ(PopulateDB(&block), 1) << block.Get("DLL_ERRMSG") << "\n" << block.Get("DLL_ERRLINE");
    AdminConnection& db = database.Kept();
    const std::u16string people = u"(SELECT UserId FROM Login WHERE LoginName IN ('dana', "
                                  u"'sam', 'priya', 'lee'))";
    const std::u16string today = TestDatabase::Wide(Day(std::time(nullptr)));
    EXPECT_EQ(db.Exec(u"SELECT COUNT(*) FROM UserInfo WHERE HoursPerDay BETWEEN 1 AND 24 AND "
                      u"Id IN " +
                      people),
              4);
    EXPECT_EQ(db.Exec(u"SELECT COUNT(*) FROM TimesheetUserConfig c "
                      u"JOIN ApprovalPath t ON t.Id = c.TSApprPathId AND t.Type = 0 "
                      u"JOIN ApprovalPath e ON e.Id = c.ExpApprPathId AND e.Type = 1 "
                      u"JOIN ApprovalPath o ON o.Id = c.TimeOffReqApprPathId AND o.Type = 2 "
                      u"JOIN EmployeeType y ON y.Id = c.EmployeeTypeId "
                      u"JOIN TaskRate tr ON tr.Id = c.TaskRateId "
                      u"JOIN PayrollRate pr ON pr.Id = c.PayrollRateId "
                      u"JOIN CostRateEntry r ON r.CostRateId = c.CostRateId AND r.HourlyRate > 0 "
                      u"AND r.EffectiveDate <= '" +
                      today + u"' AND r.EndDate >= '" + today + u"' WHERE c.UserId IN " + people),
              4);
    EXPECT_EQ(db.Exec(u"SELECT COUNT(*) FROM UserTimeoff a JOIN Timeoff t ON t.Id = a.TimeoffId "
                      u"WHERE a.TotalHoursAllowed > 0 AND a.UserId IN " +
                      people),
              4 * db.Exec(u"SELECT COUNT(*) FROM Timeoff"));
    EXPECT_EQ(
        db.Exec(u"SELECT COUNT(DISTINCT UserId) FROM UserHierarchy WHERE UserId IN " + people), 3);

    const struct {
        const char16_t* sheets;
        const char16_t* requests;
        const char16_t* sheetColumn;
    } kinds[] = {{u"ReportPeriod", u"TSApprovalRequest", u"ReportPeriodId"},
                 {u"Expense", u"ExpApprovalRequest", u"ExpenseId"},
                 {u"TimeOffRequest", u"TimeOffApprovalRequest", u"TimeOffRequestId"}};
    for (const auto& kind : kinds) {
        const std::u16string sheets(kind.sheets);
        EXPECT_GT(db.Exec(u"SELECT COUNT(*) FROM " + sheets + u" WHERE ApprovalStatus = 1"), 0)
            << Ascii(sheets);
        EXPECT_EQ(db.Exec(u"SELECT COUNT(*) FROM " + sheets +
                          u" s WHERE s.ApprovalStatus = 1 AND NOT EXISTS (SELECT 1 FROM " +
                          kind.requests + u" r WHERE r." + kind.sheetColumn +
                          u" = s.Id AND COALESCE(r.IsForwardGenerated, 0) = 0)"),
                  0)
            << Ascii(sheets);
    }
    EXPECT_EQ(db.Exec(u"SELECT COUNT(*) FROM Task WHERE ParentId IS NULL AND HierarchyLevel IS "
                      u"NULL"),
              0);
    // New rows of the tables the sample numbers take keys after the sample's.
    for (const char16_t* insert :
         {u"INSERT INTO CostRate (RateTypeId) VALUES (NULL)",
          u"INSERT INTO ApprovalPath (Name, Type, Disabled) VALUES ('after the sample', 0, 0)",
          u"INSERT INTO TimeOffRequestEntry (TimeOffRequestId, EntryDate, Hours) VALUES (6000, "
          u"'2026-01-05', 8)"})
        EXPECT_TRUE(db.TryExec(insert)) << Ascii(insert);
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
