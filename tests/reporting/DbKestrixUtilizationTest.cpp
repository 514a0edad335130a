/*
 * Checks the utilization table, which holds hours, targets and revenue per user, per department
 * and for the whole company. Rows for months, quarters and years share this one table, and a test
 * reads one period at a time into a map keyed by name. Some tests rebuild a single month directly;
 * others refresh the dashboard object, which covers a window of months with its quarter and year.
 * The rest deal with the size of that window, a rebuild that is stopped halfway and a refresher
 * that fails.
 */
#include "data/DatumValues.h"
#include "data/VSQLRowSet.h"
#include "reporting/KestrixDbFixture.h"
#include "reporting/dashboard/KestrixRefresh.h"
#include "reporting/dashboard/KestrixRefreshers.h"

#include <map>

namespace {

// One row of DO_Utilization as plain values, so that a test can compare them without handling
// nulls itself.
struct UserFigures {
    std::u16string department;
    double accrued = 0;
    double target = 0;
    double revenue = 0;
    double budget = 0;
    int status = 0;
    // The hours expected by now: the target in proportion to the days of the period that have
    // begun.
    double onTarget = 0;
    long long departmentId = -1; // -1: null
    bool disabled = false;
};

} // namespace

// The staff of the fixture on Monday 16 March 2026.
class DbKestrixUtilization : public KestrixDb {
protected:
    void SetUp() override {
        KestrixDb::SetUp();
        if (!company)
            return;
        SeedStaff();
    }

    // The rows of the period key by "first last".
    std::map<std::u16string, UserFigures> Read(int month, int quarter, int year) {
        VSQLRowSet rows(proxies[1].get(), u"DO_Utilization");
        // The three numbers together name a period, with 0 for a part that does not apply: 3, 0,
        // 2026 is March, 0, 1, 2026 the first quarter and 0, 0, 2026 the year.
        rows.Select(WhereAnd(
            WhereAnd(WhereEqual(u"UtilizationMonth", VSQLInt::VSQLIntFromValue(month)),
                     WhereEqual(u"UtilizationQuarter", VSQLInt::VSQLIntFromValue(quarter))),
            WhereEqual(u"UtilizationYear", VSQLInt::VSQLIntFromValue(year))));
        std::map<std::u16string, UserFigures> out;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            UserFigures f;
            f.department = Text(TextOrEmpty(row.GetField(u"Department")));
            f.accrued = NumberOrZero(row.GetField(u"AccruedHours"));
            f.target = NumberOrZero(row.GetField(u"TargetHours"));
            f.revenue = NumberOrZero(row.GetField(u"Revenue"));
            f.budget = row.GetField(u"BudgetPercentage").ValueReal();
            f.status = row.GetField(u"UtilizationStatus").ValueInt();
            f.onTarget = NumberOrZero(row.GetField(u"OnTargetHours"));
            const VSQLDatum& id = row.GetField(u"DepartmentId");
            // The company row and everything under No Department have a null id, which becomes -1
            // so that it can be compared like any other.
            f.departmentId = id.IsNull() ? -1 : id.ValueInt();
            f.disabled = BitOrFalse(row.GetField(u"Disabled"));
            const std::u16string key = Text(TextOrEmpty(row.GetField(u"FirstName"))) + u" " +
                                       Text(TextOrEmpty(row.GetField(u"LastName")));
            // A map would silently drop a second row with the same name. Failing here also makes
            // the size of the map equal to the number of rows in the table.
            EXPECT_TRUE(out.emplace(key, f).second)
                << "twice: " << std::string(key.begin(), key.end());
        }
        return out;
    }

    // Compares one row by name. The budget percentage is not passed in but worked out from the
    // hours and the target.
    static void Expect(const std::map<std::u16string, UserFigures>& rows,
                       const std::u16string& name, const std::u16string& department, double accrued,
                       double target, double revenue, long long departmentId) {
        const auto found = rows.find(name);
        // Stops before found is used if the row is missing; only this helper is left, not the
        // test.
        ASSERT_NE(found, rows.end()) << std::string(name.begin(), name.end());
        const UserFigures& f = found->second;
        const std::string label(name.begin(), name.end());
        EXPECT_EQ(f.department, department) << label;
        EXPECT_NEAR(f.accrued, accrued, 1e-6) << label;
        EXPECT_NEAR(f.target, target, 1e-6) << label;
        EXPECT_NEAR(f.revenue, revenue, 1e-6) << label;
        // Ann's 16 hours of 160 give 10 percent. A target of 0, as Cid has, must give 0 and not a
        // division by zero.
        EXPECT_NEAR(f.budget, target == 0 ? 0 : accrued / target * 100, 1e-4) << label;
        EXPECT_EQ(f.departmentId, departmentId) << label;
    }
};

TEST_P(DbKestrixUtilization, MonthRowsForUsersDepartmentsAndCompany) {
    TestKestrixContext context = Context();
    SetPreference(u"UtilizationTargetRange", u"10");
    ASSERT_EQ(KestrixRefreshUtilization(context, 3, 2026, true, false, false), 1);
    const auto rows = Read(3, 0, 2026);
    EXPECT_EQ(rows.size(), 6u); // three users, two departments, the company; no row for Dee
    Expect(rows, u"Ann Able", u"Sales", 16, 160, 1600, 10);
    Expect(rows, u"Bob Baker", u"Sales", 10, 100, 1000, 10);
    Expect(rows, u"Cid Cole", u"No Department", 5, 0, 500, -1);
    // Sales adds Ann and Bob: 16 + 10 hours, 160 + 100 target, 1600 + 1000 revenue. The company
    // adds Cid's 5 hours and 500 on top, while the target stays at 260 because he has none.
    Expect(rows, u"Sales Department", u"root", 26, 260, 2600, 10);
    Expect(rows, u"No Department Department", u"root", 5, 0, 500, -1);
    Expect(rows, u"The Company", u"company", 31, 260, 3100, -1);
    // The 16th of 31 days: Ann is on target at 160 × 16 / 31 hours and far below it.
    EXPECT_NEAR(rows.at(u"Ann Able").onTarget, 160.0 * 16 / 31, 1e-4);
    // With 16 hours against about 82.6 expected by now, Ann gets status 1. Cid has no target to
    // miss and gets 3.
    EXPECT_EQ(rows.at(u"Ann Able").status, 1);
    EXPECT_EQ(rows.at(u"Cid Cole").status, 3);

    // A past month counts all its days; rebuilding it replaces its rows.
    ASSERT_EQ(KestrixRefreshUtilization(context, 2, 2026, true, false, false), 1);
    ASSERT_EQ(KestrixRefreshUtilization(context, 2, 2026, true, false, false), 1);
    const auto february = Read(2, 0, 2026);
    Expect(february, u"Ann Able", u"Sales", 20, 150, 2000, 10);
    // February is over, so the hours expected by now are the full target of 150.
    EXPECT_NEAR(february.at(u"Ann Able").onTarget, 150, 1e-6);
    EXPECT_EQ(february.at(u"Ann Able").status, 1);
    EXPECT_EQ(february.size(), 6u);
    // Rebuilding February must leave the rows of March alone.
    EXPECT_EQ(Read(3, 0, 2026).size(), 6u);
}

// Users without approved hours keep their rows and targets: Bob drops to 0 hours but still has his
// 100, so the company stays at a target of 260 with only Ann's 16 hours.
TEST_P(DbKestrixUtilization, ApprovedHoursOnly) {
    SetPreference(u"IncludeOnlyApprovedHoursForDO", u"1");
    TestKestrixContext context = Context();
    ASSERT_EQ(KestrixRefreshUtilization(context, 3, 2026, true, false, false), 1);
    const auto rows = Read(3, 0, 2026);
    Expect(rows, u"Ann Able", u"Sales", 16, 160, 1600, 10);
    Expect(rows, u"Bob Baker", u"Sales", 0, 100, 0, 10);
    Expect(rows, u"Cid Cole", u"No Department", 0, 0, 0, -1);
    Expect(rows, u"The Company", u"company", 16, 260, 1600, -1);
    SetPreference(u"IncludeOnlyApprovedHoursForDO", u"0");
    // The same context sees the new value, so the preference is read on each call and not kept
    // from when the context was made.
    EXPECT_FALSE(KestrixIncludeOnlyApprovedHours(context));
}

TEST_P(DbKestrixUtilization, ObjectRefreshBuildsTheWindowWithItsQuarterAndYear) {
    // The object starts out failed, so the status below can only come from this refresh.
    AddObject(1, 2, u"2026-03-15 00:00:00", u"Failed");
    TestKestrixContext context = Context();
    KestrixRefreshObject(context, VSQLReference::VSQLReferenceFromValue(1));
    EXPECT_EQ(Rows(u"SELECT Status, OccursEvery FROM DashboardObject WHERE Id = 1"),
              std::vector<std::string>{"Successful\t0"});
    // The log is framed by the object's name, whatever the refreshers write in between.
    EXPECT_EQ(context.lines.front(), u"Start refreshing Kestrix object: Object 1");
    EXPECT_EQ(context.lines.back(), u"End refreshing Kestrix object: Object 1");

    // The default window: February and March, then the first quarter and the year.
    EXPECT_EQ(Read(2, 0, 2026).size(), 6u);
    EXPECT_EQ(Read(3, 0, 2026).size(), 6u);
    EXPECT_TRUE(Read(1, 0, 2026).empty());
    const auto quarter = Read(0, 1, 2026);
    // The quarter adds February and March: Ann has 20 + 16 = 36 hours and 150 + 160 = 310 target.
    // Bob's 10 hours and target of 100 bring Sales to 46 and 410, and Cid's 5 hours the company to
    // 51.
    Expect(quarter, u"Ann Able", u"Sales", 36, 310, 3600, 10);
    Expect(quarter, u"Sales Department", u"root", 46, 410, 4600, 10);
    Expect(quarter, u"The Company", u"company", 51, 410, 5100, -1);
    // 75 of the quarter's 90 days have begun.
    EXPECT_NEAR(quarter.at(u"Ann Able").onTarget, 310.0 * 75 / 90, 1e-4);
    const auto year = Read(0, 0, 2026);
    Expect(year, u"Ann Able", u"Sales", 36, 310, 3600, 10);
    Expect(year, u"Sales Department", u"root", 46, 410, 4600, 10);
    Expect(year, u"The Company", u"company", 51, 410, 5100, -1);
    // The same 75 days, 31 + 28 + 16, are now measured against the whole year, so about 63.7 hours
    // are expected instead of 258.3.
    EXPECT_NEAR(year.at(u"Ann Able").onTarget, 310.0 * 75 / 365, 1e-4);
}

TEST_P(DbKestrixUtilization, WindowOfTwelveAtInitialSetup) {
    SetPreference(u"NumberOfMonthsToRefreshForDO", u"3");
    TestKestrixContext context = Context();
    EXPECT_EQ(KestrixWindowSize(context), 3);
    // Initial setup outranks the number of months: the 3 is still stored, yet the window is 12.
    SetPreference(u"InitialSetup", u"yes");
    EXPECT_EQ(KestrixWindowSize(context), 12);
    // Both have to go to reach the default of 2, since InitialSetup alone would keep the window at
    // 12.
    Sql(u"DELETE FROM SystemPreferences WHERE Name IN ('InitialSetup', "
        u"'NumberOfMonthsToRefreshForDO')");
    EXPECT_EQ(KestrixWindowSize(context), 2);
    SetPreference(u"NumberOfMonthsToRefreshForDO", u"");
    EXPECT_EQ(KestrixWindowSize(context), 2);
}

TEST_P(DbKestrixUtilization, StoppedRebuildKeepsTheOldRows) {
    TestKestrixContext context = Context();
    ASSERT_EQ(KestrixRefreshUtilization(context, 3, 2026, true, false, false), 1);
    // Changes the source so that a finished rebuild would give other figures. Finding Ann's 16
    // hours afterwards proves that the old rows came back.
    Sql(u"UPDATE TimesheetEntry SET Duration = 1");
    // Stop once the old rows are deleted and the first new row is built.
    int asked = 0;
    // Answers no twice and yes from the third question on, so the stop falls in the middle of the
    // work.
    context.stopping = [&asked] { return ++asked > 2; };
    EXPECT_EQ(KestrixRefreshUtilization(context, 3, 2026, true, false, false), 0);
    const auto rows = Read(3, 0, 2026);
    EXPECT_EQ(rows.size(), 6u);
    Expect(rows, u"Ann Able", u"Sales", 16, 160, 1600, 10);
}

TEST_P(DbKestrixUtilization, FailedRefresherLeavesTheObjectFailed) {
    AddObject(1);
    Sql(u"DELETE FROM SystemPreferences WHERE Name = 'UtilizationTargetRange'");
    TestKestrixContext context = Context();
    // The users' view reads a table that is gone: the refresher fails with a data-layer error.
    Sql(GetParam() == Product::PostgreSQL ? u"DROP TABLE UserMonthlyUtilization CASCADE"
                                          : u"DROP TABLE UserMonthlyUtilization");
    // The error does not reach the caller: it ends up in the object's status and in the log.
    KestrixRefreshObject(context, VSQLReference::VSQLReferenceFromValue(1));
    // A failed object is not left marked as busy: OccursEvery is back to 0 and the time of the
    // attempt is recorded as for a success.
    EXPECT_EQ(Rows(u"SELECT Status, OccursEvery, LastTimeExecuted FROM DashboardObject "
                   u"WHERE Id = 1"),
              std::vector<std::string>{"Failed\t0\t2026-03-16 09:30:00"});
    // Fatal, because the next check reads the second line. Only its first 12 characters are
    // compared, as the error text differs between databases.
    ASSERT_GE(context.lines.size(), 3u);
    EXPECT_EQ(context.lines[1].substr(0, 12), u"* Exception ");
}

INSTANTIATE_BUSINESS_DB(DbKestrixUtilization);
