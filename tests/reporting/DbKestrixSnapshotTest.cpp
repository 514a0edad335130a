/*
 * Checks the refreshers that rebuild the dashboard's tables for time off, project status and
 * project productivity. A test adds what it needs to the seeded staff and project, runs a
 * refresher and reads its table back as a map from joined text columns to a list of numbers.
 * Summary rows for departments, projects and clients sit in the same tables as the detail rows,
 * told apart by their labels, so the expected figures cover both. The last test goes through the
 * object refresh instead and checks which objects share one rebuild.
 */
#include "reporting/KestrixDbFixture.h"
#include "reporting/dashboard/KestrixRefresh.h"
#include "reporting/dashboard/KestrixRefreshers.h"
#include "reporting/dashboard/KestrixSource.h"

using Figured = std::map<std::u16string, std::vector<double>>;

// The fixture's staff working on project Apollo (led by Bob, client Acme) on its task Design,
// estimated at 40 hours and 2000.
class DbKestrixSnapshot : public KestrixDb {
protected:
    void SetUp() override {
        KestrixDb::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so this one
        // has to look for itself before it seeds.
        if (!company)
            return;
        // The staff come first because the project is built around them: Bob leads it and their
        // hours are booked on it.
        SeedStaff();
        SeedProject();
    }

    // The comparison goes one way: each expected row must be present, but extra rows pass
    // unnoticed, so tests that care also check the size. An expected list may be shorter than the
    // row's values, never longer, as both are read by the same index.
    static void ExpectFigures(const Figured& actual, const Figured& expected) {
        // Collects the labels that do exist, so that a failed lookup shows what the refresher
        // wrote instead.
        std::string present;
        for (const auto& row : actual)
            present += " [" + std::string(row.first.begin(), row.first.end()) + "]";
        for (const auto& [label, values] : expected) {
            const auto found = actual.find(label);
            // Guards the use of found below. A fatal failure leaves only this helper; the calling
            // test goes on.
            ASSERT_NE(found, actual.end())
                << std::string(label.begin(), label.end()) << " not among" << present;
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_NEAR(found->second[i], values[i], 1e-3)
                    << std::string(label.begin(), label.end()) << " value " << i;
        }
    }
};

TEST_P(DbKestrixSnapshot, VacationPerUserAndDepartment) {
    // Gives Cid an allowance of 16 hours, which the refresher turns into 2 days of 8 hours.
    Sql(u"INSERT INTO UserTimeoff (UserId, TimeoffId, ResetDate, TotalHoursAllowed) VALUES "
        u"(3, 1, '2027-01-01', 16)");
    TestKestrixContext context = Context();
    ASSERT_EQ(KestrixRefreshUserTimeOff(context), 1);
    const Figured rows = Figures(u"DO_UserTimeOff", VSQLQuery(),
                                 {u"FirstName", u"LastName", u"Department", u"DepartmentId"},
                                 {u"VacationDays", u"VacationDaysRemaining"});
    EXPECT_EQ(rows.size(), 5u);
    // The last part of a label is the department id, with a dash for null. Department rows add up
    // their users: Sales has 10 + 5 = 15 days and 9 + 5 = 14 remaining.
    ExpectFigures(rows, {{u"Ann/Able/Sales/10", {10, 9}},
                         {u"Bob/Baker/Sales/10", {5, 5}},
                         {u"Cid/Cole/No Department/-", {2, 2}},
                         {u"Sales/Department/root/10", {15, 14}},
                         {u"No Department/Department/root/-", {2, 2}}});
    // Rebuilt, not added to.
    ASSERT_EQ(KestrixRefreshUserTimeOff(context), 1);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DO_UserTimeOff"), 5);
}

TEST_P(DbKestrixSnapshot, ProjectStatusPerTaskAndProject) {
    TestKestrixContext context = Context();
    ASSERT_EQ(KestrixRefreshProjectStatus(context), 1);
    // 55 hours, of which Ann's 40 cost 40 each.
    const auto read = [this] {
        return Figures(
            u"DO_ProjectStatus", VSQLQuery(), {u"Task", u"Project", u"ProjectLeader"},
            {u"ActualHours", u"TargetHours", u"ActualCost", u"EstimatedCost", u"CostPercentage"});
    };
    // The cost is 40 × 40 = 1600, which is 80 percent of the estimated 2000. The project row
    // repeats the task's figures because Design is its only task.
    ExpectFigures(read(), {{u"Design/Apollo/Bob Baker", {55, 40, 1600, 2000, 80}},
                           {u"Apollo/root/Bob Baker", {55, 40, 1600, 2000, 80}}});
    // In SQL a null never equals a null, so COALESCE lets two missing currency symbols count as
    // the same.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DO_ProjectStatus WHERE Project = 'root' AND "
                  u"COALESCE(HomeCurrencySymbol, '') = COALESCE(EstimatedCostCurrencySymbol, '')"),
              1);
    // Only Ann's 40 hours are approved, so the total falls from 55 to 40 while the cost stays at
    // 1600.
    SetPreference(u"IncludeOnlyApprovedHoursForDO", u"1");
    // An estimate of zero must give a percentage of 0, not a division by zero.
    Sql(u"UPDATE Task SET EstimatedCost = 0");
    ASSERT_EQ(KestrixRefreshProjectStatus(context), 1);
    ExpectFigures(read(), {{u"Design/Apollo/Bob Baker", {40, 40, 1600, 0, 0}}});
    EXPECT_EQ(read().size(), 2u);
}

TEST_P(DbKestrixSnapshot, ProjectProductivityPerPeriod) {
    TestKestrixContext context = Context();
    // Two rows planted to show the reach of the rebuild: January is outside the window and March
    // inside it, so only the row named Old may disappear.
    Sql(u"INSERT INTO DO_ProjectUtilization (UtilizationMonth, UtilizationQuarter, "
        u"UtilizationYear, Project, LastName, Disabled) VALUES (1, 0, 2026, 'Kept', 'January', 0), "
        u"(3, 0, 2026, 'Old', 'March', 0)");
    ASSERT_EQ(KestrixRefreshProjectUtilization(context, {2026, 2, 1}, {2026, 3, 16}), 1);
    const auto march = Figures(u"DO_ProjectUtilization",
                               WhereAnd(KestrixIntEqual(u"UtilizationMonth", 3),
                                        KestrixIntEqual(u"UtilizationYear", 2026)),
                               {u"Project", u"Client", u"FirstName", u"LastName"},
                               {u"BillableHours", u"NonBillableHours", u"TotalHours",
                                u"HourPercentage", u"HomeBillableAmount"});
    // Seven of the ten rows are compared below. Acme's client row adds Ann and Cid: 16 + 5 = 21
    // billable hours and 4 others make 25, of which 21 is 84 percent.
    EXPECT_EQ(march.size(), 10u);
    // Cid's row names no client: the project's client counts.
    ExpectFigures(march, {{u"root/Acme/Ann/Able", {16, 4, 20, 80, 1600}},
                          {u"Apollo/Acme/Ann/Able", {16, 4, 20, 80, 1600}},
                          {u"root/Bolt/Bob/Baker", {10, 0, 10, 100, 1000}},
                          {u"root/Acme/Cid/Cole", {5, 0, 5, 100, 500}},
                          {u"Apollo/Acme/Apollo/Project", {21, 4, 25, 84, 2100}},
                          {u"root/root/Acme/Client", {21, 4, 25, 84, 2100}},
                          {u"root/root/Bolt/Client", {10, 0, 10, 100, 1000}}});
    // Quarter rows come from the same call as the month rows. Ann has 36 billable hours of 40, so
    // 90 percent.
    const auto quarter = Figures(u"DO_ProjectUtilization",
                                 WhereAnd(KestrixIntEqual(u"UtilizationQuarter", 1),
                                          KestrixIntEqual(u"UtilizationYear", 2026)),
                                 {u"Project", u"Client", u"FirstName", u"LastName"},
                                 {u"BillableHours", u"TotalHours", u"HourPercentage"});
    ExpectFigures(quarter, {{u"root/Acme/Ann/Able", {36, 40, 90}}});
    // Month rows also carry quarter 0, so a year row is recognised only by both quarter and month
    // being 0.
    const auto year = Figures(u"DO_ProjectUtilization",
                              WhereAnd(WhereAnd(KestrixIntEqual(u"UtilizationQuarter", 0),
                                                KestrixIntEqual(u"UtilizationMonth", 0)),
                                       KestrixIntEqual(u"UtilizationYear", 2026)),
                              {u"Project", u"Client", u"FirstName", u"LastName"}, {u"TotalHours"});
    ExpectFigures(year, {{u"root/root/Acme/Client", {45}}});
    // January lies before the window and stays.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DO_ProjectUtilization WHERE Project IN ('Kept', 'Old')"),
              1);
}

// Three refreshes leave all five objects successful: refreshing 13 also marks 12, and refreshing
// 14 also marks 15.
TEST_P(DbKestrixSnapshot, ObjectRefreshOfEachSnapshotGroup) {
    for (int id : {2, 12, 13, 14, 15})
        AddObject(id, 3);
    TestKestrixContext context = Context();
    for (int id : {2, 13, 14})
        KestrixRefreshObject(context, VSQLReference::VSQLReferenceFromValue(id));
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DashboardObject WHERE Status = 'Successful' AND "
                  u"OccursEvery = 0"),
              5);
    EXPECT_GT(Sql(u"SELECT COUNT(*) FROM DO_ProjectUtilization"), 0);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DO_ProjectStatus"), 2);
    // Three rows rather than five: Cid has no allowance in this test, so his row and the one for
    // No Department are absent.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DO_UserTimeOff"), 3);
}

INSTANTIATE_BUSINESS_DB(DbKestrixSnapshot);
