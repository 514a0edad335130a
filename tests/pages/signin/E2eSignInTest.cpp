// First-run setup, sign-in, acting for another user and sign-out through the server program on
// a company database of each product: the pages and cookies that the answers carry and the
// passwords that the company database holds afterwards.
#include "server/E2eServerSupport.h"

#include "app/VLoginThrottle.h"
#include "business/people/VBLPassword.h"

using namespace e2e;

namespace {

const std::string kForm = "application/x-www-form-urlencoded";

std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

} // namespace

class E2eSignIn : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        if (GetParam() == Product::PostgreSQL && !PostgresAvailable())
            GTEST_SKIP() << "no PostgreSQL server (ZQ_PG_PORT)";
        name = UniqueServiceName();
        server = std::make_unique<ServerProcess>(name);
        server->AddCompany(GetParam(), "127.0.0.1");
        // A company whose users sign in only through the login plug-in (which knows nobody):
        // its sign-in page is switched off.
        server->AddCompany(GetParam(), "closed");
        AdminConnection closed = server->CompanyConnection("closed");
        for (const auto& [preference, value] : {std::pair{u"LoginPageEnabled", std::string("0")},
                                                std::pair{u"LoginDllEnabled", std::string("1")}})
            closed.Exec(u"UPDATE SystemPreferences SET PreferenceValue = '" + Wide(value) +
                        u"' WHERE Name = '" + preference + u"'");
        // Plug-ins load only from under the program's folder.
        fs::create_directories(server->GetFolder() / "plugins");
        fs::copy_file(ZQ_TEST_LOGIN_FULL, server->GetFolder() / "plugins" / "login.so");
        closed.Exec(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
                    u"('LoginDllFilename', 'plugins/login.so')");
        // Users beside the built-in ones: 3 "clerk" and 6 "sam" (employees), 4 "nobody" (no
        // role), 5 "gone" (disabled employee); sam may act for clerk in timesheets.
        AdminConnection company = server->CompanyConnection("127.0.0.1");
        const struct {
            int id;
            const char* login;
            int disabled;
            bool employee;
        } users[] = {{3, "clerk", 0, true},
                     {4, "nobody", 0, false},
                     {5, "gone", 1, true},
                     {6, "sam", 0, true}};
        for (const auto& user : users) {
            const std::u16string id = Wide(std::to_string(user.id));
            company.Exec(u"INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, "
                         u"ExternalEmail, StartDate, EndDate, ExternalId, LanguageId) VALUES (" +
                         id + u", '" + Wide(user.login) + u"', 'Test', " +
                         Wide(std::to_string(user.disabled)) +
                         u", '', '', '1899-12-31', '2100-01-01', '', 1)");
            const Vantrel::String stored = MakeStoredPassword(Vantrel::String(u"Pass-word1"));
            company.Exec(u"INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, "
                         u"PasswordExpiry, ForcePasswordChange, DisablePasswordChange) VALUES (" +
                         id + u", '" + Wide(user.login) + u"', '" +
                         std::u16string(stored.GetView()) +
                         u"', '2100-01-01', '2100-01-01', 0, 0)");
            if (user.employee)
                company.Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (" + id + u", 2)");
        }
        company.Exec(u"INSERT INTO SubstituteUsers (UserId, SubstituteUserId, StartDate, EndDate, "
                     u"TimesheetAccess, ExpenseAccess, ApprovalsAccess, FullAccess, "
                     u"TimesheetNotify, ExpenseNotify, ApprovalsNotify, FullNotify) VALUES (3, 6, "
                     u"'1899-12-31', '2100-01-01', 1, 0, 0, 0, 0, 0, 0, 0)");
        // The test's pages: what the modules chose and set, under names of pages that every
        // signed-in user may see ("main" says who the session is, "substitutes" the answer of
        // verifyuser).
        const fs::path templates = server->GetFolder() / "templates";
        std::ofstream(templates / "login.vhtml")
            << "login [<V_IF NOTNULL=\"#_error#\">#_error#</V_IF>]";
        std::ofstream(templates / "jump.vhtml") << "jump [#jumppage#]";
        std::ofstream(templates / "proxy.vhtml") << "proxy";
        std::ofstream(templates / "main.vhtml")
            << "[#_User.LoginName#|#_User.IsProxy#|#_User.Permission.TimesheetMenu#|"
               "#_User.Permission.ExpenseMenu#]";
        std::ofstream(templates / "substitutes.vhtml") << "[#validuser#]";
        // An open page: the remembered login name and whether first-run setup is still to do.
        std::ofstream(templates / "credits.vhtml")
            << "[#_Cookie.LoginName#|#_System.SetupPending#]";
        // An open page that gives the session's form token, which every form here carries.
        fs::create_directories(templates / "setup");
        std::ofstream(templates / "setup" / "passwords.vhtml")
            << "<input type=\"hidden\" name=\"formtoken\" value=\"#html:_System.FormToken#\">";
        ASSERT_TRUE(server->StartServing()) << server->Log();
        port = server->GetPort();
        WarmUp(port, "/zq.exe");
        sessionCookie = CookieName(name) + "0A";
        loginCookie = CookieName(name) + "0B";
        passwordCookie = CookieName(name) + "0C";
    }
    void TearDown() override {
        if (server && server->GetPid() > 0) {
            server->Signal(SIGTERM);
            EXPECT_EQ(server->WaitForExit(), 0) << server->Log();
        }
    }

    // A new session: the cookie line that brings it back.
    std::string NewSession(const std::string& path = "/zq.exe") {
        Response first = Fetch(port, path);
        auto session = first.Cookie(sessionCookie);
        EXPECT_TRUE(session) << first;
        if (session) {
            EXPECT_EQ(session->second, "; HttpOnly; SameSite=Lax");
        }
        return session ? "Cookie: " + sessionCookie + "=" + session->first + "\r\n" : "";
    }
    Response Send(const std::string& body, const std::string& cookie,
                  const std::string& path = "/zq.exe") {
        return Post(port, path, kForm, tokens.Sign(port, body, cookie), cookie);
    }
    // Signs in on a new session; the cookie line of the signed-in session (empty when the
    // answer carried no new one) and the answer.
    std::pair<std::string, Response> SignIn(const std::string& login, const std::string& password) {
        Response answer =
            Send("module=login&userid=" + login + "&userpass=" + password, NewSession());
        auto session = answer.Cookie(sessionCookie);
        return {session ? "Cookie: " + sessionCookie + "=" + session->first + "\r\n" : "", answer};
    }
    // Starts the server again with loopback listed in RECEPTION/RELAYPEERS, as the address of
    // a proxy in front of it.
    void ListLoopbackAsProxy() {
        server->Signal(SIGTERM);
        ASSERT_EQ(server->WaitForExit(), 0) << server->Log();
        EditIni(*server, "ALLOWHTTPCONNECT=1\n", "ALLOWHTTPCONNECT=1\nRELAYPEERS=127.0.0.1\n");
        ASSERT_TRUE(server->StartServing()) << server->Log();
        port = server->GetPort();
    }
    long long Count(const std::u16string& query) {
        return server->CompanyConnection("127.0.0.1").Exec(query);
    }
    long long StoredNew(const char16_t* login) {
        return Count(u"SELECT COUNT(*) FROM Login WHERE LoginName = '" + std::u16string(login) +
                     u"' AND Password LIKE '$a1$%'");
    }

    std::string name;
    std::unique_ptr<ServerProcess> server;
    int port = 0;
    std::string sessionCookie;
    std::string loginCookie;
    std::string passwordCookie;
    FormTokens tokens{"/zq.exe?nextpage=setup/passwords&donotremember=1"};
};

TEST_P(E2eSignIn, SetupSignInAndSignOut) {
    const std::string withSession = NewSession();

    // Before the setup the built-in accounts have no password: nobody signs in.
    Response refused = Send("module=login&userid=admin&userpass=x", withSession);
    EXPECT_EQ(refused.status, "HTTP/1.1 200 OK") << refused;
    EXPECT_FALSE(refused.Cookie(sessionCookie)) << refused;
    EXPECT_FALSE(refused.Cookie(loginCookie)) << refused;

    // A short password is refused; a good one is stored for both accounts, once.
    Send("module=setup&passwords=1&%2AAdminPassword=short", withSession);
    EXPECT_EQ(StoredNew(u"root"), 0);
    Response setup = Send("module=setup&passwords=1&%2AAdminPassword=Secret-1", withSession);
    EXPECT_EQ(setup.status, "HTTP/1.1 200 OK") << setup;
    EXPECT_EQ(StoredNew(u"root"), 1);
    EXPECT_EQ(StoredNew(u"admin"), 1);
    EXPECT_EQ(setup.body.find("Secret-1"), std::string::npos);
    // Links in mail lead to the address the company was set up from.
    EXPECT_EQ(Count(u"SELECT COUNT(*) FROM SystemPreferences WHERE Name = 'OrvaneURL' AND "
                    u"PreferenceValue = 'http://127.0.0.1/zq.exe'"),
              1);
    // A repeat from a visitor changes nothing: the first password still opens, the second not.
    Send("module=setup&passwords=1&%2AAdminPassword=Other-22", NewSession());
    EXPECT_EQ(SignIn("admin", "Other-22").second.body.rfind("login [", 0), 0u);

    // A wrong password writes no cookie; the right one gives the session a new id and remembers
    // the login name, never the password.
    Response wrong = Send("module=login&userid=admin&userpass=secret-1&SavePass=on", withSession);
    EXPECT_FALSE(wrong.Cookie(sessionCookie)) << wrong;
    EXPECT_FALSE(wrong.Cookie(loginCookie)) << wrong;
    EXPECT_EQ(wrong.body.rfind("login [The system could not log you on. ", 0), 0u) << wrong;
    Response right = Send("module=login&userid=admin&userpass=Secret-1&SavePass=on", withSession);
    EXPECT_EQ(right.body, "jump [main]") << right;
    auto signedIn = right.Cookie(sessionCookie);
    ASSERT_TRUE(signedIn) << right;
    EXPECT_NE("Cookie: " + sessionCookie + "=" + signedIn->first + "\r\n", withSession);
    EXPECT_EQ(signedIn->second, "; HttpOnly; SameSite=Lax");
    auto remembered = right.Cookie(loginCookie);
    ASSERT_TRUE(remembered) << right;
    EXPECT_NE(remembered->first, "");
    EXPECT_EQ(remembered->first.find("Secret"), std::string::npos);
    auto password = right.Cookie(passwordCookie);
    ASSERT_TRUE(password) << right;
    EXPECT_EQ(password->first, "");
    const std::string admin = "Cookie: " + sessionCookie + "=" + signedIn->first + "\r\n";
    EXPECT_EQ(Fetch(port, "/zq.exe?nextpage=main", admin).body, "[admin|0|1|1]");

    // A password is checked without signing in.
    EXPECT_EQ(
        Send("module=verifyuser&UserId=admin&Password=Secret-1&nextpage=substitutes", admin).body,
        "[1]");
    EXPECT_EQ(
        Send("module=verifyuser&UserId=admin&Password=Other-22&nextpage=substitutes", admin).body,
        "[0]");
    EXPECT_EQ(
        Send("module=verifyuser&UserId=nosuch&Password=Secret-1&nextpage=substitutes", admin).body,
        "[0]");

    // Signing out ends the session: its id opens nothing any more and a new one is handed out.
    Response out = Send("module=logout", admin);
    EXPECT_EQ(out.status, "HTTP/1.1 200 OK") << out;
    Response after = Fetch(port, "/zq.exe?nextpage=main", admin);
    EXPECT_EQ(after.body, "login []") << after;
    auto fresh = after.Cookie(sessionCookie);
    ASSERT_TRUE(fresh) << after;
    EXPECT_NE(fresh->first, signedIn->first);
}

// "Remember my login name" keeps the name in a cookie signed with the server's key: the page
// offers it back, a cookie the server did not sign offers nothing, and a sign-in with the box
// unticked removes it. First-run setup is offered until root has a password.
TEST_P(E2eSignIn, TheSignInPageOffersTheRememberedNameAndSetupOnlyWhilePending) {
    const std::string withSession = NewSession();
    const std::string credits = "/zq.exe?nextpage=credits";
    EXPECT_EQ(Fetch(port, credits, withSession).body, "[|1]");
    Send("module=setup&passwords=1&%2AAdminPassword=Secret-1", withSession);
    EXPECT_EQ(Fetch(port, credits, withSession).body, "[|0]");

    Response ticked = Send("module=login&userid=admin&userpass=Secret-1&SavePass=on", NewSession());
    auto remembered = ticked.Cookie(loginCookie);
    ASSERT_TRUE(remembered) << ticked;
    const std::string token = remembered->first;
    EXPECT_NE(remembered->second.find("expires="), std::string::npos);
    auto withLogin = [&](const std::string& value) {
        return Fetch(port, credits, "Cookie: " + loginCookie + "=" + value + "\r\n").body;
    };
    EXPECT_EQ(withLogin(token), "[admin|0]");
    // The plain name (as cookies kept it before), a changed name and a cut signature.
    std::string changed = token;
    changed[0] = changed[0] == 'N' ? 'O' : 'N';
    for (const std::string& forged :
         {std::string("nqzva"), changed, token.substr(0, token.size() - 2), std::string()})
        EXPECT_EQ(withLogin(forged), "[|0]") << forged;

    // Unticked: both cookies go, expired.
    Response unticked = Send("module=login&userid=admin&userpass=Secret-1", NewSession());
    for (const std::string& cookie : {loginCookie, passwordCookie}) {
        auto removed = unticked.Cookie(cookie);
        ASSERT_TRUE(removed) << unticked;
        EXPECT_EQ(removed->first, "");
        EXPECT_NE(removed->second.find("expires=Thu, 01 Jan 1970"), std::string::npos)
            << removed->second;
    }
}

TEST_P(E2eSignIn, RefusedSignInsLeaveTheSessionSignedOut) {
    struct Case {
        std::string body;
        std::string path;
        std::string page;
    };
    const std::string couldNot = "The system could not log you on.";
    const Case cases[] = {
        {"module=login&userid=&userpass=x", "/zq.exe", "login [Login Name not supplied]"},
        {"module=login&userid=clerk&userpass=", "/zq.exe", "login [Password not supplied]"},
        {"module=login&userid=gone&userpass=Pass-word1", "/zq.exe",
         "login [The login for this account has been disabled]"},
        {"module=login&userid=nobody&userpass=Pass-word1", "/zq.exe",
         "login [This account has no permissions]"},
        // Without the sign-in page no form signs in, whatever it holds; a key the plug-in does
        // not know signs nobody in either.
        {"module=login&userid=admin&userpass=x", "/closed/zq.exe", "login [" + couldNot + "]"},
        {"module=login&userid=&userpass=", "/closed/zq.exe", "login [" + couldNot + "]"},
        {"module=login&key=k1&userid=admin&userpass=x", "/closed/zq.exe",
         "login [" + couldNot + "]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body + " at " + c.path);
        const std::string session = NewSession(c.path);
        Response answer = Send(c.body, session, c.path);
        EXPECT_EQ(answer.body, c.page) << answer;
        // Whatever cookie the answer carries, it opens no page.
        auto renewed = answer.Cookie(sessionCookie);
        const std::string cookie =
            renewed ? "Cookie: " + sessionCookie + "=" + renewed->first + "\r\n" : session;
        const std::string whoami = c.path + "?nextpage=main";
        EXPECT_EQ(Fetch(port, whoami, cookie).body.rfind("login [", 0), 0u);
    }
}

TEST_P(E2eSignIn, ASubstituteActsForAnotherUserAndReturns) {
    // Even a disabled root user signs in.
    Send("module=setup&passwords=1&%2AAdminPassword=Secret-1", NewSession());
    Count(u"UPDATE UserInfo SET Disabled = 1 WHERE Id = 1");
    auto [root, rootAnswer] = SignIn("root", "Secret-1");
    EXPECT_EQ(rootAnswer.body, "jump [main]") << rootAnswer;
    EXPECT_EQ(Fetch(port, "/zq.exe?nextpage=main", root).body, "[root|0|1|1]");

    // Sam lands on the page where he picks whom to act for.
    auto [sam, landing] = SignIn("sam", "Pass-word1");
    EXPECT_EQ(landing.body, "proxy") << landing;
    EXPECT_EQ(Fetch(port, "/zq.exe?nextpage=main", sam).body, "[sam|0|1|1]");
    // Acting for clerk: timesheets only.
    EXPECT_EQ(Send("module=proxy&UserId=3", sam).body, "jump [main]");
    EXPECT_EQ(Fetch(port, "/zq.exe?nextpage=main", sam).body, "[clerk|1|1|0]");
    // Nobody named him for user 4.
    Send("module=proxy&UserId=4&nextpage=main", sam);
    EXPECT_EQ(Fetch(port, "/zq.exe?nextpage=main", sam).body, "[sam|0|1|1]");
    EXPECT_EQ(Send("module=proxy&UserId=3", sam).body, "jump [main]");
    // Back to his own identity.
    EXPECT_EQ(Send("module=proxy&UserId=6", sam).body, "jump [main]");
    EXPECT_EQ(Fetch(port, "/zq.exe?nextpage=main", sam).body, "[sam|0|1|1]");
}

TEST_P(E2eSignIn, RootSignsInFromThisMachineWhateverTheSignInSettings) {
    // The closed company's sign-in page is off and its plug-in knows nobody; the first-run
    // setup needs no sign-in.
    const std::string closed = "/closed/zq.exe";
    Send("module=setup&passwords=1&%2AAdminPassword=Secret-1", NewSession(closed), closed);
    const std::string refused = "login [The system could not log you on.";
    // A client on this machine is this machine whatever client it names, while no proxy is
    // listed; then the one on loopback is.
    const Response named = Send("module=login&userid=root&userpass=Secret-1",
                                NewSession(closed) + "X-Forwarded-For: 203.0.113.9\r\n", closed);
    EXPECT_EQ(named.body.rfind("jump [main]", 0), 0u) << named;
    ListLoopbackAsProxy();
    const struct {
        std::string form;
        std::string headers;
        std::string page; // the start of the answer
    } cases[] = {
        {"userid=root&userpass=Secret-1", "", "jump [main]"},
        {"userid=ROOT&userpass=Secret-1", "", "jump [main]"},
        {"userid=root&userpass=Secret-2", "", refused + " \n"},
        {"userid=admin&userpass=Secret-1", "", refused + "]"},
        // A client that a listed proxy names is not this machine.
        {"userid=root&userpass=Secret-1", "X-Forwarded-For: 203.0.113.9\r\n", refused + "]"},
    };
    // Also once the server has started again with these settings.
    for (int start = 0; start < 2; ++start) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.form + " " + c.headers + " start " + std::to_string(start));
            const Response answer =
                Send("module=login&" + c.form, NewSession(closed) + c.headers, closed);
            EXPECT_EQ(answer.body.rfind(c.page, 0), 0u) << answer;
        }
        server->Signal(SIGTERM);
        ASSERT_EQ(server->WaitForExit(), 0) << server->Log();
        ASSERT_TRUE(server->StartServing()) << server->Log();
        port = server->GetPort();
    }
}

// Failed sign-ins are held back per login name and client address. A program on this machine
// that names a new client in X-Forwarded-For with each guess is still this one client, unless
// loopback is listed as a proxy in RELAYPEERS: then each address the proxy names counts on its
// own, as the clients behind a real proxy must.
TEST_P(E2eSignIn, ForwardedAddressesCountForTheThrottleOnlyFromAListedProxy) {
    Send("module=setup&passwords=1&%2AAdminPassword=Secret-1", NewSession());
    const std::string refused = "login [The system could not log you on.";
    auto signIn = [&](const std::string& password, const std::string& forwarded) {
        const std::string header =
            forwarded.empty() ? "" : "X-Forwarded-For: " + forwarded + "\r\n";
        return Send("module=login&userid=clerk&userpass=" + password, NewSession() + header).body;
    };
    // Past the free attempts each failure waits longer: a few more leave a wait of seconds,
    // so that a slow machine still tries again within it.
    const int guesses = VLoginThrottle::freeAttempts + 3;

    // No proxy listed: every guess came from 127.0.0.1, whatever address it named.
    for (int i = 0; i < guesses; ++i)
        EXPECT_EQ(signIn("guess", "203.0.113." + std::to_string(i + 1)).rfind(refused, 0), 0u);
    for (const char* forwarded : {"203.0.113.99", "198.51.100.1, 203.0.113.100", ""}) {
        SCOPED_TRACE(forwarded);
        const std::string answer = signIn("Pass-word1", forwarded);
        EXPECT_EQ(answer.rfind(refused, 0), 0u)
            << "the right password was not held back: " << answer;
    }

    // Loopback listed: the clients the proxy names are counted apart.
    ListLoopbackAsProxy();
    for (int i = 0; i < guesses; ++i)
        EXPECT_EQ(signIn("guess", "203.0.113." + std::to_string(i + 1)).rfind(refused, 0), 0u);
    EXPECT_EQ(signIn("Pass-word1", "203.0.113.99").rfind("jump [", 0), 0u);
    for (int i = 0; i < guesses; ++i)
        EXPECT_EQ(signIn("guess", "198.51.100.7").rfind(refused, 0), 0u);
    // The client that guessed waits, whatever it writes before the proxy's entry; another
    // client, and the proxy's own machine, do not.
    EXPECT_EQ(signIn("Pass-word1", "198.51.100.7").rfind(refused, 0), 0u);
    EXPECT_EQ(signIn("Pass-word1", "203.0.113.5, 198.51.100.7").rfind(refused, 0), 0u);
    EXPECT_EQ(signIn("Pass-word1", "198.51.100.8").rfind("jump [", 0), 0u);
    EXPECT_EQ(signIn("Pass-word1", "").rfind("jump [", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Products, E2eSignIn, testing::Values(Product::SQLite, Product::PostgreSQL),
                         ProductName);
