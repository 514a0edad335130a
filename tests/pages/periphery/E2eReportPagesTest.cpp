// The report pages over HTTP on a company of either product with a month of time of 400
// people: the PDF of the whole month through the download form, the dates that form posts,
// filters that are no dates or no range, reports that do not exist, and who may change, delete
// or run which saved report.
#include "pages/E2eCompanyPages.h"
#include "pages/E2eFormAsShown.h"
#include "reporting/pdf/PdfFileCheck.h"

#include <cmath>
#include <map>
#include <regex>

using e2e::Response;

namespace {

// Plain substring search in the raw body, headers not included. HTML stays escaped there, so an
// expected text with an apostrophe has to be written with &#39; as in the refusals further down.
bool Has(const Response& page, const std::string& text) {
    return page.body.find(text) != std::string::npos;
}

// The people's ids run from 100 to 499. The other ids in AddMonth are offsets from them (1000,
// 2000, 3000, 5000 and 6000 plus the person), so with 400 people the ranges do not meet; a much
// larger kPeople would make them collide.
constexpr int kFirstPerson = 100;
constexpr int kPeople = 400;

// The weekdays of February 2026 (the 1st is a Sunday).
std::vector<std::string> FebruaryWorkdays() {
    std::vector<std::string> days;
    // The 2nd is a Monday, so (day - 2) % 7 is 0 to 4 from Monday to Friday and 5 or 6 at the
    // weekend: the 6th gives 4 and stays, the 7th gives 5 and is left out. That makes 20 days, 2
    // to 27 February.
    for (int day = 2; day <= 27; ++day)
        if ((day - 2) % 7 < 5)
            days.push_back("2026-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day));
    return days;
}

// Apollo's billable hours a day of person i: 6, 6.25, 6.5 or 6.75 by the person's number.
double ApolloDay(int i) {
    return 6 + (i % 4) * 0.25;
}

// "1,234.50" as a number.
double Figure(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',')
            digits += c;
    return std::stod(digits);
}

} // namespace

// Fixture run once per product. A test calls AddMonth first and then signs in; the helpers send
// requests as whoever signed in last, while ReportRows, FilterRows and Db() look at the database
// directly, past the pages.
class E2eReportPages : public E2eCompanyPages {
protected:
    // A date literal for the product under test. PostgreSQL needs the DATE prefix because a bare
    // string in the VALUES of a WITH clause becomes text, which does not go into a date column by
    // itself; SQLite has no such literal syntax and takes the plain string.
    std::string Date(const std::string& iso) {
        return GetParam() == Product::PostgreSQL ? "DATE '" + iso + "'" : "'" + iso + "'";
    }
    // Projects Apollo (billable) and Borealis, each with one task; people 100 to 499 with a
    // monthly sheet for February and, each weekday, ApolloDay hours on Apollo and 1.5 on
    // Borealis: 16,000 entries. In January three of them worked 8 hours on one day.
    void AddMonth() {
        // Rows go in after the rows whose ids they carry: rate, projects, tasks, people, periods,
        // sheets and then entries. Changing the order can break a reference or leave a later
        // SELECT with nothing to copy from.
        AdminConnection db = Db();
        db.Exec(u"INSERT INTO TaskRate (Id, Description) VALUES (50, 'project')");
        for (const char* project : {"60", "61"})
            db.Exec(Wide(std::string("INSERT INTO Project (Id, TaskRateId, AllAssignments, "
                                     "ClientBillingAllocationMethod) VALUES (") +
                         project + ", 50, 1, 0)"));
        // The values are in the order of the column list up to Billable. 201 and 203 are the
        // roots, with themselves as RootId and no parent; time is allowed only on their children
        // 202 and 204, so the sheets below point to those two.
        for (const char* task :
             {"201, 201, NULL, 'Apollo', 0, 1, 60, 1", "202, 201, 201, 'Design', 1, 2, 60, 1",
              "203, 203, NULL, 'Borealis', 0, 1, 61, 0", "204, 203, 203, 'Support', 1, 2, 61, 0"})
            db.Exec(Wide(std::string("INSERT INTO Task (Id, RootId, ParentId, Name, "
                                     "TimeEntryAllowed, LevelCount, ProjectId, Billable, "
                                     "ApprovalRequired, ActualHours, ActualHours_RU, "
                                     "EntryStartDate, EntryEndDate, ExpenseEntryStartDate, "
                                     "ExpenseEntryEndDate, ClosedCount, AssignmentFlag, "
                                     "HierarchyTaskName) VALUES (") +
                         task + ", 0, 0, 0, " + Date("1899-12-31") + ", " + Date("2100-01-01") +
                         ", " + Date("1899-12-31") + ", " + Date("2100-01-01") + ", 0, 0, '')"));
        // A recursive WITH that yields 100 to 499, put before three INSERT ... SELECT statements
        // so that each makes its rows for all the people in one statement. The trailing space
        // separates it from the INSERT.
        const std::string people = "WITH RECURSIVE n(i) AS (SELECT " +
                                   std::to_string(kFirstPerson) +
                                   " UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                   std::to_string(kFirstPerson + kPeople - 1) + ") ";
        db.Exec(Wide(people +
                     "INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, "
                     "ExternalEmail, StartDate, EndDate, ExternalId, LanguageId) SELECT i, "
                     "'Emp', 'E' || i, 0, '', '', " +
                     Date("1899-12-31") + ", " + Date("2100-01-01") + ", '', 1 FROM n"));
        db.Exec(Wide(people +
                     "INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, DueDate, "
                     "ApprovalStatus, Paid) SELECT 1000 + i, i, " +
                     Date("2026-02-01") + ", " + Date("2026-02-28") + ", " + Date("2026-02-28") +
                     ", 2, 0 FROM n"));
        // Two sheets for each person in the same period: 2000 + i for the billable Apollo task and
        // 3000 + i for Borealis. Person 100 has sheets 2100 and 3100, both in period 1100.
        db.Exec(Wide(people + "INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId) "
                              "SELECT 2000 + i, 202, 1, 1000 + i FROM n UNION ALL SELECT "
                              "3000 + i, 204, 0, 1000 + i FROM n"));
        // Builds the VALUES list "(day), (day)" with a comma before every element but the first.
        std::string days;
        for (const std::string& day : FebruaryWorkdays())
            days += (days.empty() ? "(" : ", (") + Date(day) + ")";
        // Pairs each sheet with each weekday: 800 sheets by 20 days are the 16,000 entries. The
        // Billable flag of the sheet decides between the person's Apollo hours and 1.5.
        db.Exec(Wide("WITH d(day) AS (VALUES " + days +
                     ") INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration) "
                     "SELECT t.Id, d.day, CASE WHEN t.Billable = 1 THEN 6 + (t.Id % 4) * 0.25 "
                     "ELSE 1.5 END FROM TaskTimesheet t CROSS JOIN d WHERE t.Id >= 2000"));
        // Has to come after the cross join above. The January sheets have ids from 6100, which
        // also satisfy t.Id >= 2000, so if they existed earlier they would get February entries
        // too and spoil every figure of these three people.
        for (int i : {100, 101, 102}) {
            const std::string n = std::to_string(i);
            db.Exec(Wide("INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, DueDate, "
                         "ApprovalStatus, Paid) VALUES (" +
                         std::to_string(5000 + i) + ", " + n + ", " + Date("2026-01-01") + ", " +
                         Date("2026-01-31") + ", " + Date("2026-01-31") + ", 2, 0)"));
            db.Exec(Wide("INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId) "
                         "VALUES (" +
                         std::to_string(6000 + i) + ", 202, 1, " + std::to_string(5000 + i) + ")"));
            db.Exec(Wide("INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration) "
                         "VALUES (" +
                         std::to_string(6000 + i) + ", " + Date("2026-01-15") + ", 8)"));
        }
    }

    // The report's PDF as its download form posts it.
    Response Pdf(const std::string& code, const std::string& start, const std::string& end) {
        return Send("directContent=pdf&reporttype=GR2&reportcodename=" + code +
                    "&Filter.optDateRangeOrTimesheetPeriod=DateRange&"
                    "Filter.optDateRange.startdate=" +
                    start + "&Filter.optDateRange.enddate=" + end);
    }
    // The report page's own filter form with the dates typed in, sent.
    Response RunFromFilterForm(const std::string& code, const std::string& start,
                               const std::string& end) {
        Response page = Get("nextpage=reports/report&reportcodename=" + code);
        std::string form = e2e::FormAsShown(page.body, "id=\"startdate\"");
        // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and so
        // cannot stand in a function that returns a Response. After a failure here the request is
        // still sent.
        EXPECT_FALSE(form.empty()) << page.body;
        for (const auto& [field, typed] :
             {std::pair<std::string, std::string>{"Filter.optDateRange.startdate", start},
              {"Filter.optDateRange.enddate", end}}) {
            // The value is whatever follows the equals sign up to the next ampersand, so an empty
            // field is replaced as well. A field that the form does not hold is not added:
            // regex_replace then leaves the text alone.
            const std::regex posted(e2e::FormEncoded(field) + "=[^&]*");
            form = std::regex_replace(form, posted, e2e::FormEncoded(field) + "=" + typed);
        }
        return Send(form);
    }

    // Every stored row of the tables a report change touches, as text: what a refused request
    // must leave as it was.
    std::vector<std::string> ReportRows() {
        std::vector<std::string> all;
        AdminConnection db = Db();
        for (const char16_t* query :
             {u"SELECT Id, ActionTypeId, Name, Description FROM Action ORDER BY Id",
              u"SELECT ActionId, RootActionId, ParentId, UserId, ReportCodeName, ReportTitle, "
              u"DisableSettings FROM Action_RpExtension ORDER BY ActionId",
              u"SELECT ActionId, RoleId, Fieldname FROM RpUIColSecurity ORDER BY ActionId, "
              u"Fieldname",
              u"SELECT RootActionId, RoleId, Virtual_Table FROM RpTbSecurity ORDER BY "
              u"RootActionId, RoleId",
              u"SELECT RoleId, ActionId FROM RolePermission ORDER BY RoleId, ActionId",
              u"SELECT Name, PreferenceValue FROM SystemPreferences WHERE Name LIKE 'R!_%' "
              u"ESCAPE '!' ORDER BY Name"})
            for (std::string& row : db.Rows(query))
                all.push_back(std::move(row));
        return all;
    }
    // The stored report filters of all users, not only of the one signed in. A run with valid
    // dates writes here, so comparing before and after tells whether a rejected filter was stored.
    std::vector<std::string> FilterRows() {
        return Db().Rows(u"SELECT UserId, Name, PreferenceValue FROM UserPreferences WHERE Name "
                         u"LIKE '%.Filter.%' ORDER BY UserId, Name");
    }

    // The people's lines of the PDF's text: name and the three figures, in order.
    struct Line {
        std::string person;
        double billable;
        double nonBillable;
        double total;
    };
    // Finds the lines that total one person, a name and three figures with two decimals, in the
    // order of the text. The project and grand totals do not begin with "Emp E" and so do not
    // match. The pattern is static because compiling a std::regex is slow and it does not change.
    static std::vector<Line> PersonLines(const std::string& text) {
        std::vector<Line> lines;
        static const std::regex line(
            "(Emp E\\d+) Total +([\\d,]+\\.\\d\\d) +([\\d,]+\\.\\d\\d) +([\\d,]+\\.\\d\\d)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
             it != std::sregex_iterator(); ++it)
            lines.push_back({(*it)[1].str(), Figure((*it)[2].str()), Figure((*it)[3].str()),
                             Figure((*it)[4].str())});
        return lines;
    }
    // The page count from the tool's "Pages:" line, or -1 when there is none, which no comparison
    // with a real count can satisfy.
    static int Pages(const PdfFile& file) {
        std::smatch match;
        const std::string info = file.Info().output;
        return std::regex_search(info, match, std::regex("Pages: +(\\d+)")) ? std::stoi(match[1])
                                                                            : -1;
    }
};

TEST_P(E2eReportPages, TheMonthsPdfHoldsEveryPersonOnEveryProjectOverItsPages) {
    AddMonth();
    SignInAsAdministrator();
    // The month in the browser first, then its download form as the page shows it.
    Response html = RunFromFilterForm("R_1101", "2026-02-01", "2026-02-28");
    ASSERT_EQ(html.status, "HTTP/1.1 200 OK") << html;
    const std::string download = e2e::FormAsShown(html.body, "id=\"downloadpdf\"");
    ASSERT_FALSE(download.empty()) << html.body;
    Response pdf = Send(download);
    EXPECT_EQ(pdf.Header("Content-Type").value_or(""), "application/pdf");
    PdfFile file(pdf.body);
    // The file is checked before its text is read, and a failure ends the test: the figures of a
    // broken PDF would only add misleading errors. The first 800 bytes are shown, as the body may
    // be an HTML page instead.
    ToolResult check = file.Check();
    ASSERT_EQ(check.status, 0) << check.output << pdf.body.substr(0, 800);
    const std::string text = file.Text();
    ASSERT_EQ(text.find("Error"), std::string::npos) << text.substr(0, 800);

    // Each person twice, Apollo's block before Borealis's, with his month's hours.
    const std::vector<Line> lines = PersonLines(text);
    // Stops the test on a wrong count, since the loop below indexes 800 lines without looking at
    // the size again.
    ASSERT_EQ(lines.size(), 2u * kPeople) << text.substr(0, 2000);
    const size_t borealis = text.find("Borealis Total");
    ASSERT_NE(borealis, std::string::npos);
    // Should "Apollo Total" be missing, find gives npos, the largest size_t, and this fails as
    // well.
    EXPECT_LT(text.find("Apollo Total"), borealis);
    const double days = static_cast<double>(FebruaryWorkdays().size());
    double billable = 0;
    for (int k = 0; k < 2 * kPeople; ++k) {
        // k runs through both blocks: 0 to 399 are the people on Apollo and 400 to 799 the same
        // people on Borealis, so k = 400 is person 100 again. Person 103 has 20 * 6.75 = 135
        // billable hours in the first block and 20 * 1.5 = 30 non-billable in the second.
        const int i = kFirstPerson + k % kPeople;
        const Line& line = lines[static_cast<size_t>(k)];
        SCOPED_TRACE(line.person);
        ASSERT_EQ(line.person, "Emp E" + std::to_string(i));
        const bool apollo = k < kPeople;
        EXPECT_DOUBLE_EQ(line.billable, apollo ? days * ApolloDay(i) : 0);
        EXPECT_DOUBLE_EQ(line.nonBillable, apollo ? 0 : days * 1.5);
        EXPECT_DOUBLE_EQ(line.total, line.billable + line.nonBillable);
        billable += line.billable;
    }
    // The grand total of the people's figures (to the cent: the rounding of totals is the
    // figures' own concern).
    std::smatch grand;
    ASSERT_TRUE(std::regex_search(text, grand,
                                  std::regex("Grand total +([\\d,]+\\.\\d\\d) +([\\d,]+\\.\\d\\d) "
                                             "+([\\d,]+\\.\\d\\d)")))
        << text.substr(text.size() > 600 ? text.size() - 600 : 0);
    // The sum is 400 people by 20 days by 6.375 hours on average, 51,000, and the non-billable one
    // 12,000. The tolerance lets one cent of difference pass, with a little room for binary
    // rounding, but not two.
    EXPECT_NEAR(Figure(grand[1].str()), billable, 0.011);
    EXPECT_NEAR(Figure(grand[2].str()), kPeople * days * 1.5, 0.011);

    // Many pages, each with the column headings; pdftotext ends each page with a form feed.
    const int pages = Pages(file);
    EXPECT_GE(pages, 10);
    // Ties the text to the page count: a page lost from the text, or a stray form feed, would make
    // the two differ.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), pages);
    size_t headings = 0;
    // Starts again one character after the last find, so the loop ends at npos. One heading per
    // page is expected, which also means that the phrase may not appear anywhere else in the
    // report.
    for (size_t at = text.find("Non-billable hours"); at != std::string::npos;
         at = text.find("Non-billable hours", at + 1))
        ++headings;
    EXPECT_EQ(headings, static_cast<size_t>(pages));

    // The worker's connection serves the next report as before.
    Response byUser = RunFromFilterForm("R_1102", "2026-02-02", "2026-02-02");
    EXPECT_TRUE(Has(byUser, "Emp E499 Total")) << byUser.body.substr(0, 2000);
}

TEST_P(E2eReportPages, TheDownloadPrintsTheDatesItPostsNotTheLastRunsInTheBrowser) {
    AddMonth();
    SignInAsAdministrator();
    Response january = RunFromFilterForm("R_1101", "2026-01-01", "2026-01-31");
    EXPECT_TRUE(Has(january, "Emp E102 Total")) << january.body.substr(0, 500);
    // Only people 100 to 102 have January hours, so 103 is the first who must be missing. It shows
    // that the range really filters.
    EXPECT_FALSE(Has(january, "Emp E103 Total"));
    // The download form of February's run, as that page shows it, after January ran last.
    Response february = RunFromFilterForm("R_1101", "2026-02-01", "2026-02-28");
    const std::string download = e2e::FormAsShown(february.body, "id=\"downloadpdf\"");
    // The stored dates are January's again when February's form is sent. Were the download to go
    // by them, it would hold three lines instead of 800.
    RunFromFilterForm("R_1101", "2026-01-01", "2026-01-31");
    const std::string text = PdfFile(Send(download).body).Text();
    const std::vector<Line> lines = PersonLines(text);
    ASSERT_EQ(lines.size(), 2u * kPeople) << text.substr(0, 800);
    // The first line is person 100 on Apollo: 20 days of 6 hours, 120.
    EXPECT_DOUBLE_EQ(lines[0].billable, 20 * ApolloDay(kFirstPerson));
    // And January's posted dates print January's three people.
    const std::vector<Line> three =
        PersonLines(PdfFile(Pdf("R_1101", "2026-01-01", "2026-01-31").body).Text());
    ASSERT_EQ(three.size(), 3u);
    for (const Line& line : three)
        EXPECT_DOUBLE_EQ(line.billable, 8);
    // The dates a download posts are the report's dates from then on, as for the browser.
    EXPECT_EQ(Db().Rows(u"SELECT PreferenceValue FROM UserPreferences WHERE UserId = 2 AND "
                        u"Name = 'R_1101.Filter.optDateRange.enddate'"),
              std::vector<std::string>{"DMY:31/01/2026"});
}

TEST_P(E2eReportPages, FiltersThatAreNoDatesOrNoRangeComeBackWithTheirMessageAndStoreNothing) {
    AddMonth();
    SignInAsAdministrator();
    // A valid run first, so that there are stored dates which the rejected ones could overwrite;
    // without them the comparisons below would prove nothing.
    RunFromFilterForm("R_1101", "2026-02-01", "2026-02-28");
    const std::vector<std::string> stored = FilterRows();
    ASSERT_FALSE(stored.empty());
    struct Case {
        const char* start;
        const char* end;
        const char* field; // the input the error stands beside
        const char* message;
    };
    // One case for each reason: a day that February does not have, a date in another notation, and
    // two valid dates in the wrong order. The last error is expected beside the start date.
    const Case cases[] = {
        {"2026-02-31", "2026-03-10", "startdate", "The start date is not a valid date."},
        {"2026-03-01", "03/31/2026", "enddate", "The end date is not a valid date."},
        {"2026-03-10", "2026-03-01", "startdate", "The start date is after the end date."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " to " + c.end);
        // Encoded for the body, as the slashes of 03/31/2026 need it, while the page is searched
        // for the dates as c.start and c.end have them.
        const std::string typed = e2e::FormEncoded(c.start);
        Response page = RunFromFilterForm("R_1101", typed, e2e::FormEncoded(c.end));
        EXPECT_EQ(page.status, "HTTP/1.1 200 OK") << page;
        // The message beside its field, the field marked, both dates as typed.
        EXPECT_TRUE(Has(page, std::string("id=\"") + c.field + "-error\" role=\"alert\">"))
            << page.body;
        EXPECT_TRUE(Has(page, c.message)) << page.body;
        EXPECT_TRUE(Has(page, std::string("aria-describedby=\"") + c.field + "-error\""));
        for (const char* value : {c.start, c.end})
            EXPECT_TRUE(Has(page, std::string("value=\"") + value + "\"")) << value;
        EXPECT_FALSE(Has(page, "table class=\"grid report\"")) << "no report ran";
        // An empty result would also show no table, so this tells a rejected filter from a report
        // that ran and found nothing.
        EXPECT_FALSE(Has(page, "There is no data"));
        // The download of the same dates is a PDF that says the same.
        Response pdf = Pdf("R_1101", typed, e2e::FormEncoded(c.end));
        PdfFile file(pdf.body);
        EXPECT_EQ(file.Check().status, 0) << pdf.body.substr(0, 300);
        EXPECT_NE(file.Text().find(c.message), std::string::npos) << file.Text();
        EXPECT_EQ(FilterRows(), stored);
    }
    // The report opens again with the dates it last ran with.
    Response report = Get("nextpage=reports/report&reportcodename=R_1101");
    EXPECT_TRUE(Has(report, "value=\"2026-02-01\"")) << report.body;
    EXPECT_TRUE(Has(report, "value=\"2026-02-28\""));

    // A report that does not exist, or a forged code name: the page says so, nothing else.
    for (const char* code : {"R_99999", "R_1101%27%20OR%20%271%27%3D%271"}) {
        SCOPED_TRACE(code);
        const std::string form = "nextpage=reports/output&reportcodename=" + std::string(code) +
                                 "&Filter.optDateRangeOrTimesheetPeriod=DateRange&"
                                 "Filter.optDateRange.startdate=2026-02-01&"
                                 "Filter.optDateRange.enddate=2026-02-28";
        // The list is built before the loop body first runs, so all four requests (open, run,
        // check filters and delete) have been sent, in this order, when the first answer is
        // checked.
        for (const Response& page :
             {Get("nextpage=reports/report&reportcodename=" + std::string(code)), Send(form),
              Send("module=checkreportfilters&nextpage=reports/list&reportcodename=" +
                   std::string(code)),
              Send("module=updateuserreport&function=DeleteReport&nextpage=reports/list&"
                   "errorpage=reports/list&reportcodename=" +
                   std::string(code))}) {
            EXPECT_NE(page.status, "HTTP/1.1 500 Internal Server Error") << page;
            EXPECT_TRUE(Has(page, "There is no such report.")) << page.body;
            EXPECT_FALSE(Has(page, "Error.")) << page.body;
        }
        const std::string text = PdfFile(Pdf(code, "2026-02-01", "2026-02-28").body).Text();
        EXPECT_NE(text.find("There is no such report."), std::string::npos) << text;
        // Nothing may be stored under the unknown code either, as FilterRows is not limited to one
        // report.
        EXPECT_EQ(FilterRows(), stored);
    }
}

TEST_P(E2eReportPages, SavedReportsChangeOnlyByTheirOwnerOrTheReportRight) {
    AddMonth();
    SignInAsAdministrator();
    // Saves the February run under a name that must come form-encoded. The pattern wants the start
    // of the body or an ampersand before "name=", because reportcodename= ends in the same letters
    // and would be overwritten too; $1 puts the ampersand back.
    const auto save = [this](const std::string& name) {
        Response run = RunFromFilterForm("R_1101", "2026-02-01", "2026-02-28");
        std::string form = e2e::FormAsShown(run.body, "id=\"savename\"");
        form = std::regex_replace(form, std::regex("(^|&)name=[^&]*"), "$1name=" + name);
        return Send(form);
    };
    Response list = save("Admins%20month");
    const std::string adminsReport =
        Db().Rows(u"SELECT ReportCodeName FROM Action_RpExtension WHERE UserId = 2").at(0);
    // The list's links lead each to its own report; the saved one shows its name.
    for (const char* code : {"R_1101", "R_1102", "R_1103", "R_1104", "R_1105", "R_1106"})
        EXPECT_TRUE(Has(list, std::string("reportcodename=") + code + "\"")) << code;
    EXPECT_TRUE(Has(list, "reportcodename=" + adminsReport + "\"")) << list.body;
    EXPECT_TRUE(Has(Get("nextpage=reports/report&reportcodename=" + adminsReport),
                    "<h2>Admins month</h2>"));

    // An employee without the reports menu reaches no report module.
    SignIn("olga", "Secret-3");
    const std::vector<std::string> before = ReportRows();
    for (const char* module : {"openreport", "generatereport", "generatereport_directsend",
                               "checkreportfilters", "updateuserreport"}) {
        SCOPED_TRACE(module);
        // One body serves all five modules, with the fields that one or another of them reads; the
        // same refusal is expected from each.
        Response refused = Send(std::string("module=") + module +
                                "&function=DeleteReport&reportcodename=R_1102&errorpage=error&"
                                "ReportType=GR&reporttype=GR2&outputformat=html");
        EXPECT_TRUE(Has(refused, "Permission denied.")) << refused.body.substr(0, 2000);
    }
    EXPECT_NE(
        PdfFile(Pdf("R_1101", "2026-02-01", "2026-02-28").body).Text().find("Permission denied."),
        std::string::npos);

    // Given the reports menu, she saves and keeps her own reports, and nobody else's.
    Db().Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (2, 1003)");
    save("Olgas%20month");
    const std::string olgasReport =
        Db().Rows(u"SELECT ReportCodeName FROM Action_RpExtension WHERE UserId = 3").at(0);
    // Taken after the grant and after her own save, both of which change these tables; from here
    // on any difference comes from a request that should have been refused.
    const std::vector<std::string> saved = ReportRows();
    // The common part of the change requests. It ends in an ampersand so that the function and the
    // code can be appended.
    const std::string change = "module=updateuserreport&nextpage=reports/list&errorpage=error&"
                               "actiontype=7&name=Mine&description=Mine&reporttitle=Mine&"
                               "ColumnSecurityOption=NoLimitation&";
    struct Case {
        const char* function;
        std::string code;
        const char* refusal;
    };
    // The refusal depends on whose report it is. The administrator's private one is answered as if
    // it did not exist, changing or saving a shared one lacks the right, and a system report has a
    // message of its own against deletion. The texts are as they stand in the HTML.
    const Case refused[] = {
        {"UpdatePrivate", adminsReport,
         "Update Report Failed! The report can&#39;t be found in the system."},
        {"UpdatePublic", "R_1101", "Permission denied."},
        {"UpdatePrivate", "R_1101", "Permission denied."},
        {"SavePublic", "R_1101", "Permission denied."},
        {"DeleteReport", adminsReport, "There is no such report."},
        {"DeleteReport", "R_1102", "System Report can&#39;t be deleted!"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.function) + " " + c.code);
        Response page = Send(change + "function=" + c.function + "&reportcodename=" + c.code);
        EXPECT_NE(page.status, "HTTP/1.1 500 Internal Server Error") << page;
        EXPECT_TRUE(Has(page, c.refusal)) << page.body.substr(0, 2000);
        EXPECT_EQ(ReportRows(), saved);
    }
    // The administrator's private report does not open or run for her, in any form.
    const std::string run = "reportcodename=" + adminsReport +
                            "&Filter.optDateRange.startdate=2026-02-01&"
                            "Filter.optDateRange.enddate=2026-02-28";
    // Page, browser output and CSV are all requested before the first check. Person 100 has
    // February hours, so his name in an answer would mean that the report had run.
    for (const Response& page :
         {Get("nextpage=reports/report&" + run), Send("nextpage=reports/output&" + run),
          Send("nextpage=reports/csv&contenttype=text/csv&" + run)}) {
        EXPECT_TRUE(Has(page, "There is no such report.")) << page.body.substr(0, 2000);
        EXPECT_FALSE(Has(page, "Emp E100")) << page.body.substr(0, 2000);
    }
    const std::string pdf = PdfFile(Pdf(adminsReport, "2026-02-01", "2026-02-28").body).Text();
    EXPECT_NE(pdf.find("There is no such report."), std::string::npos) << pdf;
    EXPECT_EQ(ReportRows(), saved);
    // Her own she changes and deletes.
    Send(change + "function=UpdatePrivate&reportcodename=" + olgasReport);
    EXPECT_EQ(Db().Exec(Wide("SELECT COUNT(*) FROM Action a JOIN Action_RpExtension x ON "
                             "x.ActionId = a.Id WHERE x.ReportCodeName = '" +
                             olgasReport + "' AND a.Description = 'Mine'")),
              1);
    Send(change + "function=DeleteReport&reportcodename=" + olgasReport);
    EXPECT_EQ(Db().Exec(Wide("SELECT COUNT(*) FROM Action_RpExtension WHERE ReportCodeName = '" +
                             olgasReport + "'")),
              0);

    // The administrator changes the shared reports, but neither hers nor a system report's
    // existence; "Hours by user" still runs for the whole company.
    SignInAsAdministrator();
    // The body now has two descriptions, "Mine" from the common part and this one after it. The
    // check below expects the later one to count, so the addition has to stay at the end; the name
    // Shared further down relies on the same.
    Send(change + "function=UpdatePublic&reportcodename=R_1101&description=Hours+per+project");
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM Action WHERE Id = 1101 AND "
                        u"Description = 'Hours per project'"),
              1);
    Send(change + "function=SavePublic&reportcodename=R_1101&name=Shared");
    // The copy gets a code of its own, found by its name, and the deletion below needs that code:
    // R_1101 is only the report it was saved from.
    const std::string shared = Db().Rows(u"SELECT x.ReportCodeName FROM Action_RpExtension x JOIN "
                                         u"Action a ON a.Id = x.ActionId WHERE a.Name = 'Shared'")
                                   .at(0);
    Send(change + "function=DeleteReport&reportcodename=" + shared);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM Action WHERE Name = 'Shared'"), 0);
    const auto systemSettings = [&] {
        return Db().Exec(u"SELECT COUNT(*) FROM SystemPreferences WHERE Name LIKE 'R!_1102.%' "
                         u"ESCAPE '!'");
    };
    // Counted before the attempt and required to be more than 30, since equal counts would mean
    // nothing if the report had no settings to lose.
    const auto shipped = systemSettings();
    EXPECT_GT(shipped, 30);
    Response system = Send(change + "function=DeleteReport&reportcodename=R_1102");
    EXPECT_TRUE(Has(system, "System Report can&#39;t be deleted!")) << system.body;
    EXPECT_EQ(systemSettings(), shipped);
    // The refused deletion must also leave the report able to run, which the counts of its
    // settings alone do not show.
    Response byUser = RunFromFilterForm("R_1102", "2026-02-02", "2026-02-02");
    EXPECT_TRUE(Has(byUser, "Emp E499 Total")) << byUser.body.substr(0, 2000);
}

// Runs every test above once on each product; GetParam() in Date returns the value given here, and
// ProductName supplies the suffix of the test names.
INSTANTIATE_TEST_SUITE_P(Products, E2eReportPages,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
