// Forms that change data through the server program on both products: every module of the
// page-module table that is not a reading one, sent by a link (GET), by a form without the
// session's form token, with another session's token, or with the token but from a page of
// another site, changes nothing in the company database and gets the refusal; the same forms
// from the server's own pages change what they say. The forms carry what the attacks of a
// page on another site would: root's password, administration rights for every employee, the
// sign-in page switched off, a colleague made one's full-access substitute.
#include "pages/E2eCompanyPages.h"

#include "base/TextEncoding.h"
#include "pages/host/VPageModuleTable.h"

#include <algorithm>
#include <map>
#include <set>

using namespace e2e;

namespace {

const std::string kRefusal = "Nothing was changed: the form had expired or was not sent from "
                             "this site. Please open the page again and send the form once more.";

// The modules that only read: a link may run them.
const std::set<std::string> kReading = {"help",
                                        "credits",
                                        "selectedrecords",
                                        "selectedlistuserrecords",
                                        "listexpenses",
                                        "listreportperiods",
                                        "selectedlistprojectrecords",
                                        "selectedexpensesheets",
                                        "openreport",
                                        "generatereport",
                                        "generatereport_directsend",
                                        "generatepdfreport",
                                        "checkreportfilters",
                                        "csvpreamble",
                                        "opentimesheetday"};

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// What each attack posts besides the module's name; other modules get a generic "add".
std::string Payload(const std::string& module) {
    static const std::map<std::string, std::string> payloads = {
        // Lists of one row.
        {"sysconfig", "System.Preference.PositiveNumber.MaxRows=1"},
        // root's password.
        {"updatepassword", "function=edit&UserLogin.Id=1&%24%2AUserLogin.Password=Evil-pass-1&"
                           "%24%2ARetypePassword=Evil-pass-1"},
        // The Employee role with the administration menu.
        {"updaterole", "function=edit&Role_Id=2&%2ARole.Name=Employee&Role.Description=x&"
                       "Role.Disabled=0&Action_1004=on&Action_1006=on&Action_1008=on"},
        // Mallory as a full-access substitute.
        {"changeproxy", "function=add&%2ASubstituteUsers.SubstituteUserId=4&"
                        "SubstituteUsers.FullAccess=1"},
        {"updatepaymentmethod", "function=add&%2APaymentMethod.Name=Evil"},
        {"setup", "passwords=1&%2AAdminPassword=Evil-pass-1"},
        {"login", "userid=olga&userpass=Secret-3"},
        {"proxy", "UserId=3"},
        {"timekeeper", "UserId=3"},
    };
    auto found = payloads.find(LowerCase(module));
    return found == payloads.end() ? "function=add" : found->second;
}

} // namespace

class E2eForeignForms : public E2eCompanyPages {
protected:
    void SetUp() override {
        E2eCompanyPages::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Mallory, a colleague of Olga's.
        AdminConnection db = Db();
        db.Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, ExternalEmail, "
                u"StartDate, EndDate, ExternalId, LanguageId) VALUES (4, 'Mallory', 'Other', 0, "
                u"'', '', '1899-12-31', '2100-01-01', '', 1)");
        db.Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (4, 2)");
    }

    // Every row of the company database, by table, sorted.
    std::map<std::string, std::vector<std::string>> Snapshot() {
        AdminConnection db = Db();
        const std::vector<std::string> tables =
            GetParam() == Product::SQLite
                ? db.Rows(u"SELECT name FROM sqlite_master WHERE type = 'table'")
                : db.Rows(u"SELECT table_name FROM information_schema.tables WHERE "
                          u"table_schema = 'public' AND table_type = 'BASE TABLE'");
        std::map<std::string, std::vector<std::string>> rows;
        for (const std::string& table : tables) {
            std::vector<std::string> content = db.Rows(Wide("SELECT * FROM " + table));
            std::sort(content.begin(), content.end());
            rows[LowerCase(table)] = std::move(content);
        }
        return rows;
    }
    // The tables whose rows differ.
    static std::string Changed(const std::map<std::string, std::vector<std::string>>& before,
                               const std::map<std::string, std::vector<std::string>>& after) {
        std::string changed;
        for (const auto& [table, rows] : after) {
            auto found = before.find(table);
            if (found == before.end() || found->second != rows)
                changed += table + " ";
        }
        return changed;
    }

    // A request of the session the cookie line brings back, as a browser sends it (the port in
    // Host); more: header lines.
    Response Request(const std::string& method, const std::string& form, const std::string& cookie,
                     const std::string& more = std::string()) {
        const std::string host = "Host: 127.0.0.1:" + std::to_string(m_server->GetPort()) + "\r\n";
        if (method == "GET")
            return Exchange(m_server->GetPort(), "GET /acme/zq.exe?" + form + " HTTP/1.1\r\n" +
                                                     host + cookie + more + "\r\n");
        return Exchange(m_server->GetPort(),
                        "POST /acme/zq.exe HTTP/1.1\r\n" + host + cookie + more +
                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                            std::to_string(form.size()) + "\r\n\r\n" + form);
    }
    std::string Origin() const {
        return "Origin: http://127.0.0.1:" + std::to_string(m_server->GetPort()) + "\r\n";
    }
    std::string Token(const std::string& cookie) {
        return m_tokens.For(m_server->GetPort(), cookie);
    }

    long long Count(const std::string& query) { return Db().Exec(Wide(query)); }
};

TEST_P(E2eForeignForms, EveryDataChangingModuleRefusesALinkAndAFormWithoutItsSessionsToken) {
    // Olga's session gives the token of another session.
    SignIn("olga", "Secret-3");
    const std::string olga = m_headers;
    const std::string otherToken = Token(olga);
    SignInAsAdministrator();
    const std::string admin = m_headers;
    EXPECT_NE(otherToken, Token(admin));
    EXPECT_FALSE(otherToken.empty());

    const struct Variant {
        const char* what;
        const char* method;
        std::string token;
        std::string more;
    } variants[] = {
        {"a link", "GET", "", ""},
        {"a form without the token", "POST", "", Origin()},
        {"a form with another session's token", "POST", "&formtoken=" + otherToken, Origin()},
        {"a form with the token from another site", "POST", "&formtoken=" + Token(admin),
         "Origin: http://attacker.example:8000\r\n"},
        {"a form with the token whose page was on another site", "POST",
         "&formtoken=" + Token(admin), "Referer: http://127.0.0.1:1/zq.exe?nextpage=main\r\n"},
    };
    const auto start = Snapshot();
    int modules = 0;
    for (const VPageModuleTable::Module& row : VPageModuleTable::GetModules()) {
        const std::string module = Vantrel::WideToUtf8(Vantrel::String(row.name)).GetText();
        if (kReading.count(LowerCase(module)))
            continue;
        ++modules;
        for (const Variant& variant : variants) {
            SCOPED_TRACE(module + " by " + variant.what);
            const Response answer =
                Request(variant.method, "module=" + module + "&" + Payload(module) + variant.token,
                        admin, variant.more);
            EXPECT_EQ(answer.status, "HTTP/1.1 403 Forbidden") << answer;
            EXPECT_NE(answer.body.find(kRefusal), std::string::npos) << answer.body;
        }
        EXPECT_EQ(Changed(start, Snapshot()), "") << module;
    }
    EXPECT_GT(modules, 60);
    // The administrator is still signed in; the attacks' targets are as they were.
    EXPECT_NE(Request("GET", "nextpage=main", admin).body.find("<strong>admin</strong>"),
              std::string::npos);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM SystemPreferences WHERE Name = 'MaxRows'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RolePermission WHERE RoleId = 2"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM SubstituteUsers"), 0);
}

TEST_P(E2eForeignForms, AnEmployeesLinkNamesNoSubstituteAndAVisitorsNeitherSetsUpNorSignsIn) {
    // Before the first-run setup: a link would choose the built-in accounts' password.
    const Response visitor = Fetch(m_server->GetPort(), "/acme/zq.exe");
    auto session = visitor.Cookie(m_cookie);
    ASSERT_TRUE(session) << visitor;
    const std::string anonymous = "Cookie: " + m_cookie + "=" + session->first + "\r\n";
    const auto start = Snapshot();
    for (const char* method : {"GET", "POST"}) {
        for (const std::string& form :
             {std::string("module=setup&passwords=1&%2AAdminPassword=Evil-pass-1"),
              std::string("module=login&userid=olga&userpass=Secret-3"),
              std::string("module=resetpassword&userId=olga")}) {
            SCOPED_TRACE(std::string(method) + " " + form);
            const Response answer = Request(method, form, anonymous, Origin());
            // A fresh sign-in page, whose form works.
            EXPECT_NE(answer.body.find(kRefusal), std::string::npos) << answer.body;
            EXPECT_NE(answer.body.find("name=\"userpass\""), std::string::npos) << answer.body;
            EXPECT_EQ(FormTokenOf(answer.body), Token(anonymous)) << answer.body;
            EXPECT_FALSE(answer.Cookie(m_cookie)) << "a sign-in gave a session";
        }
    }
    EXPECT_EQ(Changed(start, Snapshot()), "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Login WHERE Password IS NOT NULL AND Password <> '' AND "
                    "UserId IN (1, 2)"),
              0);

    // Olga's links: a substitute, a sign-out; the help page, which only reads, opens.
    SignIn("olga", "Secret-3");
    const std::string olga = m_headers;
    for (const char* method : {"GET", "POST"}) {
        SCOPED_TRACE(method);
        const Response answer =
            Request(method, "module=changeproxy&" + Payload("changeproxy"), olga, Origin());
        EXPECT_NE(answer.body.find(kRefusal), std::string::npos) << answer.body;
        EXPECT_NE(Request(method, "module=logout", olga).body.find(kRefusal), std::string::npos);
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM SubstituteUsers"), 0);
    const Response help = Request("GET", "module=help", olga);
    EXPECT_NE(help.body.find("<h1>"), std::string::npos) << help.body;
    EXPECT_EQ(help.body.find(kRefusal), std::string::npos) << help.body;
    EXPECT_NE(Request("GET", "nextpage=main", olga).body.find("<strong>olga</strong>"),
              std::string::npos);
}

TEST_P(E2eForeignForms, AUserHeldOnThePasswordPageIsNeitherGivenAPasswordNorSignedOutByALink) {
    Db().Exec(u"UPDATE Login SET ForcePasswordChange = 1 WHERE UserId = 3");
    SignIn("olga", "Secret-3");
    const std::string olga = m_headers;
    const auto start = Snapshot();
    for (const char* method : {"GET", "POST"}) {
        for (const char* form :
             {"module=updatepassword&function=edit&UserLogin.Id=3&%24%2ACurrentPassword=Secret-3"
              "&%24%2AUserLogin.Password=Evil-pass-1&%24%2ARetypePassword=Evil-pass-1",
              "module=logout"}) {
            SCOPED_TRACE(std::string(method) + " " + form);
            const Response answer = Request(method, form, olga, Origin());
            EXPECT_NE(answer.body.find(kRefusal), std::string::npos) << answer.body;
        }
    }
    EXPECT_EQ(Changed(start, Snapshot()), "");
    // Still signed in, still held.
    EXPECT_NE(Request("GET", "nextpage=main", olga).body.find("name=\"$*CurrentPassword\""),
              std::string::npos);
}

TEST_P(E2eForeignForms, TheSameFormsFromTheServersOwnPagesChangeWhatTheySay) {
    SignIn("olga", "Secret-3");
    const std::string olga = m_headers;
    Response substitute = Request(
        "POST", "module=changeproxy&" + Payload("changeproxy") + "&formtoken=" + Token(olga), olga,
        Origin());
    EXPECT_EQ(substitute.body.find(kRefusal), std::string::npos) << substitute.body;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM SubstituteUsers WHERE UserId = 3 AND "
                    "SubstituteUserId = 4 AND FullAccess = 1"),
              1);

    SignInAsAdministrator();
    const std::string admin = m_headers;
    // From the server's page (Origin or only Referer), and from a client that names no page.
    const std::string token = "&formtoken=" + Token(admin);
    Request("POST", "module=updaterole&" + Payload("updaterole") + token, admin, Origin());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM RolePermission WHERE RoleId = 2 AND ActionId = 1004"), 1);
    Request(
        "POST",
        "module=updatepassword&function=edit&UserLogin.Id=3&%24%2AUserLogin.Password=New-pass-1&"
        "%24%2ARetypePassword=New-pass-1" +
            token,
        admin,
        "Referer: http://127.0.0.1:" + std::to_string(m_server->GetPort()) +
            "/acme/zq.exe?nextpage=admin%2Fusers\r\n");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Login WHERE UserId = 3 AND Password LIKE '$a1$%'"), 1);
    Request("POST", "module=sysconfig&" + Payload("sysconfig") + token, admin);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM SystemPreferences WHERE Name = 'MaxRows' AND "
                    "PreferenceValue = '1'"),
              1);
}

INSTANTIATE_TEST_SUITE_P(Products, E2eForeignForms,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
