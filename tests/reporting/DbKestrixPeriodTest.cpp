/*
 * Refreshes dashboard tables for the seeded staff and compares the stored rows with figures worked
 * out by hand. Rows of all periods share a table and are told apart by month, quarter and year: a
 * month row has quarter 0, a quarter row has month 0 and a year row has both 0. A test refreshes a
 * range of dates, reads back the rows under the key that range should get and compares them as a
 * map from label to values, so row order does not matter. The last test refreshes a whole group
 * over its window instead of a single range.
 */
#include "reporting/KestrixDbFixture.h"
#include "reporting/dashboard/KestrixRefresh.h"
#include "reporting/dashboard/KestrixRefreshers.h"

using Figured = std::map<std::u16string, std::vector<double>>;

class DbKestrixPeriod : public KestrixDb {
protected:
    // A skip or fatal failure inside the base SetUp returns only from that method, so control
    // still arrives here. Staff are seeded only if it left a company to seed.
    void SetUp() override {
        KestrixDb::SetUp();
        if (company)
            SeedStaff();
    }

    // For the prefix Revenue with 3, 0, 2026 this asks for RevenueMonth = 3, RevenueQuarter = 0
    // and RevenueYear = 2026. All three are needed: the year alone would match its month and
    // quarter rows too.
    static VSQLQuery Key(const char16_t* prefix, int month, int quarter, int year) {
        const std::u16string p(prefix);
        return WhereAnd(
            WhereAnd(WhereEqual((p + u"Month").c_str(), VSQLInt::VSQLIntFromValue(month)),
                     WhereEqual((p + u"Quarter").c_str(), VSQLInt::VSQLIntFromValue(quarter))),
            WhereEqual((p + u"Year").c_str(), VSQLInt::VSQLIntFromValue(year)));
    }
    // The first list of columns makes the label and the second the values, in this order. Acme/no/
    // is thus a client's own row, and its five numbers run from Revenue to TotalValue.
    Figured Revenue(int month, int quarter, int year) {
        return Figures(
            u"DO_Revenue", Key(u"Revenue", month, quarter, year),
            {u"Name", u"Aggregated", u"HomeCurrencySymbol"},
            {u"Revenue", u"RevenuePercentage", u"Profit", u"ProfitPercentage", u"TotalValue"});
    }
    // FirstName holds a department's name in this table, or All for the whole company, so
    // Sales/Billable/10 is the billable time of department 10.
    Figured Hours(int month, int quarter, int year) {
        return Figures(u"DO_BillingHourSummary", Key(u"BillingHour", month, quarter, year),
                       {u"FirstName", u"BillingHourType", u"DepartmentId"}, {u"TotalHours"});
    }
    Figured TimeOff(int month, int quarter, int year) {
        return Figures(u"DO_TimeOffByTypes", Key(u"TimeOff", month, quarter, year),
                       {u"FirstName", u"TimeOffType", u"DepartmentId"}, {u"Duration", u"Total"});
    }

    static void ExpectFigures(const Figured& actual, const Figured& expected) {
        // Labels are unique in a map, so equal sizes and every expected label found mean that
        // there is no extra row. A failed ASSERT leaves only this helper; the calling test goes
        // on.
        ASSERT_EQ(actual.size(), expected.size());
        for (const auto& [label, values] : expected) {
            const auto found = actual.find(label);
            std::string present;
            // Lists the labels that are there, for the failure text. Cutting char16_t to char is
            // enough for the plain ASCII labels used here.
            for (const auto& row : actual)
                present += " [" + std::string(row.first.begin(), row.first.end()) + "]";
            // Has to be an ASSERT, because the loop below reads through found.
            ASSERT_NE(found, actual.end())
                << std::string(label.begin(), label.end()) << " not among" << present;
            // Walks the expected values, so the stored row must have at least as many. The
            // tolerance covers the rounding of shares such as 1.6 / 2.6 * 100.
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_NEAR(found->second[i], values[i], 1e-3)
                    << std::string(label.begin(), label.end()) << " value " << i;
        }
    }
};

TEST(KestrixPeriodKey, Classification) {
    // The revenue flag makes no difference for a calendar month, quarter or year. The last pair
    // shows where it does: February to April is no calendar quarter, but with the flag it is filed
    // under quarter 1, where February lies. Without it, month and quarter are both 0, which is the
    // same key as the whole year 2026.
    const struct {
        sql_date first;
        sql_date last;
        bool revenue;
        int month, quarter, year;
    } cases[] = {
        {{2026, 3, 1}, {2026, 3, 31}, true, 3, 0, 2026},
        {{2026, 3, 1}, {2026, 3, 31}, false, 3, 0, 2026},
        {{2026, 4, 1}, {2026, 6, 30}, true, 0, 2, 2026},
        {{2026, 4, 1}, {2026, 6, 30}, false, 0, 2, 2026},
        {{2026, 1, 1}, {2026, 12, 31}, true, 0, 0, 2026},
        {{2026, 1, 1}, {2026, 12, 31}, false, 0, 0, 2026},
        {{2026, 2, 1}, {2026, 4, 30}, true, 0, 1, 2026},
        {{2026, 2, 1}, {2026, 4, 30}, false, 0, 0, 2026},
    };
    for (const auto& c : cases) {
        const KestrixPeriodKey key = KestrixClassifyPeriod(c.first, c.last, c.revenue);
        EXPECT_EQ(key.month, c.month);
        EXPECT_EQ(key.quarter, c.quarter);
        EXPECT_EQ(key.year, c.year);
    }
}

TEST_P(DbKestrixPeriod, RevenueAndProfitPerClientInThousands) {
    TestKestrixContext context = Context();
    // Acme's profit is 1600 - 20 * 40 = 800, stored as 0.8; Bolt has no cost to take off and keeps
    // 1.0. Shares are taken of the totals 2.6 and 1.8, so Acme has 61.5 percent of the revenue but
    // only 44.4 percent of the profit. The customer count goes into TotalValue, the last number,
    // and leaves the money columns at 0.
    ASSERT_EQ(KestrixRefreshRevenue(context, {2026, 3, 1}, {2026, 3, 31}), 1);
    // Acme: 1600 of revenue, 20 hours at a cost of 40; Bolt: 1000 with no cost rate.
    ExpectFigures(Revenue(3, 0, 2026),
                  {{u"Acme/no/", {1.6, 1.6 / 2.6 * 100, 0.8, 0.8 / 1.8 * 100, 0}},
                   {u"Bolt/no/", {1.0, 1.0 / 2.6 * 100, 1.0, 1.0 / 1.8 * 100, 0}},
                   {u"Total Revenue/yes/", {2.6, 0, 1.8, 0, 0}},
                   {u"Total Customers/yes/-", {0, 0, 0, 0, 2}}});
    // A period without billable hours has the two totals only.
    ASSERT_EQ(KestrixRefreshRevenue(context, {2026, 1, 1}, {2026, 1, 31}), 1);
    ExpectFigures(Revenue(1, 0, 2026), {{u"Total Revenue/yes/", {0, 0, 0, 0, 0}},
                                        {u"Total Customers/yes/-", {0, 0, 0, 0, 0}}});
    // Approved hours only: Ann's.
    SetPreference(u"IncludeOnlyApprovedHoursForDO", u"1");
    // January to March is the first quarter, so the rows are read under month 0 and quarter 1.
    // With Acme as the only client left, its 3.6 and 2.0 are also the totals and both its shares
    // are 100.
    ASSERT_EQ(KestrixRefreshRevenue(context, {2026, 1, 1}, {2026, 3, 31}), 1);
    ExpectFigures(Revenue(0, 1, 2026), {{u"Acme/no/", {3.6, 100, 2.0, 100, 0}},
                                        {u"Total Revenue/yes/", {3.6, 0, 2.0, 0, 0}},
                                        {u"Total Customers/yes/-", {0, 0, 0, 0, 1}}});
}

TEST_P(DbKestrixPeriod, HoursSummaryPerDepartmentAndCompany) {
    TestKestrixContext context = Context();
    ASSERT_EQ(KestrixRefreshBillingHourSummary(context, {2026, 3, 1}, {2026, 3, 31}), 1);
    // Three types for Sales, for people without a department and for the company make 9 rows, and
    // a type without hours still gets its row with 0. All is the sum of the other two: 26 + 5 =
    // 31, 4 + 0 = 4 and 12 + 0 = 12.
    ExpectFigures(Hours(3, 0, 2026), {{u"Sales/Billable/10", {26}},
                                      {u"Sales/NonBillable/10", {4}},
                                      {u"Sales/TimeOff/10", {12}},
                                      {u"No Department/Billable/-", {5}},
                                      {u"No Department/NonBillable/-", {0}},
                                      {u"No Department/TimeOff/-", {0}},
                                      {u"All/Billable/-", {31}},
                                      {u"All/NonBillable/-", {4}},
                                      {u"All/TimeOff/-", {12}}});
    SetPreference(u"IncludeOnlyApprovedHoursForDO", u"1");
    ASSERT_EQ(KestrixRefreshBillingHourSummary(context, {2026, 1, 1}, {2026, 12, 31}), 1);
    // Without approved hours the No Department rows are left out altogether, not written as 0, so
    // All equals Sales.
    ExpectFigures(Hours(0, 0, 2026), {{u"Sales/Billable/10", {36}},
                                      {u"Sales/NonBillable/10", {4}},
                                      {u"Sales/TimeOff/10", {8}},
                                      {u"All/Billable/-", {36}},
                                      {u"All/NonBillable/-", {4}},
                                      {u"All/TimeOff/-", {8}}});
    // The month rows stay as they were.
    EXPECT_EQ(Hours(3, 0, 2026).size(), 9u);
}

TEST_P(DbKestrixPeriod, TimeOffByTypeWithTheVacationAllowance) {
    TestKestrixContext context = Context();
    // Each type gets a row per department and one for All, which agree here because Sales is the
    // only department with time off. Vacation shows 1 day taken against 10 + 5 = 15 allowed.
    ASSERT_EQ(KestrixRefreshTimeOffByTypes(context, {2026, 3, 1}, {2026, 3, 31}), 1);
    // Vacation's total is the days allowed (Ann 10, Bob 5); other types total the days taken.
    ExpectFigures(TimeOff(3, 0, 2026), {{u"Sales/VAC/10", {1, 15}},
                                        {u"Sales/SICK/10", {0.5, 0.5}},
                                        {u"All/VAC/-", {1, 15}},
                                        {u"All/SICK/-", {0.5, 0.5}}});
}

TEST_P(DbKestrixPeriod, ObjectRefreshMarksTheWholeGroup) {
    for (int id : {8, 9, 10, 11})
        AddObject(id, 3);
    TestKestrixContext context = Context();
    // Only object 9 is asked for, yet 8, 10 and 11 must end with the same status and time, since
    // the four are refreshed together.
    KestrixRefreshObject(context, VSQLReference::VSQLReferenceFromValue(9));
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DashboardObject WHERE Status = 'Successful' AND "
                  u"OccursEvery = 0 AND LastTimeExecuted = '2026-03-16 09:30:00'"),
              4);
    // February, March, the first quarter and the year.
    EXPECT_EQ(Revenue(2, 0, 2026).size(), 3u);
    // Two clients and the two total rows make 4; February, with 3, has a single client.
    EXPECT_EQ(Revenue(3, 0, 2026).size(), 4u);
    EXPECT_EQ(Revenue(0, 1, 2026).size(), 4u);
    EXPECT_EQ(Revenue(0, 0, 2026).size(), 4u);
    // 3 + 4 + 4 + 4 = 15, so the refresh wrote no period besides these four, not even a January
    // with empty totals.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM DO_Revenue"), 15);
}

INSTANTIATE_BUSINESS_DB(DbKestrixPeriod);
