// The user's dashboard on the main page, through the server program on both products: the
// objects on the user's list for a user who may see dashboards, each chart an image that
// decodes, drawn from the figures of the last refresh.
#include "GifTestSupport.h"
#include "pages/E2eCompanyPages.h"
#include "pages/E2eFormAsShown.h"

#include "data/catalogue/TableCatalogue.h"
#include "data/database/VSQLDatabase.h"
#include "data/database/VSQLDatabaseProxy.h"
#include "reporting/dashboard/KestrixContext.h"
#include "reporting/dashboard/KestrixRefresh.h"

#include <ctime>
#include <regex>

using namespace e2e;

namespace {

bool IsGif(const Response& answer) {
    return answer.Header("Content-type").value_or("").rfind("image/gif", 0) == 0 &&
           answer.body.rfind("GIF89a", 0) == 0;
}

// Day d of the current month, ISO.
std::string DayOfThisMonth(int day) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, day);
    return text;
}

// The query field's value, its percent escapes and "+" read back.
std::string QueryField(const std::string& query, const std::string& name) {
    const std::regex field("(?:^|&)" + name + "=([^&]*)");
    std::smatch found;
    if (!std::regex_search(query, found, field))
        return std::string();
    const std::string raw = found[1].str();
    std::string text;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size()) {
            text += char(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            text += raw[i] == '+' ? ' ' : raw[i];
        }
    }
    return text;
}

} // namespace

class E2eDashboardPage : public E2eCompanyPages {
protected:
    // Olga in Sales with 160 planned hours this month and billable hours on an approved sheet;
    // the dashboard objects 1 (utilization chart) and 4 (a table) on her list.
    void PrepareCompany(AdminConnection& db) override {
        db.Exec(u"INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, Billable, "
                u"Disabled, DisabledSetting) VALUES (10, 1, 1, 1, 'Sales', 0, 0, 0)");
        db.Exec(u"INSERT INTO UserUnit (UserId, UnitId) VALUES (3, 10)");
        db.Exec(Wide("INSERT INTO UserMonthlyUtilization (UserId, UtilizationDate, MonthlyHours) "
                     "VALUES (3, '" +
                     DayOfThisMonth(1) + "', 160)"));
        db.Exec(u"INSERT INTO TaskRate (Id, Description) VALUES (20, 'Rate')");
        db.Exec(u"INSERT INTO TaskRateEntry (TaskRateId, EffectiveDate, EndDate, CurrencyId, "
                u"HourlyRate) VALUES (20, '1899-12-31', '2100-01-01', 1, 100)");
        db.Exec(u"INSERT INTO UserDashboardObject (UserId, DashboardObjectId, Sequence) VALUES "
                u"(3, 4, 2)");
        db.Exec(u"INSERT INTO UserDashboardObject (UserId, DashboardObjectId, Sequence) VALUES "
                u"(3, 1, 1)");
        AddApprovedSheet(db, 101, 1, 8);
    }

    // An approved sheet of the user 3 with billable hours on the day of this month.
    void AddApprovedSheet(AdminConnection& db, int id, int day, int hours) {
        const std::string sheet = std::to_string(id);
        db.Exec(Wide("INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, DueDate, "
                     "ApprovalStatus, Paid) VALUES (" +
                     sheet + ", 3, '" + DayOfThisMonth(day) + "', '" + DayOfThisMonth(day) +
                     "', '" + DayOfThisMonth(day) + "', 2, 0)"));
        db.Exec(Wide("INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId, "
                     "TaskRateId) VALUES (" +
                     sheet + ", 1, 1, " + sheet + ", 20)"));
        db.Exec(Wide("INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration) VALUES (" +
                     sheet + ", '" + DayOfThisMonth(day) + "', " + std::to_string(hours) + ")"));
    }

    // Refreshes the object as the database monitor does, through a database object of the
    // test's own on the company database.
    void Refresh(int objectId) {
        VSQLDatabase database;
        database.Open(
            u"", Vantrel::Utf8ToWide(m_server->CompanyConnectionString("acme").c_str()).GetText(),
            1);
        database.AttachCatalogue(GetTableCatalogue()->entries);
        VMutex reader, lock;
        {
            VSQLDatabaseProxy proxy(&database, &reader, &lock, 0, 1);
            KestrixContext context(proxy, VSQLDatum());
            KestrixRefreshObject(context,
                                 VSQLReference::VSQLReferenceFromValue(uint32_t(objectId)));
        }
        database.Close();
    }

    // The address of the main page's image whose address holds the text.
    std::string ImageAddress(const Response& page, const std::string& holding) {
        static const std::regex image("<img src=\"[^\"?]*\\?([^\"]*)\"");
        for (auto it = std::sregex_iterator(page.body.begin(), page.body.end(), image);
             it != std::sregex_iterator(); ++it) {
            const std::string query = HtmlUnescaped((*it)[1].str());
            if (query.find(holding) != std::string::npos)
                return query;
        }
        return std::string();
    }

    long long CompanyHours() {
        return Db().Exec(Wide("SELECT AccruedHours FROM DO_Utilization WHERE "
                              "Department = 'company' AND UtilizationQuarter = 0 AND "
                              "UtilizationMonth = " +
                              std::to_string(std::stoi(DayOfThisMonth(1).substr(5, 2)))));
    }
};

TEST_P(E2eDashboardPage, TheUtilizationChartFollowsApprovedSheetsAndARefresh) {
    Refresh(1);
    EXPECT_EQ(CompanyHours(), 8);
    SignIn("olga", "Secret-3");
    // Without the right to see dashboards, the list shows nothing.
    Response main = Get("nextpage=main");
    ASSERT_EQ(main.status, "HTTP/1.1 200 OK") << main.body;
    EXPECT_EQ(main.body.find("id=\"dashboard\""), std::string::npos) << main.body;
    EXPECT_TRUE(ImageAddress(main, "chart=").empty());

    AdminConnection db = Db();
    db.Exec(u"INSERT INTO Role (Id, Name, Description, Disabled) VALUES "
            u"(3, 'Dashboards', 'Sees the dashboards', 0)");
    db.Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (3, 1009)");
    db.Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 3)");
    main = Get("nextpage=main");
    ASSERT_NE(main.body.find("id=\"dashboard\""), std::string::npos) << main.body;
    // In the order of the list: the chart, then the table.
    const size_t chart = main.body.find("Productivity Hours (Chart)");
    const size_t table = main.body.find("Timesheet Not Submitted");
    ASSERT_NE(chart, std::string::npos) << main.body;
    ASSERT_NE(table, std::string::npos) << main.body;
    EXPECT_LT(chart, table);
    EXPECT_EQ(main.body.find("Page.Main."), std::string::npos) << main.body;
    const std::string address = ImageAddress(main, "chart=DO_Utilization");
    ASSERT_FALSE(address.empty()) << main.body;

    const Response before = Get(address);
    ASSERT_TRUE(IsGif(before)) << before;
    const charts_test::DecodedGif first = charts_test::DecodeWithPillow(
        reinterpret_cast<const uint8_t*>(before.body.data()), before.body.size());
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.width, 500);
    EXPECT_EQ(first.height, 350);

    // A new approved sheet shows after the next refresh, not before.
    AddApprovedSheet(db, 102, 2, 30);
    EXPECT_EQ(Get(address).body, before.body);
    Refresh(1);
    EXPECT_EQ(CompanyHours(), 38);
    const Response after = Get(address);
    ASSERT_TRUE(IsGif(after)) << after;
    const charts_test::DecodedGif second = charts_test::DecodeWithPillow(
        reinterpret_cast<const uint8_t*>(after.body.data()), after.body.size());
    ASSERT_TRUE(second.ok) << second.error;
    EXPECT_EQ(second.width, first.width);
    EXPECT_EQ(second.height, first.height);
    EXPECT_NE(second.indexes, first.indexes);
}

// Every object a user can put on the list gives a page that renders and images that decode.
TEST_P(E2eDashboardPage, EveryObjectRendersOnTheMainPage) {
    AdminConnection db = Db();
    db.Exec(u"DELETE FROM UserDashboardObject");
    for (int object = 1; object <= 18; ++object)
        db.Exec(Wide("INSERT INTO UserDashboardObject (UserId, DashboardObjectId, Sequence) "
                     "VALUES (3, " +
                     std::to_string(object) + ", " + std::to_string(object) + ")"));
    db.Exec(u"INSERT INTO Role (Id, Name, Description, Disabled) VALUES "
            u"(3, 'Dashboards', 'Sees the dashboards', 0)");
    db.Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (3, 1009)");
    db.Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 3)");
    for (int object : {1, 3, 8, 14, 16, 18})
        Refresh(object);
    SignIn("olga", "Secret-3");
    const Response main = Get("nextpage=main");
    ASSERT_EQ(main.status, "HTTP/1.1 200 OK") << main.body;
    EXPECT_EQ(main.body.find("Page.Main."), std::string::npos) << main.body;
    EXPECT_EQ(main.body.find("class=\"error\""), std::string::npos) << main.body;
    static const std::regex image("<img src=\"[^\"?]*\\?([^\"]*)\"");
    int images = 0;
    for (auto it = std::sregex_iterator(main.body.begin(), main.body.end(), image);
         it != std::sregex_iterator(); ++it) {
        const std::string query = HtmlUnescaped((*it)[1].str());
        SCOPED_TRACE(query);
        const Response answer = Get(query);
        ASSERT_TRUE(IsGif(answer)) << answer;
        const charts_test::DecodedGif gif = charts_test::DecodeWithPillow(
            reinterpret_cast<const uint8_t*>(answer.body.data()), answer.body.size());
        EXPECT_TRUE(gif.ok) << gif.error;
        ++images;
    }
    EXPECT_EQ(images, 13);
}

// The project productivity chart draws one bar per project: the year's row of each, not its
// quarter, month, people or client rows beside it.
TEST_P(E2eDashboardPage, TheProductivityChartDrawsABarPerProject) {
    AdminConnection db = Db();
    db.Exec(u"INSERT INTO UserDashboardObject (UserId, DashboardObjectId, Sequence) VALUES "
            u"(3, 2, 3)");
    db.Exec(u"INSERT INTO Role (Id, Name, Description, Disabled) VALUES "
            u"(3, 'Dashboards', 'Sees the dashboards', 0)");
    db.Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (3, 1009)");
    db.Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 3)");
    const std::string year = DayOfThisMonth(1).substr(0, 4);
    // Month, quarter and year rows of two projects, by project, by person and by client.
    for (const auto& [project, hours] : {std::pair{"Apollo", 40}, {"Borealis", 20}})
        for (const char* period : {"0, 0", "1, 1", "0, 1"})
            for (const char* who : {"'Apollo', 'Project'", "'Olga', 'Owner'"})
                db.Exec(Wide(std::string("INSERT INTO DO_ProjectUtilization (UtilizationMonth, "
                                         "UtilizationQuarter, UtilizationYear, Project, "
                                         "FirstName, LastName, TotalHours, Disabled) VALUES (") +
                             period + ", " + year + ", '" + project + "', " + who + ", " +
                             std::to_string(hours) + ", 0)"));
    db.Exec(Wide("INSERT INTO DO_ProjectUtilization (UtilizationMonth, UtilizationQuarter, "
                 "UtilizationYear, Project, FirstName, LastName, TotalHours, Disabled) VALUES "
                 "(0, 0, " +
                 year + ", 'root', 'Acme', 'Client', 60, 0)"));
    SignIn("olga", "Secret-3");
    const Response main = Get("nextpage=main");
    const std::string address = ImageAddress(main, "chart=DO_ProjectUtilization");
    ASSERT_FALSE(address.empty()) << main.body;
    const Response answer = Get(address);
    ASSERT_TRUE(IsGif(answer)) << answer;
    const charts_test::DecodedGif gif = charts_test::DecodeWithPillow(
        reinterpret_cast<const uint8_t*>(answer.body.data()), answer.body.size());
    ASSERT_TRUE(gif.ok) << gif.error;
    // Across the plot each bar is a run of the bars' colour; the legend adds at most one.
    const uint32_t bar = 0x0099FF;
    int most = 0;
    for (int y = 0; y < gif.height; ++y) {
        int runs = 0;
        bool in = false;
        for (int x = 0; x < gif.width; ++x) {
            const bool here = gif.Colour(x, y) == bar;
            runs += here && !in ? 1 : 0;
            in = here;
        }
        most = std::max(most, runs);
    }
    EXPECT_GE(most, 2);
    EXPECT_LE(most, 3) << "more bars than projects";
}

// The utilisation chart names its two hour series: the page asks for the legend texts of the
// company's language pack, and the image draws them.
TEST_P(E2eDashboardPage, TheUtilizationLegendNamesBothHourSeries) {
    AdminConnection db = Db();
    db.Exec(u"INSERT INTO Role (Id, Name, Description, Disabled) VALUES "
            u"(3, 'Dashboards', 'Sees the dashboards', 0)");
    db.Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (3, 1009)");
    db.Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 3)");
    Refresh(1);
    SignIn("olga", "Secret-3");
    const std::string address = ImageAddress(Get("nextpage=main"), "chart=DO_Utilization");
    ASSERT_FALSE(address.empty());
    EXPECT_EQ(QueryField(address, "Legend1Label"), "Target hours") << address;
    EXPECT_EQ(QueryField(address, "Legend2Label"), "Hours worked") << address;

    // The named legend is drawn: the image differs from the one asked without the names.
    const Response named = Get(address);
    ASSERT_TRUE(IsGif(named)) << named;
    const std::string unnamedAddress =
        std::regex_replace(address, std::regex("&Legend[12]Label=[^&]*"), "");
    ASSERT_EQ(QueryField(unnamedAddress, "Legend1Label"), "");
    const Response unnamed = Get(unnamedAddress);
    ASSERT_TRUE(IsGif(unnamed)) << unnamed;
    const charts_test::DecodedGif withNames = charts_test::DecodeWithPillow(
        reinterpret_cast<const uint8_t*>(named.body.data()), named.body.size());
    const charts_test::DecodedGif without = charts_test::DecodeWithPillow(
        reinterpret_cast<const uint8_t*>(unnamed.body.data()), unnamed.body.size());
    ASSERT_TRUE(withNames.ok && without.ok) << withNames.error << without.error;
    EXPECT_NE(withNames.indexes, without.indexes);
}

INSTANTIATE_TEST_SUITE_P(Products, E2eDashboardPage,
                         testing::Values(Product::SQLite, Product::PostgreSQL),
                         [](const testing::TestParamInfo<Product>& info) {
                             return info.param == Product::SQLite ? "SQLite" : "PostgreSQL";
                         });
