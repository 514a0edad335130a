// The time-off pages through the server program on both products: an employee requests two
// days off, her supervisor approves them from his waiting list; an unknown action names its
// field; each refused request shows its own reason on the request page; forged and out-of-turn
// posts are refused without storing anything; the list pages and sorts the employee's requests.
#include "server/E2eServerSupport.h"

#include "base/Md5.h"

#include <fstream>

using namespace e2e;

namespace {

// Takes time-off requests through the server as different people and checks the pages and the
// stored status after each step. SetUp builds the chain that makes Sam the approver of Olga's
// requests. A test signs in, posts a body mostly built by Form, and may then sign in as somebody
// else, which replaces the cookie that Send and Page use. Refusals are read either with Shown from
// a bare error page or from the alert on the request page. Status and row counts tell whether
// anything was stored.
const std::string kForm = "application/x-www-form-urlencoded";
// The prefix has no ampersand, so callers write one before each use. Its %3A decodes to a colon,
// which is why the error page reports names beginning with module:TimeOffRequest1.
const std::string p = "module%3ATimeOffRequest1.";

} // namespace

// Each test gets a new fixture and with it a server and company of its own, so a test may delete
// the periods or change the hours per day without putting them back.
class E2eTimeOffRequestPage : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        m_service = UniqueServiceName();
        m_server = std::make_unique<ServerProcess>(m_service);
        m_server->AddCompany(GetParam(), "acme");
        // The copy has to come before the substitutes page is written: it overwrites existing
        // files and would otherwise put the source tree's page back. The temporary stream closes
        // at the end of its statement, so the page is complete before the server starts.
        fs::copy(fs::path(ZQ_SOURCE_DIR) / "templates", m_server->GetFolder() / "templates",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // A page that shows the error variables as they are, in place of the substitutes page
        // (every signed-in user may see it).
        std::ofstream(m_server->GetFolder() / "templates" / "substitutes.vhtml")
            << "<p id=\"error\">#html:_error#</p><p id=\"field\">#html:_errorfield#</p>\n";
        ASSERT_TRUE(m_server->StartServing()) << m_server->Log();
        m_cookie = CookieName(m_service) + "0A";
        AdminConnection db = Db();
        // Olga (3) takes time off; Sam (4) is her supervisor and approves it; Ed (5) works
        // beside her. Passwords in the old stored form, which still signs in.
        const char* people[][3] = {{"3", "Olga', 'Owner", "olga"},
                                   {"4", "Sam', 'Supervisor", "sam"},
                                   {"5", "Ed', 'Other", "ed"}};
        // The middle text holds inner quotes on purpose: Olga', 'Owner set between two quotes
        // becomes 'Olga', 'Owner' and fills both the first and the last name.
        for (const auto& person : people) {
            db.Exec(Wide(std::string("INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, "
                                     "Email, ExternalEmail, StartDate, EndDate, ExternalId, "
                                     "LanguageId) VALUES (") +
                         person[0] + ", '" + person[1] +
                         "', 0, '', '', '1899-12-31', '2100-01-01', '', 1)"));
            // Hashes login name and password joined, for example "olgaSecret-1". All three people
            // share the password, so SignIn needs only the login name.
            const std::string digest =
                Vantrel::ComputeMD5Hex((std::string(person[2]) + "Secret-1").c_str()).GetText();
            db.Exec(Wide(std::string("INSERT INTO Login (UserId, LoginName, Password, "
                                     "AccountExpiry, PasswordExpiry, ForcePasswordChange, "
                                     "DisablePasswordChange) VALUES (") +
                         person[0] + ", '" + person[2] + "', '" + digest +
                         "', '2100-01-01', '2100-01-01', 0, 0)"));
            db.Exec(Wide(std::string("INSERT INTO UserRole (UserId, RoleId) VALUES (") + person[0] +
                         ", 2)"));
        }
        // Applies to every user. The test of refused requests later sets Olga's value to 0 for the
        // case of missing hours per day.
        db.Exec(u"UPDATE UserInfo SET HoursPerDay = 8");
        // Only Olga gets a supervisor. Ed is tied to neither of them, so he can play the person
        // whose turn it is not.
        db.Exec(u"INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES "
                u"(3, 4, '1899-12-31', '2100-01-01')");
        db.Exec(u"INSERT INTO Timeoff (Id, Name, SystemRequired, Disabled) VALUES "
                u"(40, 'Vacation', 0, 0)");
        // Changes a row that is already there. Type 4 is the one named by the only node of the
        // approval path below.
        db.Exec(u"UPDATE ApproverType SET OverridePermissions = 1, ApproveTimeOffRequest = 1, "
                u"ApproveTimeOff = 1 WHERE Id = 4");
        db.Exec(u"INSERT INTO ApprovalPath (Id, Name, Type, Disabled) VALUES "
                u"(10, 'Supervisor', 2, 0)");
        // Path 10 has this single node, so one approval finishes a request: status 1 goes straight
        // to 2.
        db.Exec(u"INSERT INTO ApprovalPathNodes (ApprovalPathId, NodeId, ApproverTypeId, "
                u"ToNodeId, AndOr) VALUES (10, 1, 4, 1, 1)");
        // The last value, 10, puts Olga's time-off requests on the path made above. Without it
        // they would not follow the route by which Sam is expected to see them.
        db.Exec(u"INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, "
                u"TsApprPathId, ExpApprPathId, TimeOffReqApprPathId) VALUES (3, 1, 3, 1, 2, 10)");
        // This week covers 2 to 4 June, the days most tests ask for. The test with days in
        // September removes it first.
        db.Exec(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, "
                u"DueDate, Paid) VALUES (70, 3, '2026-06-01', '2026-06-07', 0, '2026-06-08', 0)");
    }

    static std::u16string Wide(const std::string& text) {
        return std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetText());
    }
    AdminConnection Db() { return m_server->CompanyConnection("acme"); }
    // Reads the highest status of all requests, so it speaks for a single request only while there
    // is just one. The tests expect 0 with no request stored, 1 after submitting and 2 after
    // approval.
    long long Status() { return Db().Exec(u"SELECT MAX(ApprovalStatus) FROM TimeOffRequest"); }
    Response Send(const std::string& body) {
        return Post(m_server->GetPort(), "/acme/zq.exe", kForm,
                    m_tokens.Sign(m_server->GetPort(), body, m_headers), m_headers);
    }
    // For pages that are only looked at: a plain fetch with the current cookie and no signing of a
    // body. The query is put into the address as it is, so callers must pass it ready for use.
    Response Page(const std::string& query) {
        return Fetch(m_server->GetPort(), "/acme/zq.exe?" + query, m_headers);
    }
    // The first fetch sends no cookie, so each call begins a new session even when somebody is
    // signed in already. From then on Send and Page act for the new person.
    void SignIn(const std::string& login) {
        Response first = Fetch(m_server->GetPort(), "/acme/zq.exe");
        auto session = first.Cookie(m_cookie);
        ASSERT_TRUE(session) << first;
        // The login post below goes through Send, which needs the first session's cookie in place.
        m_headers = "Cookie: " + m_cookie + "=" + session->first + "\r\n";
        Response in = Send("module=login&userid=" + login + "&userpass=Secret-1");
        auto signedIn = in.Cookie(m_cookie);
        ASSERT_TRUE(signedIn) << in << m_server->Log();
        m_headers = "Cookie: " + m_cookie + "=" + signedIn->first + "\r\n";
    }
    // A post of request 1 by the user in the mode, errors shown as they are.
    static std::string Form(const std::string& as, const std::string& mode,
                            const std::string& more) {
        // The user and mode are written as given and need not match who is signed in, which the
        // test of forged posts relies on. Nothing is put before more, so it must be empty or start
        // with an ampersand.
        return "module=submittimeoffrequest&module%3Afunction=update&nextpage=timeoff%2Flist&"
               "errorpage=substitutes&" +
               p + "ModifyingUser.UserId=" + as + "&" + p +
               "ModifyingUser.ModificationLevel=" + mode + more;
    }
    static std::string TwoDays() {
        // Eight hours on 2 June and four on 3 June, saved and submitted in one post. The two days
        // are what the count of 2 entries stands for.
        return "&" + p + "TimeOffCode=40&" + p + "DateStart=2026-06-02&" + p + "HoursStart=8&" + p +
               "DateEnd=2026-06-03&" + p + "HoursEnd=4&" + p + "Comments=Family&" + p + "Save=1&" +
               p + "Approval.Function=Submit";
    }
    static std::string Shown(const Response& response, const std::string& id) {
        const std::string open = "<p id=\"" + id + "\">";
        const size_t at = response.body.find(open);
        // A page without the paragraph gives a text of its own, so it cannot be mistaken for an
        // error variable that is there but empty.
        if (at == std::string::npos)
            return "<none>";
        const size_t start = at + open.size();
        return response.body.substr(start, response.body.find("</p>", start) - start);
    }

    std::string m_service;
    std::unique_ptr<ServerProcess> m_server;
    std::string m_cookie;
    std::string m_headers;
    FormTokens m_tokens{"/acme/zq.exe?nextpage=login&donotremember=1"};
};

TEST_P(E2eTimeOffRequestPage, ARequestGoesFromEntryToApproval) {
    // The path runs from Olga's entry, through two actions of hers that are refused, to Sam's
    // approval, and the status is checked after each stage.
    SignIn("olga");
    Response form = Page("nextpage=timeoff/request");
    EXPECT_NE(form.body.find(">Vacation</option>"), std::string::npos) << form.body;
    Response sent = Send(Form("3", "0", TwoDays()));
    EXPECT_EQ(sent.status, "HTTP/1.1 200 OK") << sent;
    EXPECT_EQ(sent.body.find("role=\"alert\""), std::string::npos) << sent.body;
    // After a good post the answer is the list, which names the approver the request now waits
    // for. That shows the chain from SetUp led to Sam.
    EXPECT_NE(sent.body.find("Sam Supervisor"), std::string::npos) << sent.body;
    EXPECT_NE(sent.body.find("Waiting for approval"), std::string::npos) << sent.body;
    EXPECT_EQ(Status(), 1);
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TimeOffRequestEntry"), 2);
    // Just one request exists here, so the highest id is hers; both the refused actions and the
    // approval refer to it.
    const std::string id = std::to_string(Db().Exec(u"SELECT MAX(Id) FROM TimeOffRequest"));

    // An action the page does not know names its field and changes nothing.
    Response removed =
        Send(Form("3", "0", "&" + p + "Id=" + id + "&" + p + "Approval.Function=Remove"));
    // The name comes back decoded, with a colon where the post had %3A.
    EXPECT_EQ(Shown(removed, "field"), "module:TimeOffRequest1.Approval.Function") << removed;
    EXPECT_EQ(Shown(removed, "error"), "The value entered is not valid.");
    // Only a request never sent for approval may be deleted.
    Response deleted =
        Send(Form("3", "0", "&" + p + "Id=" + id + "&" + p + "Approval.Function=Delete"));
    EXPECT_EQ(Shown(deleted, "error"), "Already submitted.") << deleted;
    // One check for both refused actions: the request is still there and still waiting.
    EXPECT_EQ(Status(), 1);

    SignIn("sam");
    Response waiting = Page("nextpage=timeoff/approvals");
    EXPECT_NE(waiting.body.find("Owner, Olga"), std::string::npos) << waiting.body;
    EXPECT_NE(waiting.body.find("Vacation"), std::string::npos) << waiting.body;
    // Written out instead of using Form, because Form leads to the list, while here the answer
    // must be the approvals page whose content is checked next.
    Response approved =
        Send("module=submittimeoffrequest&module%3Afunction=update&nextpage=timeoff%2Fapprovals&"
             "errorpage=substitutes&" +
             p + "Id=" + id + "&" + p + "ModifyingUser.UserId=4&" + p +
             "ModifyingUser.ModificationLevel=1&" + p + "Approval.Comments=Enjoy&" + p +
             "Approval.Function=Approve");
    EXPECT_EQ(approved.body.find("role=\"alert\""), std::string::npos) << approved.body;
    // Once approved, the request has to be gone from Sam's waiting list in the very answer to his
    // post.
    EXPECT_EQ(approved.body.find("Owner, Olga"), std::string::npos) << approved.body;
    EXPECT_EQ(Status(), 2);
}

TEST_P(E2eTimeOffRequestPage, EachRefusedRequestShowsItsOwnReasonOnTheRequestPage) {
    SignIn("olga");
    struct Case {
        const char* what;
        std::string days;
        // Text that goes straight into the UPDATE below, not a number.
        const char* hoursPerDay;
        const char* shown;
    };
    // Saves and submits like TwoDays, but with days and hours of the caller's choice and no
    // comment.
    auto days = [](const char* first, const char* hoursFirst, const char* last,
                   const char* hoursLast) {
        return "&" + p + "TimeOffCode=40&" + p + "DateStart=" + first + "&" + p +
               "HoursStart=" + hoursFirst + "&" + p + "DateEnd=" + last + "&" + p +
               "HoursEnd=" + hoursLast + "&" + p + "Save=1&" + p + "Approval.Function=Submit";
    };
    // Each case breaks a single rule. In the one-day case 8 hours on the first day meet 4 on the
    // last, though both are 2 June; the last case has sound days and fails only through the 0
    // hours per day.
    const Case cases[] = {
        {"end before start", days("2026-06-03", "8", "2026-06-02", "8"), "8",
         "The last day comes before the first day."},
        {"negative hours", days("2026-06-02", "-4", "2026-06-03", "8"), "8",
         "The hours of a day off must be greater than zero."},
        {"no hours", days("2026-06-02", "0", "2026-06-03", "8"), "8",
         "The hours of a day off must be greater than zero."},
        {"one day, two hours", days("2026-06-02", "8", "2026-06-02", "4"), "8",
         "A request of one day takes the same hours on its first and last day."},
        {"no hours per day", days("2026-06-02", "8", "2026-06-03", "8"), "0",
         "Your hours per day are not set; ask your administrator to set them."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set afresh for every case, so the order of the cases does not matter and the 0 of one
        // cannot leak into another.
        Db().Exec(Wide(std::string("UPDATE UserInfo SET HoursPerDay = ") + c.hoursPerDay +
                       " WHERE Id = 3"));
        std::string body = Form("3", "0", c.days);
        // The 21 is the length of the text replaced. Sending errors to the request form is the
        // point here, since the test is about what the employee sees there and not about the bare
        // variables.
        body.replace(body.find("errorpage=substitutes"), 21, "errorpage=timeoff%2Frequest");
        Response refused = Send(body);
        EXPECT_EQ(refused.status, "HTTP/1.1 200 OK") << refused;
        // The message has to follow the opening tag of the alert directly, so a reason placed
        // elsewhere on the page or after other words does not pass.
        EXPECT_NE(refused.body.find(std::string("role=\"alert\">") + c.shown), std::string::npos)
            << refused.body;
        // With the next check, makes sure that the reason is not put under a general heading or
        // led in by the word Error.
        EXPECT_EQ(refused.body.find(">Error<"), std::string::npos) << refused.body;
        EXPECT_EQ(refused.body.find("alert\">Error"), std::string::npos) << refused.body;
        EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TimeOffRequest"), 0);
    }
}

TEST_P(E2eTimeOffRequestPage, TheTickedRequestsAreApprovedAtOnceAndTheOthersLeftAsTheyAre) {
    SignIn("olga");
    // Three separate requests of one day each, with the same 8 hours as first and last day, as a
    // one-day request demands.
    for (const char* day : {"2026-06-02", "2026-06-03", "2026-06-04"}) {
        Response sent =
            Send(Form("3", "0",
                      "&" + p + "TimeOffCode=40&" + p + "DateStart=" + day + "&" + p +
                          "HoursStart=8&" + p + "DateEnd=" + day + "&" + p + "HoursEnd=8&" + p +
                          "Save=1&" + p + "Approval.Function=Submit"));
        // Fatal, because the steps below need all three requests to exist.
        ASSERT_EQ(sent.body.find("role=\"alert\""), std::string::npos) << sent.body;
    }
    std::vector<std::string> ids;
    // Exec hands back one number per call, so the ids are fetched one at a time. The ordering
    // makes ids[1] the request of the middle day.
    for (int k = 0; k < 3; ++k)
        ids.push_back(std::to_string(Db().Exec(Wide(
            "SELECT Id FROM TimeOffRequest ORDER BY Id LIMIT 1 OFFSET " + std::to_string(k)))));

    // With several waiting, each row has a box that belongs to the one form approving them.
    SignIn("sam");
    Response waiting = Page("nextpage=timeoff/approvals");
    EXPECT_NE(waiting.body.find("<form id=\"zqseveral\""), std::string::npos) << waiting.body;
    // The id is appended to the group's name, so request 7 has its fields under
    // module:TimeOffRequest27. The form attribute ties a box in a table row to a form that does
    // not enclose it.
    for (const std::string& id : ids)
        EXPECT_NE(waiting.body.find("form=\"zqseveral\" id=\"pick" + id +
                                    "\" name=\"module:"
                                    "TimeOffRequest2" +
                                    id + ".Approval.Function\""),
                  std::string::npos)
            << id << waiting.body;

    // The first and last ticked; the middle one posts its fields without an action.
    std::string body = "module=submittimeoffrequest&module%3Afunction=update&"
                       "nextpage=timeoff%2Fapprovals&errorpage=timeoff%2Fapprovals";
    // One post carries a group for each request, with the id both in the group's name and in its
    // Id field.
    for (const std::string& id : ids) {
        const std::string g = "&module%3ATimeOffRequest2" + id + ".";
        body +=
            g + "Id=" + id + g + "ModifyingUser.UserId=4" + g + "ModifyingUser.ModificationLevel=1";
        // Leaving the function out is what a browser does for a box that is not ticked: it sends
        // no value.
        if (id != ids[1])
            body += g + "Approval.Function=Approve";
    }
    // Counted before the post and compared afterwards, so the test need not know how many entries
    // submitting writes.
    const long long historyOfMiddle = Db().Exec(
        Wide("SELECT COUNT(*) FROM TimeOffApprovalHistory WHERE TimeOffRequestId = " + ids[1]));
    Response approved = Send(body);
    EXPECT_EQ(approved.body.find("role=\"alert\""), std::string::npos) << approved.body;
    // The middle request must still be waiting at 1 while its neighbours have reached 2.
    for (const std::string& id : ids)
        EXPECT_EQ(Db().Exec(Wide("SELECT ApprovalStatus FROM TimeOffRequest WHERE Id = " + id)),
                  id == ids[1] ? 1 : 2)
            << id;
    // An unchanged status alone would not show that the request was passed over; an added history
    // entry would give it away.
    EXPECT_EQ(
        Db().Exec(
            Wide("SELECT COUNT(*) FROM TimeOffApprovalHistory WHERE TimeOffRequestId = " + ids[1])),
        historyOfMiddle);
    // One left: no form for several.
    EXPECT_EQ(approved.body.find("zqseveral"), std::string::npos) << approved.body;
}

TEST_P(E2eTimeOffRequestPage, DaysBeyondEveryStoredPeriodAreRequestedAndApproved) {
    // Time off is asked for ahead, by a new employee: she has no timesheet period yet.
    Db().Exec(u"DELETE FROM ReportPeriod");
    // With the only period deleted, submitting has no stored period to lean on, and it must still
    // succeed.
    SignIn("olga");
    Response sent = Send(Form("3", "0",
                              "&" + p + "TimeOffCode=40&" + p + "DateStart=2026-09-14&" + p +
                                  "HoursStart=8&" + p + "DateEnd=2026-09-15&" + p + "HoursEnd=8&" +
                                  p + "Save=1&" + p + "Approval.Function=Submit"));
    EXPECT_EQ(sent.body.find("role=\"alert\""), std::string::npos) << sent.body;
    EXPECT_EQ(Status(), 1);
    const std::string id = std::to_string(Db().Exec(u"SELECT MAX(Id) FROM TimeOffRequest"));

    // Approved, the hours go into the week's timesheet, which is made for them.
    SignIn("sam");
    Response approved =
        Send("module=submittimeoffrequest&module%3Afunction=update&nextpage=timeoff%2Fapprovals&"
             "errorpage=substitutes&" +
             p + "Id=" + id + "&" + p + "ModifyingUser.UserId=4&" + p +
             "ModifyingUser.ModificationLevel=1&" + p + "Approval.Function=Approve");
    EXPECT_EQ(approved.body.find("role=\"alert\""), std::string::npos) << approved.body;
    EXPECT_EQ(Status(), 2);
    // 14 and 15 September 2026 are a Monday and a Tuesday, so one new period has to cover both. A
    // count of 0 would mean that none was made, 2 that it was made twice.
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM ReportPeriod WHERE UserId = 3 AND "
                        u"StartDate <= '2026-09-14' AND EndDate >= '2026-09-15'"),
              1);
}

TEST_P(E2eTimeOffRequestPage, ForgedAndOutOfTurnPostsAreRefused) {
    SignIn("olga");
    // Fixes the starting point: with no request stored, Status reads 0.
    ASSERT_EQ(Status(), 0);
    struct Case {
        const char* name;
        std::string body;
        // Full name of the field the refusal must blame, as the error page shows it.
        const char* field;
    };
    // Olga is signed in for all three. The first names Sam's id 4 in place of her own; the other
    // two keep her id 3 but claim levels 2 and 7.
    const Case cases[] = {
        {"in the supervisor's name", Form("4", "0", TwoDays()),
         "module:TimeOffRequest1.ModifyingUser.UserId"},
        {"as administrator", Form("3", "2", TwoDays()),
         "module:TimeOffRequest1.ModifyingUser.ModificationLevel"},
        {"mode 7", Form("3", "7", TwoDays()),
         "module:TimeOffRequest1.ModifyingUser.ModificationLevel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Response refused = Send(c.body);
        EXPECT_EQ(Shown(refused, "field"), c.field) << refused;
        EXPECT_EQ(Shown(refused, "error"), "The value entered is not valid.");
    }
    // Each forged body held a complete, valid request of two days, so an empty table shows that
    // the refusal came before anything was stored.
    EXPECT_EQ(Db().Exec(u"SELECT COUNT(*) FROM TimeOffRequest"), 0);

    // Ed may not approve what does not wait for him.
    Send(Form("3", "0", TwoDays()));
    const std::string id = std::to_string(Db().Exec(u"SELECT MAX(Id) FROM TimeOffRequest"));
    SignIn("ed");
    // Ed posts under his own id and with the approver's level 1, so nothing is forged. The refusal
    // has to come from the request not waiting for him.
    Response approve =
        Send(Form("5", "1", "&" + p + "Id=" + id + "&" + p + "Approval.Function=Approve"));
    EXPECT_EQ(Shown(approve, "error"), "Not waiting for approver.") << approve;
    EXPECT_EQ(Status(), 1);
}

TEST_P(E2eTimeOffRequestPage, TheListPagesAndSortsTheRequests) {
    // Twelve requests of Olga, the n-th of n hours on the n-th of July; one of Ed's.
    AdminConnection db = Db();
    // Requests 1 to 12 are Olga's and 13 is Ed's. The rows go straight into the tables with status
    // 0, so no approval is involved.
    for (int n = 1; n <= 13; ++n) {
        const std::string user = n == 13 ? "5" : "3";
        // Pads single digits: 9 gives 2026-07-09 and 10 gives 2026-07-10.
        const std::string day = (n < 10 ? "2026-07-0" : "2026-07-") + std::to_string(n);
        db.Exec(Wide("INSERT INTO TimeOffRequest (Id, UserId, TimeOffId, ApprovalStatus, "
                     "TotalHours, Comments) VALUES (" +
                     std::to_string(100 + n) + ", " + user + ", 40, 0, " + std::to_string(n) +
                     ", 'request " + std::to_string(n) + "')"));
        db.Exec(Wide("INSERT INTO TimeOffRequestEntry (TimeOffRequestId, EntryDate, Hours) "
                     "VALUES (" +
                     std::to_string(100 + n) + ", '" + day + "', " + std::to_string(n) + ")"));
    }
    SignIn("olga");
    // Collects the request numbers in the order the page shows them, so one comparison checks both
    // which rows appear and how they are sorted.
    auto shown = [](const Response& page) {
        std::vector<int> requests;
        for (size_t at = page.body.find("<td>request "); at != std::string::npos;
             at = page.body.find("<td>request ", at + 1))
            requests.push_back(std::stoi(page.body.substr(at + 12)));
        // The 12 is the length of the text searched for; stoi then reads the digits and stops at
        // the first character that is none.
        return requests;
    };
    // Latest first by default, ten to a page.
    Response first = Page("nextpage=timeoff/list");
    // Ed's request of 13 July would stand first if the list were not limited to Olga's own.
    EXPECT_EQ(shown(first), (std::vector<int>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3})) << first.body;
    // Ten of twelve are shown, so the link to the next page must begin at row 11.
    EXPECT_NE(first.body.find("firstrow=11"), std::string::npos) << first.body;
    // The minus sign asks for descending order, here the same as the default, so rows 11 and 12
    // are requests 2 and 1.
    Response second = Page("nextpage=timeoff/list&sort=-StartDate&firstrow=11");
    EXPECT_EQ(shown(second), (std::vector<int>{2, 1}));
    EXPECT_NE(second.body.find("Previous page"), std::string::npos) << second.body;
    EXPECT_EQ(second.body.find("Next page"), std::string::npos);
    // Without a minus the order is ascending. Request n has n hours, so the first page runs from 1
    // to 10.
    Response byHours = Page("nextpage=timeoff/list&sort=TotalHours");
    EXPECT_EQ(shown(byHours), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // A sort by something that is no column of the list is dropped.
    Response odd = Page("nextpage=timeoff/list&sort=Password");
    EXPECT_EQ(odd.status, "HTTP/1.1 200 OK");
    // Only the count is checked: the page still comes up with its full ten rows.
    EXPECT_EQ(shown(odd).size(), 10u);
}

// Runs the whole suite on each product, so paging, sorting and approval must behave alike on both.
INSTANTIATE_TEST_SUITE_P(Products, E2eTimeOffRequestPage,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
