// Every page template of the product, asked for through the server program on both products by
// a visitor, an employee, a limited administrator (projects only), a substitute allowed only
// timesheets who acts for the administrator, and the administrator himself: by "nextpage", by
// "donothing", and for the visitor by a failed sign-in that names the page. A page renders only
// for a session the page gate lets through; a signed-in session without the right gets 403 and
// "Permission denied.", a visitor the sign-in page, neither any of the page's data; and a page
// that renders links only to pages the same session may see.
#include "pages/E2eCompanyPages.h"

#include "app/VPageGate.h"

#include <regex>
#include <set>

using namespace e2e;

namespace {

// Data that only the administration pages show: another user's login name and e-mail address,
// a role and a payment method.
const char* const kMarkers[] = {"zedmarker", "zed.markerman@example.test", "Markerrole",
                                "Markerpay"};

bool Has(const Response& answer, const std::string& text) {
    return answer.body.find(text) != std::string::npos;
}

// Every template as the page road names it.
std::vector<std::string> Templates() {
    const fs::path folder = fs::path(ZQ_SOURCE_DIR) / "templates";
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".vhtml")
            names.push_back(fs::relative(entry.path(), folder).replace_extension().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Query(const std::string& page) {
    std::string query;
    for (char c : page)
        query += c == '/' ? std::string("%2F") : std::string(1, c);
    return query;
}

// The pages the answer sends its user to: the links and the pages its forms go on to.
std::set<std::string> PagesNamed(const std::string& body) {
    static const std::regex link("\\?nextpage=([^\"&#]+)");
    static const std::regex field("name=\"(?:nextpage|errorpage|morepage)\" value=\"([^\"#]+)\"");
    std::set<std::string> pages;
    for (const std::regex* pattern : {&link, &field})
        for (std::sregex_iterator it(body.begin(), body.end(), *pattern), end; it != end; ++it) {
            std::string page = (*it)[1].str();
            for (size_t at; (at = page.find("%2F")) != std::string::npos;)
                page.replace(at, 3, "/");
            pages.insert(page);
        }
    return pages;
}

// A session of the test: its cookie line, whether it is signed in and the actions it holds.
struct Session {
    std::string name;
    std::string cookie;
    bool signedIn = false;
    std::set<std::u16string> actions;

    PageGate::Verdict Verdict(const std::string& page) const {
        return PageGate::Judge(
            PageGate::FindPage(Vantrel::Utf8ToWide(page.c_str())), signedIn,
            [this](const char16_t* action) { return actions.count(action) != 0; });
    }
};

} // namespace

class E2ePageGate : public E2eCompanyPages {
protected:
    void SetUp() override {
        E2eCompanyPages::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Beside Olga (3, an employee): Lena (4), an employee who also leads the projects; Sam
        // (5), an employee who may keep the administrator's timesheets for him; Zed (6), whose
        // login name and address no page of another employee shows.
        AdminConnection db = Db();
        const char* people[][3] = {
            {"4", "Lena", "lena"}, {"5", "Sam", "sam"}, {"6", "Zed", "zedmarker"}};
        for (const auto& person : people) {
            const std::string id = person[0];
            db.Exec(Wide("INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, "
                         "ExternalEmail, StartDate, EndDate, ExternalId, LanguageId) VALUES (" +
                         id + ", '" + person[1] + "', 'Markerman', 0, '" +
                         (id == "6" ? "zed.markerman@example.test" : "") +
                         "', '', '1899-12-31', '2100-01-01', '', 1)"));
            const std::string digest =
                Vantrel::ComputeMD5Hex((std::string(person[2]) + "Secret-" + id).c_str()).GetText();
            db.Exec(Wide("INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, "
                         "PasswordExpiry, ForcePasswordChange, DisablePasswordChange) VALUES (" +
                         id + ", '" + person[2] + "', '" + digest +
                         "', '2100-01-01', '2100-01-01', 0, 0)"));
            db.Exec(Wide("INSERT INTO UserRole (UserId, RoleId) VALUES (" + id + ", 2)"));
        }
        db.Exec(u"INSERT INTO Role (Id, Name, Description, Disabled) VALUES (3, 'Project lead', "
                u"'Projects only', 0)");
        db.Exec(u"INSERT INTO Role (Id, Name, Description, Disabled) VALUES (4, 'Markerrole', "
                u"'', 0)");
        db.Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (3, 1007)");
        db.Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (4, 3)");
        db.Exec(u"INSERT INTO PaymentMethod (Name, Description, Disabled) VALUES ('Markerpay', "
                u"'', 0)");
        db.Exec(u"INSERT INTO SubstituteUsers (UserId, SubstituteUserId, StartDate, EndDate, "
                u"TimesheetAccess, ExpenseAccess, ApprovalsAccess, FullAccess, TimesheetNotify, "
                u"ExpenseNotify, ApprovalsNotify, FullNotify) VALUES (2, 5, '1899-12-31', "
                u"'2100-01-01', 1, 0, 0, 0, 0, 0, 0, 0)");
        // The first-run setup gives the administrator his password.
        Send("module=setup&passwords=1&%2AAdminPassword=Secret-2", NewSession());
    }

    // A session that has not signed in: the cookie line that brings it back.
    std::string NewSession() {
        Response first = Fetch(m_server->GetPort(), "/acme/zq.exe");
        auto session = first.Cookie(m_cookie);
        EXPECT_TRUE(session) << first;
        return session ? "Cookie: " + m_cookie + "=" + session->first + "\r\n" : std::string();
    }
    Response Ask(const std::string& query, const std::string& cookie) {
        return Fetch(m_server->GetPort(), "/acme/zq.exe?" + query, cookie);
    }
    // A form of the session's pages, with its form token as the sign-in page gives it.
    Response Send(const std::string& form, const std::string& cookie) {
        const std::string token =
            FormToken(m_server->GetPort(), "/acme/zq.exe?nextpage=login&donotremember=1", cookie);
        return Post(m_server->GetPort(), "/acme/zq.exe", "application/x-www-form-urlencoded",
                    form + "&formtoken=" + token, cookie);
    }
    Session Visitor() { return Session{"visitor", NewSession(), false, {}}; }
    Session SignedIn(const std::string& login, const std::string& password,
                     std::set<std::u16string> actions) {
        Response in = Send("module=login&userid=" + login + "&userpass=" + password, NewSession());
        auto session = in.Cookie(m_cookie);
        EXPECT_TRUE(session) << in;
        return Session{login, session ? "Cookie: " + m_cookie + "=" + session->first + "\r\n" : "",
                       true, std::move(actions)};
    }

    // One page by one road: the answer the gate's verdict asks for.
    void Expect(const Session& session, const std::string& page, const std::string& query,
                PageGate::Verdict verdict) {
        SCOPED_TRACE(session.name + ": " + query);
        const Response answer = Ask(query, session.cookie);
        switch (verdict) {
        case PageGate::Verdict::Render:
            EXPECT_EQ(answer.status, "HTTP/1.1 200 OK") << answer;
            EXPECT_FALSE(Has(answer, "Permission denied.")) << answer;
            for (const std::string& named : PagesNamed(answer.body))
                EXPECT_EQ(session.Verdict(named), PageGate::Verdict::Render)
                    << page << " sends its user to " << named << ", which he may not see";
            return;
        case PageGate::Verdict::SignIn:
            EXPECT_EQ(answer.status, "HTTP/1.1 200 OK") << answer;
            EXPECT_TRUE(Has(answer, "name=\"module\" value=\"login\"")) << answer;
            break;
        case PageGate::Verdict::Refuse:
            EXPECT_EQ(answer.status, "HTTP/1.1 403 Forbidden") << answer;
            EXPECT_TRUE(Has(answer, "Permission denied.")) << answer;
            break;
        }
        for (const char* marker : kMarkers)
            EXPECT_FALSE(Has(answer, marker)) << marker << " shown by " << answer;
    }
    // Every template by "nextpage" and by "donothing".
    void ExpectEveryPage(const Session& session) {
        ASSERT_FALSE(session.cookie.empty());
        for (const std::string& page : Templates()) {
            const PageGate::Verdict verdict = session.Verdict(page);
            Expect(session, page, "nextpage=" + Query(page), verdict);
            // A visitor's "donothing" goes nowhere: he is asked to sign in.
            Expect(session, page, "donothing=" + Query(page),
                   session.signedIn ? verdict : PageGate::Verdict::SignIn);
        }
    }
};

TEST_P(E2ePageGate, AVisitorSeesOnlyTheSignInRoad) {
    const Session visitor = Visitor();
    ExpectEveryPage(visitor);
    // A failed sign-in goes no further than the sign-in page, whatever the request names (but
    // an open page, such as the style sheet that the road shows at once).
    for (const std::string& page : Templates())
        for (const char* road : {"donothing=", "nextpage="}) {
            SCOPED_TRACE(page);
            const Response answer =
                Send("module=login&userid=olga&userpass=wrong&" + std::string(road) + Query(page),
                     visitor.cookie);
            EXPECT_EQ(answer.status, "HTTP/1.1 200 OK") << answer;
            EXPECT_TRUE(Has(answer, "name=\"module\" value=\"login\"") ||
                        visitor.Verdict(page) == PageGate::Verdict::Render)
                << answer;
            for (const char* marker : kMarkers)
                EXPECT_FALSE(Has(answer, marker)) << marker << " shown by " << answer;
        }
}

TEST_P(E2ePageGate, AnEmployeeSeesHisOwnPagesOnly) {
    const Session olga = SignedIn("olga", "Secret-3", {u"TimesheetMenu", u"ExpenseMenu"});
    ExpectEveryPage(olga);
    // Of the administration pages only the menu (the links he may follow) and his dashboard.
    for (const std::string& page : Templates()) {
        if (page.rfind("admin/", 0) == 0 && page != "admin/menu" && page != "admin/userdashboard") {
            EXPECT_NE(olga.Verdict(page), PageGate::Verdict::Render) << page;
        }
    }
    // The page a refused module goes on to is refused too.
    const Response refused =
        Send("module=updateuser&function=edit&errorpage=admin%2Fusers", olga.cookie);
    EXPECT_EQ(refused.status, "HTTP/1.1 403 Forbidden") << refused;
    EXPECT_FALSE(Has(refused, "zedmarker")) << refused;
}

TEST_P(E2ePageGate, ALimitedAdministratorSeesHisAreaOnly) {
    ExpectEveryPage(
        SignedIn("lena", "Secret-4", {u"TimesheetMenu", u"ExpenseMenu", u"ProjectMenu"}));
}

TEST_P(E2ePageGate, ASubstituteSeesOnlyWhatHisGrantAllows) {
    Session sam = SignedIn("sam", "Secret-5", {u"TimesheetMenu"});
    ASSERT_FALSE(sam.cookie.empty());
    const Response acting = Send("module=proxy&UserId=2", sam.cookie);
    EXPECT_FALSE(Has(acting, "You have not been assigned")) << acting;
    EXPECT_TRUE(Has(Ask("nextpage=main", sam.cookie), "<strong>admin</strong>"));
    sam.name = "sam for admin";
    ExpectEveryPage(sam);
}

TEST_P(E2ePageGate, TheAdministratorSeesEveryPage) {
    const Session admin =
        SignedIn("admin", "Secret-2",
                 {u"ConfigMenu", u"ApprovalMenu", u"ReportMenu", u"AdminMenu", u"JournalMenu",
                  u"TimesheetMenu", u"ProjectMenu", u"ExpenseMenu", u"IntegrationSetup"});
    ExpectEveryPage(admin);
    // Every page he may open shows no raw reference: a new record's form starts empty, and no
    // text shows a variable's name in place of its value.
    static const std::regex raw("#(html|url|cgi|fn|macro)?:?[A-Za-z_][A-Za-z0-9_.]*#");
    for (const std::string& page : Templates()) {
        if (admin.Verdict(page) != PageGate::Verdict::Render)
            continue;
        const Response shown = Ask("nextpage=" + Query(page), admin.cookie);
        std::smatch found;
        EXPECT_FALSE(std::regex_search(shown.body, found, raw))
            << page << " shows " << found.str(0) << "\n"
            << shown.body;
    }
    // The data that the other sessions never see is there for him.
    EXPECT_TRUE(Has(Ask("nextpage=admin%2Fusers", admin.cookie), "zedmarker"));
    EXPECT_TRUE(Has(Ask("nextpage=admin%2Fusers", admin.cookie), "zed.markerman@example.test"));
    EXPECT_TRUE(Has(Ask("nextpage=admin%2Froles", admin.cookie), "Markerrole"));
    EXPECT_TRUE(Has(Ask("nextpage=admin%2Fpaymentmethods", admin.cookie), "Markerpay"));
}

INSTANTIATE_TEST_SUITE_P(Products, E2ePageGate,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
