// The charts filled from request fields alone: the user's time sheet status and the comparison.
#include "ChartTestRequest.h"
#include "data/VSQLException.h"
#include "pages/charts/VChart.h"

#include <gtest/gtest.h>

using Vantrel::String;

// Feeds request fields to VChart::LoadData and checks the groups, flags and sizes that come out.
// Both dashboards here take their numbers straight from the fields: the request carries a null
// database, and the table name passed in is just a filler. The first test covers leaving out
// incomplete or invalid parts, the second the parsing of values and options and the refusal of an
// incomplete comparison.
TEST(ChartData, UserTimesheetStatusFromFields) {
    ChartTestRequest request({{u"DashboardType", u"UserTimesheetStatus"},
                              {u"UserTargetValue", u"40"},
                              {u"UserActualValue", u"35.5"},
                              {u"UserUtilizationStatus", u"2"},
                              {u"UserOnTargetValue", u"38"},
                              // Without its actual value the department is left out.
                              {u"DepartmentTargetValue", u"400"},
                              {u"CompanyTargetValue", u"4000"},
                              {u"CompanyActualValue", u"3000"},
                              // A status outside 1..3 is left out.
                              {u"CompanyUtilizationStatus", u"7"}});
    VChart chart;
    int width = 500, height = 350;
    chart.LoadData(request, String(u"ignored"), width, height);
    EXPECT_EQ(chart.dashboardType, DASHBOARD_USER_TIMESHEET_STATUS);
    ASSERT_EQ(chart.groups.size(), 2u);
    // The order inside a group is target, actual, status, on-target value; drawing relies on these
    // positions.
    EXPECT_EQ(chart.groups[0].values, (std::vector<double>{40, 35.5, 2, 38}));
    // The company follows the user directly because the department has no group at all, not an
    // empty one. Status 7 is dropped without a gap, so two values remain.
    EXPECT_EQ(chart.groups[1].values, (std::vector<double>{4000, 3000}));
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 350);
}

TEST(ChartData, ComparisonFromFields) {
    ChartTestRequest request({{u"DashboardType", u"comparison"},
                              {u"Value1", u"30"},
                              {u"Value2", u"20.5 hours"},
                              {u"Label1", u"Planned"},
                              {u"Label2", u"Actual"},
                              {u"GridlineInvisible", u""},
                              {u"ParetoBreakLine", u"80"}});
    VChart chart;
    int width = 500, height = 350;
    chart.LoadData(request, String(u"ignored"), width, height);
    ASSERT_EQ(chart.groups.size(), 2u);
    EXPECT_TRUE(chart.groups[1].name == String(u"Actual"));
    // The number is read from the start of the text, so "20.5 hours" gives 20.5.
    EXPECT_EQ(chart.groups[1].values, std::vector<double>{20.5});
    EXPECT_FALSE(chart.gridlinesShown);
    EXPECT_TRUE(chart.backgroundsShown);
    EXPECT_TRUE(chart.hasParetoBreak);
    EXPECT_EQ(chart.paretoBreak, 80);

    // Without its values the comparison is refused.
    ChartTestRequest incomplete({{u"DashboardType", u"comparison"}, {u"Value1", u"30"}});
    // A fresh chart, so groups from the first load cannot hide a missing value.
    VChart refused;
    EXPECT_THROW(refused.LoadData(incomplete, String(u"ignored"), width, height),
                 VSQLHardException);
}
