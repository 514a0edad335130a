// The timesheet page and the approval path editor through the server program on both
// products: an employee's eight hours raise the task and its ancestors, a stale page and a
// forged mode are refused without storing anything, and an administrator's path of three
// approvers on two levels is stored as its nodes and links.
#include "server/E2eServerSupport.h"

#include "base/Md5.h"

using namespace e2e;

namespace {

// Send posts its bodies under this type, so they are written already encoded: %3A is a colon, %2F
// a slash, %2A an asterisk and + a space.
const std::string kForm = "application/x-www-form-urlencoded";

} // namespace

// A test gets its own server and company database, filled by SetUp. A test signs in first, which
// fills m_headers; Send then carries that session, and the results are read straight from the
// database through Db.
class E2eTimesheetPage : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        // For SQLite the first half is false and PostgreSQL is not looked for. The skip returns
        // from SetUp, so the test body does not run and m_server stays null.
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        m_service = UniqueServiceName();
        m_server = std::make_unique<ServerProcess>(m_service);
        // The name "acme" returns as the first part of the request path and in Db, so the three
        // must change together.
        m_server->AddCompany(GetParam(), "acme");
        // The product's templates in place of the test server's one page.
        fs::copy(fs::path(ZQ_SOURCE_DIR) / "templates", m_server->GetFolder() / "templates",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        ASSERT_TRUE(m_server->StartServing()) << m_server->Log();
        m_cookie = CookieName(m_service) + "0A";
        AdminConnection db = Db();
        // Olga (3) keeps timesheets; her week from Monday 1 June 2026. Passwords in the old
        // stored form, which still signs in.
        db.Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, ExternalEmail, "
                u"StartDate, EndDate, ExternalId, LanguageId) VALUES (3, 'Olga', 'Owner', 0, '', "
                u"'', '1899-12-31', '2100-01-01', '', 1)");
        // The old form digests the login name directly followed by the password, so changing
        // either one for Olga means changing this text too, or SignIn fails.
        const std::string digest = Vantrel::ComputeMD5Hex("olgaSecret-3").GetText();
        db.Exec(Wide("INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, "
                     "PasswordExpiry, ForcePasswordChange, DisablePasswordChange) VALUES (3, "
                     "'olga', '" +
                     digest + "', '2100-01-01', '2100-01-01', 0, 0)"));
        db.Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 2)");
        // The period's Id 70 and its dates are tied to EightHours, which posts 70 as period and
        // timesheet Id and fills 2 June, a day inside this week.
        db.Exec(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, "
                u"DueDate, Paid) VALUES (70, 3, '2026-06-01', '2026-06-07', 0, '2026-06-08', 0)");
        // A project with the tasks Apollo > Phase 1 > Design; a task's levels name the tasks
        // above it.
        db.Exec(u"INSERT INTO TaskRate (Id, Description) VALUES (50, 'project')");
        db.Exec(u"INSERT INTO Project (Id, TaskRateId, AllAssignments, "
                u"ClientBillingAllocationMethod) VALUES (60, 50, 0, 0)");
        // Each text gives the first seven columns, Id to Level3; the shared tail below adds the
        // rest, beginning with project 60. Design, for example, has parent 102, LevelCount 2,
        // Level1 101 and Level2 102. Parents stand before their children.
        const char* tasks[] = {"101, NULL, 'Apollo', 0, NULL, NULL, NULL",
                               "102, 101, 'Phase 1', 1, 101, NULL, NULL",
                               "103, 102, 'Design', 2, 101, 102, NULL"};
        // Actual hours start at 0 on all three tasks, so the hours a test finds come from its own
        // saves.
        for (const char* task : tasks)
            db.Exec(Wide(std::string("INSERT INTO Task (Id, ParentId, Name, LevelCount, Level1, "
                                     "Level2, Level3, ProjectId, TimeEntryAllowed, "
                                     "ApprovalRequired, Billable, ActualHours, ActualHours_RU, "
                                     "EstimatedHours, EstimatedHours_RU, EstimatedCost, "
                                     "EstimatedExpenses, EstimatedCost_RU, EstimatedExpenses_RU, "
                                     "EntryStartDate, EntryEndDate, ExpenseEntryStartDate, "
                                     "ExpenseEntryEndDate, ClosedCount, AssignmentFlag, "
                                     "HierarchyTaskName) VALUES (") +
                         task +
                         ", 60, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, '1899-12-31', '2100-01-01', "
                         "'1899-12-31', '2100-01-01', 0, 0, '')"));
    }

    // The text goes into the SQL as it stands, so callers put in just plain literals that need no
    // quoting.
    static std::u16string Wide(const std::string& text) {
        return std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetText());
    }
    AdminConnection Db() { return m_server->CompanyConnection("acme"); }
    // Eight hours give 800. SQLite's CAST cuts off the fraction while PostgreSQL's rounds, so
    // ROUND comes first to get the same whole number from both.
    long long Hundredths(const char* column, int task) {
        return Db().Exec(Wide(std::string("SELECT CAST(ROUND(") + column +
                              " * 100) AS INTEGER) FROM Task WHERE Id = " + std::to_string(task)));
    }
    Response Send(const std::string& body) {
        return Post(m_server->GetPort(), "/acme/zq.exe", kForm, body, m_headers);
    }
    // Signs in with the password; the session's cookie goes with every request after.
    void SignIn(const std::string& login, const std::string& password) {
        // This request goes out without m_headers, so it starts a new session even if an earlier
        // one was in use.
        Response first = Fetch(m_server->GetPort(), "/acme/zq.exe");
        auto session = first.Cookie(m_cookie);
        ASSERT_TRUE(session) << first;
        m_headers = "Cookie: " + m_cookie + "=" + session->first + "\r\n";
        // Login and password are put into the body unencoded, so they must not contain &, =, + or
        // %.
        Response in = Send("module=login&userid=" + login + "&userpass=" + password);
        auto signedIn = in.Cookie(m_cookie);
        ASSERT_TRUE(signedIn) << in << m_server->Log();
        // A successful login changes the session id, so the header is rebuilt from the answer; the
        // id from the first request would not carry the sign-in.
        m_headers = "Cookie: " + m_cookie + "=" + signedIn->first + "\r\n";
    }
    // The company's first-run setup, then the administrator signs in.
    void SignInAsAdministrator() {
        Response first = Fetch(m_server->GetPort(), "/acme/zq.exe");
        auto session = first.Cookie(m_cookie);
        ASSERT_TRUE(session) << first;
        m_headers = "Cookie: " + m_cookie + "=" + session->first + "\r\n";
        // The setup needs a session header, hence the request before it. Its answer is not checked
        // here: without a stored password the SignIn below fails. That call opens a session of its
        // own and replaces this header.
        Send("module=setup&passwords=1&%2AAdminPassword=Secret-1");
        SignIn("admin", "Secret-1");
    }
    // A save of the week by Olga with one cell of eight hours on the task.
    static std::string EightHours(int task, const std::string& more = std::string()) {
        // The field names form a path: sheet, then row, then cell. The text "ModificationLevel=0"
        // must stay in the body, since the refusal test searches for it; more is appended last and
        // brings its own leading &.
        const std::string p = "module%3ATimesheet1.";
        return "module=updatetimesheet&module%3Afunction=update&errorpage=timesheets%2Fsheet&"
               "nextpage=timesheets%2Fsheet&period=70&" +
               p + "Id=70&" + p + "ModifyingUser.UserId=3&" + p +
               "ModifyingUser.ModificationLevel=0&" + p + "Save=1&" + p + "Row1.Type=Task&" + p +
               "Row1.TaskId=" + std::to_string(task) + "&" + p + "Row1.Billable=0&" + p +
               "Row1.Cell1.Date=2026-06-02&" + p + "Row1.Cell1.Duration=8" + more;
    }

    std::string m_service;
    std::unique_ptr<ServerProcess> m_server;
    std::string m_cookie;
    // A whole header line with its closing line break, empty until a sign-in.
    std::string m_headers;
};

TEST_P(E2eTimesheetPage, EightHoursRaiseTheTaskAndItsAncestorsAndRefusalsStoreNothing) {
    SignIn("olga", "Secret-3");
    Response saved = Send(EightHours(103));
    EXPECT_EQ(saved.status, "HTTP/1.1 200 OK") << saved;
    EXPECT_EQ(saved.body.find("role=\"alert\""), std::string::npos) << saved.body;
    EXPECT_NE(saved.body.find("<td>103</td>"), std::string::npos) << saved.body;
    // ActualHours holds the hours booked on the task itself, ActualHours_RU also those of the
    // tasks below it. The save on 103 thus shows in the second column of 101 and 102 as well.
    EXPECT_EQ(Hundredths("ActualHours", 103), 800);
    for (int task : {101, 102, 103})
        EXPECT_EQ(Hundredths("ActualHours_RU", task), 800) << task;

    // A page shown before that save: refused on its LastModified, nothing stored.
    Response stale =
        Send(EightHours(102, "&module%3ATimesheet1.LastModified=2026-06-01+08%3A00%3A00"));
    EXPECT_NE(stale.body.find("The timesheet was changed by someone else"), std::string::npos)
        << stale.body;
    // A mode no form offers, and the administrator's mode claimed by an employee.
    for (const char* level : {"3", "2"}) {
        std::string body = EightHours(102);
        // 19 is the length of "ModificationLevel=0". The body has no LastModified, so the refusal
        // comes from the mode and not from a stale page.
        body.replace(body.find("ModificationLevel=0"), 19,
                     std::string("ModificationLevel=") + level);
        Response refused = Send(body);
        EXPECT_NE(refused.body.find("The value entered is not valid."), std::string::npos)
            << level << refused.body;
    }
    // The refused saves aimed at 102, not 103: its 800 is still the sum from Design, and a stored
    // refusal would show as hours of its own.
    EXPECT_EQ(Hundredths("ActualHours_RU", 102), 800);
    EXPECT_EQ(Hundredths("ActualHours", 102), 0);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TimesheetEntry"), 1);
}

TEST_P(E2eTimesheetPage, ApprovalPathLevelsAreStoredAsNodesAndLinks) {
    SignInAsAdministrator();
    // Supervisor and Project Leader first, then Client Rep.
    Response added =
        Send("module=updatetsapprpath&function=add&errorpage=timesheets%2Fapprovalpath&"
             "%2AApprovalPath.Name=Two+levels&approverCount=3&Approval.Sequence0=1&"
             "Approver.Type0=4&Approval.Sequence1=1&Approver.Type1=2&"
             "Approval.Sequence2=2&Approver.Type2=3");
    EXPECT_EQ(added.status, "HTTP/1.1 200 OK") << added;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ApprovalPathNodes n JOIN ApprovalPath p ON "
                        u"p.Id = n.ApprovalPathId WHERE p.Name = 'Two levels'"),
              3);
    // The form counts approvers from 0, the nodes from 1. Approvers 0 and 1 share sequence 1 and
    // become nodes 1 and 2, both leading to node 3, the approver of sequence 2. As the last level,
    // node 3 points to itself.
    for (const char16_t* row : {u"NodeId = 1 AND ToNodeId = 3 AND ApproverTypeId = 4",
                                u"NodeId = 2 AND ToNodeId = 3 AND ApproverTypeId = 2",
                                u"NodeId = 3 AND ToNodeId = 3 AND ApproverTypeId = 3"})
        EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ApprovalPathNodes n JOIN ApprovalPath p ON "
                            u"p.Id = n.ApprovalPathId WHERE p.Name = 'Two levels' AND " +
                            std::u16string(row) + u" AND AndOr = 1"),
                  1)
            << Vantrel::WideToUtf8(Vantrel::String(row)).GetText();

    // An edit with Id 0 names no stored path: it must be answered with the message and must not
    // leave a path under the new name.
    Response zero = Send("module=updatetsapprpath&function=edit&ApprovalPathId=0&"
                         "errorpage=timesheets%2Fapprovalpath&%2AApprovalPath.Name=Renamed");
    EXPECT_NE(zero.body.find("Invalid Timesheet Approval Path Id (Id = 0)"), std::string::npos)
        << zero.body;
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ApprovalPath WHERE Name = 'Renamed'"), 0);
}

// Both tests run once per product, so their SQL has to be valid in SQLite and PostgreSQL alike.
INSTANTIATE_TEST_SUITE_P(Products, E2eTimesheetPage,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
