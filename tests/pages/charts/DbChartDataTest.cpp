// Charts of dashboard rows on both products: the periods of the date form, the row rules of
// the dashboards, the empty selection, the number of rows read and the tables charts may read.
#include "ChartTestRequest.h"
#include "GifTestSupport.h"
#include "data/VSQLException.h"
#include "data/database/DbFixture.h"
#include "pages/charts/VChart.h"
#include "pages/charts/VChartRequest.h"

using Vantrel::String;

namespace {

// Inserts dashboard rows into a live database and checks the charts read back from them. Tests of
// the model go through Load, which hands a request with the fixture's database to
// VChart::LoadData. Tests of the complete answer call AnswerChartRequest and look at the content
// type or the decoded GIF. The expected names and values depend on the rows each test adds first
// and on the constants the insert helpers fill in.
std::string Text(const String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

std::vector<std::string> Names(const VChart& chart) {
    std::vector<std::string> names;
    for (const VChartGroup& group : chart.groups)
        names.push_back(Text(group.name));
    return names;
}

} // namespace

class DbChartData : public LiveDatabase {
protected:
    // The percentages are fixed at 50 for submitted and 25 for approved, which is where the second
    // values of the first-row chart come from.
    void AddPeriod(const char16_t* start, const char16_t* end, int submitted, int approved) {
        company->Direct().Exec(
            std::u16string(u"INSERT INTO DO_TimesheetPeriod (StartDate, EndDate, "
                           u"Submitted, SubmittedPercentage, Approved, "
                           u"ApprovedPercentage) VALUES ('") +
            start + u"', '" + end + u"', " +
            Vantrel::AnsiToWide(std::to_string(submitted).c_str()).GetText() + u", 50, " +
            Vantrel::AnsiToWide(std::to_string(approved).c_str()).GetText() + u", 25)");
    }
    // Profit equals revenue, but its percentage is one higher. A chart that reads the wrong
    // percentage column therefore shows 30 instead of 31.
    void AddRevenue(const char16_t* name, int revenue, int percentage) {
        const std::u16string r = Vantrel::AnsiToWide(std::to_string(revenue).c_str()).GetText();
        const std::u16string p = Vantrel::AnsiToWide(std::to_string(percentage).c_str()).GetText();
        company->Direct().Exec(u"INSERT INTO DO_Revenue (Name, RevenueMonth, RevenueQuarter, "
                               u"RevenueYear, Revenue, RevenuePercentage, ProfitPercentage, "
                               u"Aggregated, Profit) VALUES ('" +
                               std::u16string(name) + u"', 1, 1, 2026, " + r + u", " + p + u", " +
                               p + u" + 1, 0, " + r + u")");
    }
    // Width and height are references because LoadData may enlarge them, and callers check the
    // result.
    VChart Load(std::map<std::u16string, std::u16string> fields, const char16_t* table, int& width,
                int& height) {
        ChartTestRequest request(std::move(fields), db);
        VChart chart;
        chart.LoadData(request, String(table), width, height);
        return chart;
    }
};

TEST_P(DbChartData, DateFormSumsPeriodsInDateOrder) {
    // Inserted out of date order on purpose, so the sorted names below cannot come from the order
    // of insertion.
    AddPeriod(u"2026-03-02", u"2026-03-08", 5, 1);
    AddPeriod(u"2026-02-23", u"2026-03-01", 4, 1);
    // A second row of the period of March 2: its value adds, its end date plays no part.
    AddPeriod(u"2026-03-02", u"2026-03-09", 3, 1);
    AddPeriod(u"2026-03-09", u"2026-03-09", 2, 1);
    int width = 500, height = 350;
    const VChart chart = Load({{u"DashboardType", u"timesheetperiod"},
                               {u"ValueField", u"Submitted"},
                               {u"StartDateField", u"StartDate"},
                               {u"EndDateField", u"EndDate"},
                               {u"Legend1Label", u"Sheets"},
                               {u"Scale", u"1000"}},
                              u"DO_TimesheetPeriod", width, height);
    // The period of March 2 keeps the end date of its first row, March 8, although the later row
    // says March 9. A period that starts and ends on the same day shows a single date.
    EXPECT_EQ(Names(chart), (std::vector<std::string>{"Feb 23 - Mar 1", "Mar 2 - Mar 8", "Mar 9"}));
    ASSERT_EQ(chart.groups.size(), 3u);
    EXPECT_EQ(chart.groups[0].values, std::vector<double>{4});
    // Both rows of the period add up: 5 + 3 = 8. The Scale field of 1000 would have made this
    // 0.008.
    EXPECT_EQ(chart.groups[1].values, std::vector<double>{8}) << "no scale in the date form";
    EXPECT_EQ(chart.legendLabels.size(), 1u);
    // The date form replaces the requested 500 by 350 with a larger image, so the caller must use
    // the sizes after loading.
    EXPECT_EQ(width, 1085);
    EXPECT_EQ(height, 935);

    // Without a start date field a time sheet period chart reads its first row only.
    int w = 500, h = 350;
    // The minus sign sorts in descending order, so the first row is the period of March 9 with 2
    // submitted and 1 approved. That one row becomes two groups, each with a count and its
    // percentage.
    const VChart first = Load({{u"DashboardType", u"timesheetperiod"},
                               {u"ValueField", u"Submitted"},
                               {u"order", u"-StartDate"}},
                              u"DO_TimesheetPeriod", w, h);
    EXPECT_EQ(Names(first), (std::vector<std::string>{"Submitted", "Approved"}));
    EXPECT_EQ(first.groups[0].values, (std::vector<double>{2, 50}));
    EXPECT_EQ(first.groups[1].values, (std::vector<double>{1, 25}));
}

TEST_P(DbChartData, RevenueOrderAndScale) {
    AddRevenue(u"North", 1000, 10);
    AddRevenue(u"South", 3000, 30);
    AddRevenue(u"East", 2000, 20);
    struct Case {
        const char16_t* order;
        const char16_t* valueField;
        std::vector<std::string> names;
        std::vector<double> first;
    };
    // The scale divides the amount but not the percentage: 3000 / 1000 = 3 next to an unchanged
    // 30. Ordering by name stays ascending, while the charted amount sorts descending, even when
    // its field is written in another case, as "profit" is.
    const Case cases[] = {
        // Ordered by the charted amount: the largest comes first.
        {u"Revenue", u"Revenue", {"South", "East", "North"}, {3, 30}},
        {u"Name", u"Revenue", {"East", "North", "South"}, {2, 20}},
        {u"profit", u"Profit", {"South", "East", "North"}, {3, 31}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(Text(String(test.order)));
        int width = 500, height = 350;
        const VChart chart = Load({{u"DashboardType", u"Revenue"},
                                   {u"ValueField", test.valueField},
                                   {u"LabelField", u"Name"},
                                   {u"order", test.order},
                                   {u"Scale", u"1000"}},
                                  u"DO_Revenue", width, height);
        EXPECT_EQ(Names(chart), test.names);
        EXPECT_EQ(chart.groups[0].values, test.first);
    }
}

TEST_P(DbChartData, UtilizationLabels) {
    // Each row tests one label rule. Month 3 gives "Mar"; month 0 falls back to the quarter, "2";
    // with both 0 the year 2025 is used; and month 14, which is no month, is shown as a plain
    // number.
    company->Direct().Exec(
        u"INSERT INTO DO_Utilization (UtilizationMonth, UtilizationQuarter, UtilizationYear, "
        u"LastName, Department, AccruedHours, TargetHours, UtilizationStatus, OnTargetHours, "
        u"Disabled) VALUES (3, 1, 2026, 'a', 'd', 100, 120, 2, 110, 0), "
        u"(0, 2, 2026, 'a', 'd', 200, 220, 3, 210, 0), (0, 0, 2025, 'a', 'd', 300, 320, 1, 310, "
        u"0), "
        u"(14, 0, 2025, 'a', 'd', 400, 420, 1, 410, 0)");
    int width = 500, height = 350;
    // Ordering by Id keeps the rows in the order of insertion, which the positions checked below
    // rely on.
    const VChart chart = Load({{u"DashboardType", u"utilizationhistory"},
                               {u"ValueField", u"AccruedHours"},
                               {u"ValueField1", u"TargetHours"},
                               {u"LabelField", u"UtilizationMonth"},
                               {u"OnTargetValue", u"1"},
                               {u"Legend1Label", u"Hours worked"},
                               {u"Legend2Label", u"Target hours"},
                               {u"order", u"Id"}},
                              u"DO_Utilization", width, height);
    EXPECT_EQ(Names(chart), (std::vector<std::string>{"Mar", "2", "2025", "14"}));
    // Both hour series are named; the status has no legend entry.
    ASSERT_EQ(chart.legendLabels.size(), 3u);
    EXPECT_EQ(Text(chart.legendLabels[0]), "Hours worked");
    EXPECT_EQ(Text(chart.legendLabels[1]), "Target hours");
    EXPECT_TRUE(chart.legendLabels[2].IsEmpty());
    // The values are accrued hours, target hours and status. The first group ends there while the
    // last one also carries its on-target value of 410, so groups of one chart can differ in
    // length and a reader must check the size before using the fourth value.
    EXPECT_EQ(chart.groups[0].values, (std::vector<double>{100, 120, 2}));
    EXPECT_EQ(chart.groups[3].values, (std::vector<double>{400, 420, 1, 410}));
}

TEST_P(DbChartData, EmptySelectionAndRowCounts) {
    // The 1100 rows exceed the upper limit of 1000, so the last case below shows the limit at work
    // and not the end of the table.
    company->Direct().Exec(
        u"INSERT INTO DO_Revenue (Name, RevenueMonth, RevenueQuarter, RevenueYear, Revenue, "
        u"RevenuePercentage, ProfitPercentage, Aggregated) WITH RECURSIVE n(i) AS (SELECT 1 UNION "
        u"ALL SELECT i + 1 FROM n WHERE i < 1100) SELECT 'r', 1, 1, 2026, i, 1, 1, 0 FROM n");
    const struct {
        const char16_t* loadrows;
        size_t groups;
    } cases[] = {{nullptr, 200}, {u"7", 7}, {u"0", 200}, {u"-3", 200}, {u"100000", 1000}};
    // Without a count, or with 0 or a negative one, 200 rows are read. A positive count is used as
    // given up to 1000.
    for (const auto& test : cases) {
        std::map<std::u16string, std::u16string> fields{
            {u"DashboardType", u"revenue"}, {u"ValueField", u"Revenue"}, {u"LabelField", u"Name"}};
        if (test.loadrows)
            fields[u"loadrows"] = test.loadrows;
        int width = 500, height = 350;
        EXPECT_EQ(Load(fields, u"DO_Revenue", width, height).groups.size(), test.groups);
    }

    ChartTestRequest none(
        {{u"ValueField", u"Revenue"}, {u"LabelField", u"Name"}, {u"where", u"[Name] = 'nobody'"}},
        db);
    // A selection without rows is not an error: it is answered with a 100 by 100 image holding
    // just a title.
    AnswerChartRequest(none, String(u"DO_Revenue"));
    ASSERT_EQ(none.contentType, "image/gif");
    const charts_test::DecodedGif gif = charts_test::DecodeWithPillow(
        reinterpret_cast<const uint8_t*>(none.body.data()), none.body.size());
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.width, 100);
    EXPECT_EQ(gif.height, 100);
    // Column 4 is the left edge of the title, so a black pixel there shows that the text was
    // drawn.
    EXPECT_EQ(gif.Colour(4, 9), 0x000000u) << "the N of the title";
}

TEST_P(DbChartData, ChartsReadOnlyDashboardTablesAndTheirFields) {
    // The accepted request at the end needs a matching row; otherwise its answer would be the
    // image for an empty selection.
    AddRevenue(u"North", 1000, 10);
    // The tables cover different refusals: an existing name without the DO_ prefix, unknown names
    // with and without it, and a permitted table whose condition names a foreign field.
    const struct {
        const char16_t* table;
        const char16_t* where;
    } refused[] = {
        {u"UserLogin", nullptr},
        {u"NoSuchTable", nullptr},
        {u"DO_NoSuchTable", nullptr},
        // The condition may name only the chart table's own fields.
        {u"DO_Revenue", u"[Password] = 'x'"},
    };
    for (const auto& test : refused) {
        SCOPED_TRACE(Text(String(test.table)));
        std::map<std::u16string, std::u16string> fields{{u"ValueField", u"Revenue"},
                                                        {u"LabelField", u"Name"}};
        if (test.where)
            fields[u"where"] = test.where;
        ChartTestRequest request(fields, db);
        EXPECT_THROW(AnswerChartRequest(request, String(test.table)), Vantrel::Exception);
        // The refusal has to come before anything is written, so a caller can still send an error
        // answer.
        EXPECT_TRUE(request.contentType.empty());
    }
    // A missing value or label field is refused too.
    ChartTestRequest noValue({{u"LabelField", u"Name"}}, db);
    EXPECT_THROW(AnswerChartRequest(noValue, String(u"DO_Revenue")), VSQLHardException);

    // The counterpart to the refusals: the same table with a condition on its own field is
    // accepted, so the failures above do not come from the setup.
    ChartTestRequest allowed({{u"ValueField", u"Revenue"},
                              {u"LabelField", u"Name"},
                              {u"where", u"[Name] = 'North'"},
                              {u"type", u"line"}},
                             db);
    AnswerChartRequest(allowed, String(u"DO_Revenue"));
    EXPECT_EQ(allowed.contentType, "image/gif");
}

// Parameterized tests run only for the instances created here.
INSTANTIATE_LIVE(DbChartData);
