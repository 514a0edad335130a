// The image answers of the server program: the status bar and the charts, for signed-in users
// only, decoded by an independent decoder; the comparison chart's bars, axes and labels where
// the layout puts them, and the five chart kinds (saved beside the test program for a look).
#include "GifTestSupport.h"
#include "business/people/VBLPassword.h"
#include "pages/E2eFormAsShown.h"
#include "server/E2eServerSupport.h"

using namespace e2e;

namespace {

const std::string kForm = "application/x-www-form-urlencoded";

charts_test::DecodedGif Decode(const Response& answer) {
    return charts_test::DecodeWithPillow(reinterpret_cast<const uint8_t*>(answer.body.data()),
                                         answer.body.size());
}

bool IsGif(const Response& answer) {
    return answer.Header("Content-type").value_or("").rfind("image/gif", 0) == 0 &&
           answer.body.rfind("GIF89a", 0) == 0;
}

} // namespace

class E2eChart : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        name = UniqueServiceName();
        server = std::make_unique<ServerProcess>(name);
        server->AddCompany(GetParam(), "127.0.0.1");
        // The clerk (3) is an employee who may also see the dashboards; Pat (4) is one who
        // may not.
        AdminConnection company = server->CompanyConnection("127.0.0.1");
        for (const char16_t* user : {u"3, 'clerk'", u"4, 'pat'"})
            company.Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, "
                         u"ExternalEmail, StartDate, EndDate, ExternalId, LanguageId) VALUES (" +
                         std::u16string(user) +
                         u", 'Test', 0, '', '', '1899-12-31', '2100-01-01', '', 1)");
        const Vantrel::String stored = MakeStoredPassword(Vantrel::String(u"Pass-word1"));
        for (const char16_t* user : {u"3, 'clerk'", u"4, 'pat'"}) {
            company.Exec(u"INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, "
                         u"PasswordExpiry, ForcePasswordChange, DisablePasswordChange) VALUES (" +
                         std::u16string(user) + u", '" + std::u16string(stored.GetView()) +
                         u"', '2100-01-01', '2100-01-01', 0, 0)");
        }
        company.Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 2)");
        company.Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (4, 2)");
        company.Exec(u"INSERT INTO Role (Id, Name, Description, Disabled) VALUES "
                     u"(3, 'Dashboards', 'Sees the dashboards', 0)");
        company.Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (3, 1009)");
        company.Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 3)");
        // Every dashboard object is on the clerk's list.
        for (int object = 1; object <= 18; ++object)
            company.Exec(u"INSERT INTO UserDashboardObject (UserId, DashboardObjectId, Sequence) "
                         u"VALUES (3, " +
                         Wide(std::to_string(object)) + u", " + Wide(std::to_string(object)) +
                         u")");
        // The sign-in page: its one field is the session's form token.
        std::ofstream(server->GetFolder() / "templates" / "login.vhtml")
            << "login page <input type=\"hidden\" name=\"formtoken\" "
               "value=\"#html:_System.FormToken#\">";
        ASSERT_TRUE(server->StartServing()) << server->Log();
        port = server->GetPort();
        WarmUp(port, "/zq.exe");
        sessionCookie = CookieName(name) + "0A";
        cookie = SignIn("clerk");
    }
    // The cookie line of a new session signed in as the user.
    std::string SignIn(const std::string& login) {
        Response first = Fetch(port, "/zq.exe");
        auto session = first.Cookie(sessionCookie);
        EXPECT_TRUE(session) << first;
        if (!session)
            return std::string();
        Response answer = Post(port, "/zq.exe", kForm,
                               "module=login&userid=" + login +
                                   "&userpass=Pass-word1&formtoken=" + FormTokenOf(first.body),
                               "Cookie: " + sessionCookie + "=" + session->first + "\r\n");
        auto signedIn = answer.Cookie(sessionCookie);
        EXPECT_TRUE(signedIn) << answer;
        return signedIn ? "Cookie: " + sessionCookie + "=" + signedIn->first + "\r\n"
                        : std::string();
    }
    void TearDown() override {
        if (server && server->GetPid() > 0) {
            server->Signal(SIGTERM);
            EXPECT_EQ(server->WaitForExit(), 0) << server->Log();
        }
    }
    Response Get(const std::string& query) { return Fetch(port, "/zq.exe?" + query, cookie); }
    static std::u16string Wide(const std::string& text) { return {text.begin(), text.end()}; }
    // The size of the image the query answers for the session of the cookie.
    std::pair<int, int> SizeOf(const std::string& query, const std::string& session) {
        const Response answer = Fetch(port, "/zq.exe?" + query, session);
        if (!IsGif(answer))
            return {0, 0};
        const charts_test::DecodedGif gif = Decode(answer);
        return {gif.width, gif.height};
    }

    std::string name;
    std::unique_ptr<ServerProcess> server;
    int port = 0;
    std::string sessionCookie;
    std::string cookie;
};

TEST_P(E2eChart, StatusImage) {
    const struct {
        const char* query;
        int width, height;
    } cases[] = {{"statusgif=1", 130, 20},
                 {"statusgif=0&width=5", 10, 20},
                 {"statusgif&width=300&height=40", 300, 40},
                 // The status image wins over a chart.
                 {"statusgif=1&chart=NoSuchTable", 130, 20}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.query);
        const Response answer = Get(test.query);
        ASSERT_TRUE(IsGif(answer)) << answer;
        const charts_test::DecodedGif gif = Decode(answer);
        ASSERT_TRUE(gif.ok) << gif.error;
        EXPECT_EQ(gif.width, test.width);
        EXPECT_EQ(gif.height, test.height);
        const int e = (test.width - 2) / 2;
        EXPECT_EQ(gif.Colour(e, 1), 0x86C9FFu);
        EXPECT_EQ(gif.Colour(e + 1, 1), 0xFFFFFFu);
    }
    // Images show company data: without a session the sign-in page answers.
    const Response visitor = Fetch(port, "/zq.exe?statusgif=1");
    EXPECT_FALSE(IsGif(visitor)) << visitor;
    const Response chart =
        Fetch(port, "/zq.exe?chart=DO_Revenue&DashboardType=comparison&Value1=1&Value2=2");
    EXPECT_FALSE(IsGif(chart)) << chart;
}

TEST_P(E2eChart, ChartsNeedTheDashboardRight) {
    AdminConnection company = server->CompanyConnection("127.0.0.1");
    company.Exec(u"INSERT INTO DO_Revenue (Name, RevenueMonth, RevenueQuarter, RevenueYear, "
                 u"Revenue, RevenuePercentage, ProfitPercentage, Aggregated) VALUES "
                 u"('North', 1, 1, 2026, 5000, 50, 10, 0)");
    const std::string pat = SignIn("pat");
    ASSERT_FALSE(pat.empty());
    for (const char* query :
         {"chart=DO_Revenue&DashboardType=revenue&ValueField=Revenue&LabelField=Name",
          "chart=DO_Revenue&DashboardType=Revenue&ValueField=Revenue&LabelField=Name"
          "&Value1=1&Value2=2"}) {
        SCOPED_TRACE(query);
        const Response refused = Fetch(port, std::string("/zq.exe?") + query, pat);
        EXPECT_EQ(refused.status, "HTTP/1.1 403 Forbidden") << refused;
        EXPECT_FALSE(IsGif(refused)) << refused;
        EXPECT_NE(refused.body.find("Permission denied."), std::string::npos) << refused;
        EXPECT_TRUE(IsGif(Get(query)));
    }
    // A comparison or a status chart draws only the figures of its own address, which the
    // page that shows it has read: any signed-in user's pages may show one.
    for (const char* query : {"chart=DO_Revenue&DashboardType=comparison&Value1=1&Value2=2",
                              "chart=Task&DashboardType=USERtimesheetstatus&UserTargetValue=8"
                              "&UserActualValue=6&type=nestedbar"}) {
        SCOPED_TRACE(query);
        EXPECT_TRUE(IsGif(Fetch(port, std::string("/zq.exe?") + query, pat)));
    }
    // The status bar shows no company data.
    EXPECT_TRUE(IsGif(Fetch(port, "/zq.exe?statusgif=1", pat)));
}

// A dashboard table shows a user the rows of the objects on their list; one who edits the
// dashboards sees every row.
TEST_P(E2eChart, DashboardTablesShowOnlyTheUsersObjects) {
    AdminConnection company = server->CompanyConnection("127.0.0.1");
    // Ann was late twice in a row (object 6), Bob four times of five (object 7), in the
    // windows beginning 5 and 12 January.
    company.Exec(u"INSERT INTO DO_RepeatOffenders (FirstName, LastName, Email, SupervisorEmail, "
                 u"NumberOfTimes, StartTimesheetPeriod, EndTimesheetPeriod, Disabled) VALUES "
                 u"('Ann', 'Late', '', '', 2, '2026-01-05', '2026-01-11', 0), "
                 u"('Bob', 'Later', '', '', 4, '2026-01-12', '2026-01-18', 0)");
    company.Exec(u"INSERT INTO DO_Revenue (Name, RevenueMonth, RevenueQuarter, RevenueYear, "
                 u"Revenue, RevenuePercentage, ProfitPercentage, Aggregated) VALUES "
                 u"('North', 1, 1, 2026, 5000, 50, 10, 0)");
    // Pat sees the dashboards but has none on her list yet; Eve edits them.
    company.Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (4, 3)");
    company.Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, ExternalEmail, "
                 u"StartDate, EndDate, ExternalId, LanguageId) VALUES (5, 'Eve', 'Test', 0, '', "
                 u"'', '1899-12-31', '2100-01-01', '', 1)");
    const Vantrel::String stored = MakeStoredPassword(Vantrel::String(u"Pass-word1"));
    company.Exec(
        u"INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, "
        u"PasswordExpiry, ForcePasswordChange, DisablePasswordChange) VALUES (5, 'eve', '" +
        std::u16string(stored.GetView()) + u"', '2100-01-01', '2100-01-01', 0, 0)");
    company.Exec(u"INSERT INTO Role (Id, Name, Description, Disabled) VALUES "
                 u"(4, 'Dashboard editors', 'Change the dashboards', 0)");
    company.Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (4, 1009)");
    company.Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (4, 1010)");
    company.Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (5, 4)");
    const std::string pat = SignIn("pat");
    const std::string eve = SignIn("eve");
    ASSERT_FALSE(pat.empty());
    ASSERT_FALSE(eve.empty());

    // The date form grows the image by 65 pixels per period for each period: one period
    // drawn gives 565 pixels, two give 760; nothing drawn is the 100-pixel "No records found.".
    const std::string late = "chart=DO_RepeatOffenders&ValueField=NumberOfTimes"
                             "&StartDateField=StartTimesheetPeriod"
                             "&EndDateField=EndTimesheetPeriod";
    const std::string revenue = "chart=DO_Revenue&DashboardType=revenue&ValueField=Revenue"
                                "&LabelField=Name";
    // The request's own condition cannot widen what the user may see.
    const std::string widened =
        late + "&where=" + FormEncoded("[NumberOfTimes] >= '0')|([NumberOfTimes] >= '0'");
    const std::string other =
        late + "&where=" + FormEncoded("[NumberOfTimes] >= '0' | [NumberOfTimes] >= '0'");
    EXPECT_EQ(SizeOf(late, pat).first, 100);
    EXPECT_EQ(SizeOf(revenue, pat).first, 100);
    EXPECT_EQ(SizeOf(late, eve).first, 760);
    EXPECT_EQ(SizeOf(revenue, eve).first, 500);

    // Object 6 on Pat's list: Ann's row only, and still no revenue.
    company.Exec(u"INSERT INTO UserDashboardObject (UserId, DashboardObjectId, Sequence) "
                 u"VALUES (4, 6, 0)");
    EXPECT_EQ(SizeOf(late, pat).first, 565);
    EXPECT_EQ(SizeOf(other, pat).first, 565);
    EXPECT_NE(SizeOf(widened, pat).first, 760);
    EXPECT_EQ(SizeOf(revenue, pat).first, 100);
    // With object 7 as well, both rows.
    company.Exec(u"INSERT INTO UserDashboardObject (UserId, DashboardObjectId, Sequence) "
                 u"VALUES (4, 7, 1)");
    EXPECT_EQ(SizeOf(late, pat).first, 760);
    // Tables no object is made of (the groups) are the editors' alone.
    const std::string groups = "chart=DO_Group&ValueField=Id&LabelField=Name";
    company.Exec(u"INSERT INTO DO_Group (Name) VALUES ('Sales')");
    EXPECT_EQ(SizeOf(groups, pat).first, 100);
    EXPECT_EQ(SizeOf(groups, eve).first, 500);
}

TEST_P(E2eChart, ComparisonChartLayout) {
    const Response answer = Get("chart=DO_Revenue&DashboardType=comparison&Value1=30&Value2=20"
                                "&Label1=Planned&Label2=Actual");
    ASSERT_TRUE(IsGif(answer)) << answer;
    const charts_test::DecodedGif gif = Decode(answer);
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.width, 500);
    ASSERT_EQ(gif.height, 350);
    // The axis labels are 12 pixels wide ("50"): the plot starts at x 25; the bars are 71 wide;
    // the plot reaches from y 10 to 327, its top at 50.
    auto count = [&](int x1, int y1, int x2, int y2, auto match) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                n += match(gif.Colour(x, y)) ? 1 : 0;
        return n;
    };
    auto is = [](uint32_t colour) { return [colour](uint32_t c) { return c == colour; }; };
    const uint32_t black = 0x000000, transparent = kTransparentColour;
    // Axes: the value axis from y 6 to 331, the base line from x 21 to 455.
    EXPECT_EQ(count(25, 6, 25, 331, is(black)), 326);
    EXPECT_EQ(gif.Colour(25, 5), transparent);
    EXPECT_EQ(count(21, 327, 455, 327, is(black)), 435);
    // Grid line at 40 (y 73) in grey, with its black tick left of the axis.
    EXPECT_EQ(gif.Colour(300, 73), 0x999999u);
    EXPECT_EQ(gif.Colour(21, 73), black);
    // The value labels 50 ... 0, right-aligned at x 18.
    EXPECT_GT(count(6, 6, 18, 17, is(black)), 10);
    EXPECT_EQ(count(19, 0, 20, 349, is(black)), 0) << "nothing between the labels and the ticks";
    // Bar 1 (30 of 50): outline from x 97 to 168, top at y 136, shaded in the first colour.
    EXPECT_EQ(count(97, 136, 97, 327, is(black)), 192);
    EXPECT_EQ(count(97, 136, 168, 136, is(black)), 72);
    EXPECT_EQ(gif.Colour(97, 135), 0xD8D8D8u) << "the slot background above it";
    const uint32_t first = gif.Colour(130, 200);
    EXPECT_EQ(first >> 16, 0u);
    EXPECT_GT(first & 0xFF, 0x60u);
    // Its shadow, and its label 30% in grey above it.
    EXPECT_EQ(gif.Colour(169, 200), 0x666666u);
    EXPECT_EQ(gif.Colour(170, 200), 0x666666u);
    EXPECT_GT(count(118, 126, 148, 135, is(0x666666)), 10);
    // Bar 2 (20, lower than the one before): outline from x 310, top at y 200, red.
    EXPECT_EQ(count(310, 200, 310, 327, is(black)), 128);
    EXPECT_EQ(gif.Colour(340, 199), 0xD8D8D8u);
    const uint32_t second = gif.Colour(340, 260);
    EXPECT_EQ(second & 0xFFFF, 0u);
    EXPECT_GT(second >> 16, 0x60u);
    // The group names below the plot, centred under their slots.
    EXPECT_GT(count(110, 329, 162, 340, is(black)), 20);
    EXPECT_GT(count(322, 329, 374, 340, is(black)), 20);
    EXPECT_EQ(count(0, 341, 499, 349, is(black)), 0);
}

TEST_P(E2eChart, EmptySelectionAndRefusedTables) {
    const Response empty = Get("chart=DO_Revenue&DashboardType=revenue&ValueField=Revenue"
                               "&LabelField=Name");
    ASSERT_TRUE(IsGif(empty)) << empty;
    const charts_test::DecodedGif gif = Decode(empty);
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.width, 100);
    EXPECT_EQ(gif.height, 100);
    // The title in black at the top left.
    EXPECT_EQ(gif.Colour(4, 9), 0x000000u);

    for (const char* query : {"chart=NoSuchTable&ValueField=Id&LabelField=Id",
                              "chart=UserLogin&ValueField=UserId&LabelField=LoginName",
                              "chart=DO_Revenue&ValueField=Revenue&LabelField=Name"
                              "&where=%5BPassword%5D%3D%27x%27"}) {
        SCOPED_TRACE(query);
        const Response refused = Get(query);
        EXPECT_FALSE(IsGif(refused)) << refused;
        // The server's error page.
        EXPECT_NE(refused.body.find("id=\"serverError\""), std::string::npos) << refused;
        EXPECT_EQ(refused.body.find("LoginName"), std::string::npos);
    }
}

TEST_P(E2eChart, FiveChartKinds) {
    AdminConnection company = server->CompanyConnection("127.0.0.1");
    company.Exec(u"INSERT INTO DO_Revenue (Name, RevenueMonth, RevenueQuarter, RevenueYear, "
                 u"Revenue, RevenuePercentage, ProfitPercentage, Aggregated) VALUES "
                 u"('North', 1, 1, 2026, 5000, 50, 10, 0), ('South', 1, 1, 2026, 3000, 30, 8, 0), "
                 u"('East', 1, 1, 2026, 1500, 15, 4, 0), ('West', 1, 1, 2026, 500, 5, 1, 0)");
    const fs::path folder = fs::path(ZQSERVER_PATH).parent_path() / "chart-images";
    fs::create_directories(folder);
    const struct {
        const char* kind;
        const char* query;
        uint32_t colour; // a colour the kind must show
    } kinds[] = {
        {"bar",
         "chart=DO_Revenue&DashboardType=revenue&ValueField=Revenue&LabelField=Name"
         "&order=Revenue&UnitLabel=Dollars&Scale=1000",
         0xCCCCCC},
        // A pie shows the values of the first group: the user's status here.
        {"pie",
         "chart=DO_Revenue&DashboardType=usertimesheetstatus&type=PIE&UserTargetValue=40"
         "&UserActualValue=30&UserUtilizationStatus=2&UserOnTargetValue=20",
         0x00FFFF},
        {"line", "chart=DO_Revenue&ValueField=Revenue&LabelField=Name&type=line&order=Id",
         0x0099FF},
        {"pareto",
         "chart=DO_Revenue&ValueField=Revenue&LabelField=Name&type=pareto&order=-Revenue"
         "&ParetoBreakLine=80",
         0x0099FF},
        {"nestedbar",
         "chart=DO_Revenue&DashboardType=usertimesheetstatus&type=nestedbar"
         "&UserTargetValue=40&UserActualValue=30&UserUtilizationStatus=1"
         "&DepartmentTargetValue=400&DepartmentActualValue=380"
         "&DepartmentUtilizationStatus=2&CompanyTargetValue=4000"
         "&CompanyActualValue=4100&CompanyUtilizationStatus=3",
         0xB0B0B0},
    };
    for (const auto& test : kinds) {
        SCOPED_TRACE(test.kind);
        const Response answer = Get(test.query);
        ASSERT_TRUE(IsGif(answer)) << answer;
        WriteBytes(folder / (std::string(test.kind) + (GetParam() == Product::SQLite ? "" : "-pg") +
                             ".gif"),
                   answer.body);
        const charts_test::DecodedGif gif = Decode(answer);
        ASSERT_TRUE(gif.ok) << gif.error;
        int found = 0;
        for (int y = 0; y < gif.height; ++y)
            for (int x = 0; x < gif.width; ++x)
                found += gif.Colour(x, y) == test.colour ? 1 : 0;
        EXPECT_GT(found, 50);
    }
}

// The hours summary as the dashboard asks for it: a row per kind of hours, each a slice of its
// own share, coloured as the legend names it; the image is bytes without a character set.
TEST_P(E2eChart, HoursSummaryPieHasASlicePerRow) {
    AdminConnection company = server->CompanyConnection("127.0.0.1");
    company.Exec(u"INSERT INTO DO_BillingHourSummary (FirstName, LastName, Department, "
                 u"BillingHourType, BillingHourMonth, BillingHourQuarter, BillingHourYear, "
                 u"TotalHours) VALUES ('All', 'All', 'All', 'Billable', 0, 0, 2026, 1466), "
                 u"('All', 'All', 'All', 'Non-billable', 0, 0, 2026, 230), "
                 u"('All', 'All', 'All', 'Time off', 0, 0, 2026, 0)");
    const Response answer =
        Get("chart=DO_BillingHourSummary&DashboardType=hourssummary&ValueField=TotalHours"
            "&LabelField=BillingHourType&where=%28%5BFirstName%5D%20%3D%20%27All%27%29%26%28%28"
            "%5BBillingHourMonth%5D%20%3D%20%270%27%29%26%28%5BBillingHourQuarter%5D%20%3D%20"
            "%270%27%29%29&order=-BillingHourYear&loadrows=3&type=pie&UnitLabel=hours");
    ASSERT_TRUE(IsGif(answer)) << answer;
    EXPECT_EQ(answer.Header("Content-type").value_or(""), "image/gif");
    const charts_test::DecodedGif gif = Decode(answer);
    ASSERT_TRUE(gif.ok) << gif.error;
    auto count = [&](uint32_t colour) {
        long long found = 0;
        for (int y = 0; y < gif.height; ++y)
            for (int x = 0; x < gif.width; ++x)
                found += gif.Colour(x, y) == colour ? 1 : 0;
        return found;
    };
    const long long billable = count(0x0099FF), nonBillable = count(0x00FFFF),
                    timeOff = count(0x9900FF);
    // The stored hours, read back plainly.
    const long long storedBillable =
        company.Exec(u"SELECT CAST(TotalHours AS INTEGER) FROM DO_BillingHourSummary WHERE "
                     u"BillingHourType = 'Billable'");
    const long long storedNonBillable =
        company.Exec(u"SELECT CAST(TotalHours AS INTEGER) FROM DO_BillingHourSummary WHERE "
                     u"BillingHourType = 'Non-billable'");
    ASSERT_EQ(storedBillable + storedNonBillable, 1696);
    // Each slice's share of the pie is its row's (the legend boxes add a little to each).
    const double share = double(billable) / double(billable + nonBillable);
    EXPECT_NEAR(share, double(storedBillable) / 1696, 0.01)
        << billable << " billable, " << nonBillable << " non-billable pixels";
    EXPECT_GT(nonBillable, 1000) << "the second row has its own slice";
    // A row of no hours has no slice, only its legend box.
    EXPECT_GT(timeOff, 0);
    EXPECT_LT(timeOff, 300);
}

INSTANTIATE_TEST_SUITE_P(Products, E2eChart, testing::Values(Product::SQLite, Product::PostgreSQL),
                         [](const testing::TestParamInfo<Product>& info) {
                             return info.param == Product::SQLite ? "SQLite" : "PostgreSQL";
                         });
