// What the server program's answers tell a browser, on both products: the security headers and
// the status of every kind of answer, the cookies' flags over plain HTTP and behind an HTTPS
// proxy, failures whose engine or database message stays in the log under the reference the
// page shows, and posted passwords that no template can read.
#include "pages/E2eCompanyPages.h"

using namespace e2e;

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The six digits after "Reference " in the text; empty when there are none.
std::string ReferenceIn(const std::string& text) {
    const size_t at = text.find("Reference ");
    if (at == std::string::npos || at + 16 > text.size())
        return std::string();
    const std::string digits = text.substr(at + 10, 6);
    return digits.find_first_not_of("0123456789ABCDEF") == std::string::npos ? digits
                                                                             : std::string();
}

// What a browser needs to keep the answer from being sniffed, framed by another site, told
// where it came from or given scripts and styles of someone else's.
void ExpectSecurityHeaders(const Response& answer) {
    EXPECT_EQ(answer.Header("X-Content-Type-Options"), "nosniff") << answer;
    EXPECT_EQ(answer.Header("Referrer-Policy"), "same-origin") << answer;
    EXPECT_EQ(answer.Header("X-Frame-Options"), "SAMEORIGIN") << answer;
    const std::string policy = answer.Header("Content-Security-Policy").value_or("");
    EXPECT_TRUE(Has(policy, "frame-ancestors 'self'")) << answer;
    EXPECT_TRUE(Has(policy, "default-src 'self'")) << answer;
    EXPECT_FALSE(Has(policy, "unsafe-inline")) << answer;
}

} // namespace

class E2eAnswers : public E2eCompanyPages {
protected:
    void SetUp() override {
        E2eCompanyPages::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteBytes(m_server->GetFolder() / "html" / "e2e.css", "body{}");
    }
    // A template that shows what a request may have left in page variables; the server is
    // started again so that it reads it.
    void WriteEchoPage(const std::string& text) {
        m_server->Kill();
        std::ofstream(m_server->GetFolder() / "templates" / "credits.vhtml") << text;
        ASSERT_TRUE(m_server->StartServing()) << m_server->Log();
    }
    Response Raw(const std::string& request) { return Exchange(m_server->GetPort(), request); }
    // A time-off type for the allowance grid; its Id.
    std::string AddTimeOffType() {
        AdminConnection db = Db();
        db.Exec(u"INSERT INTO Timeoff (Name, SystemRequired, Disabled) VALUES ('Leave', 0, 0)");
        return std::to_string(db.Exec(u"SELECT Id FROM Timeoff WHERE Name = 'Leave'"));
    }
    // The log line that names the reference, or empty.
    std::string LoggedUnder(const std::string& reference) {
        for (const std::string& line : Lines(m_server->Log()))
            if (Has(line, "Reference " + reference))
                return line;
        return std::string();
    }
};

TEST_P(E2eAnswers, EveryAnswerCarriesTheSecurityHeadersAndItsStatus) {
    const std::string port = std::to_string(m_server->GetPort());
    const Response visitor = Get("");
    SignInAsAdministrator();
    struct Case {
        const char* what;
        Response answer;
        const char* status;
        const char* body; // a part of the body
    };
    const std::string form = "application/x-www-form-urlencoded";
    const Case cases[] = {
        {"the sign-in page", visitor, "200 OK", "<form"},
        {"a signed-in page", Get("nextpage=main"), "200 OK", "<strong>admin</strong>"},
        {"a static file", Fetch(m_server->GetPort(), "/html/e2e.css"), "200 OK", "body{}"},
        {"a missing static file", Fetch(m_server->GetPort(), "/html/none.css"), "404 Not found",
         "not found on this server"},
        {"a missing template", Get("nextpage=nosuch"), "404 Not Found",
         "The template file 'nosuch.vhtml' was not found on the server."},
        {"a module run without its function", Send("module=quickbooks"), "400 Bad Request",
         "Function name not supplied to module"},
        {"a request the page layer refuses", Send("module=updateuserutilization"),
         "400 Bad Request", "Year has not been specified."},
        {"a value that does not parse",
         Send("module=updateuserutilization&year=2024&userutilization.dirtyrow1=1"
              "&userutilization.userid1=abc"),
         "400 Bad Request", "Invalid entry in field or numeric value is too large."},
        {"a company's folder without its slash", Fetch(m_server->GetPort(), "/acme"),
         "301 Moved Permanently", ""},
        {"an API request",
         Post(m_server->GetPort(), "/acme/zq.exe", "text/xml",
              "<?xml version=\"1.0\"?><?zqapi version=\"6.7.4\"?><Request "
              "actionOnError=\"stop\"><HostQuery/></Request>"),
         "200 OK", "<HostQueryRs statusCode=\"0\""},
        {"a SOAP request", Post(m_server->GetPort(), "/acme/zq.exe", "text/xml", "<x/>"),
         "500 Internal Server Error", "<faultstring>Unable to determine service requested"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.answer.status, "HTTP/1.1 " + std::string(c.status)) << c.answer;
        EXPECT_TRUE(Has(c.answer.body, c.body)) << c.answer;
        ExpectSecurityHeaders(c.answer);
    }

    // On one kept-alive connection a missing page and a page each go out whole with their own
    // status, a HEAD request (for the current page) with its length and without its body.
    const int fd = Connect(m_server->GetPort());
    ASSERT_GE(fd, 0);
    const std::string head =
        " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n" + m_headers + "\r\n";
    SendAll(fd, "GET /acme/zq.exe?nextpage=nosuch" + head);
    const Response missing = Parse(ReceiveResponse(fd));
    SendAll(fd, "HEAD /acme/zq.exe" + head);
    const Response headOnly = Parse(ReceiveResponse(fd, true));
    SendAll(fd, "GET /acme/zq.exe?nextpage=main" + head);
    const Response main = Parse(ReceiveResponse(fd));
    ::close(fd);
    EXPECT_EQ(missing.status, "HTTP/1.1 404 Not Found") << missing;
    EXPECT_EQ(missing.Header("Connection"), "keep-alive") << missing;
    EXPECT_EQ(headOnly.status, "HTTP/1.1 200 OK") << headOnly;
    EXPECT_EQ(headOnly.body, "");
    EXPECT_EQ(main.status, "HTTP/1.1 200 OK") << main;
    EXPECT_EQ(headOnly.Header("Content-length"), main.Header("Content-length"));
    EXPECT_TRUE(Has(main.body, "<strong>admin</strong>")) << main;
    ExpectSecurityHeaders(main);
}

TEST_P(E2eAnswers, CookiesAreHttpOnlyAndSameSiteAndSecureBehindAnHttpsProxy) {
    const std::string company = CookieName(m_service) + "0D";
    const std::string login = CookieName(m_service) + "0B";
    struct Case {
        const char* headers; // what the proxy in front of the server says (it is on loopback)
        const char* flags;   // once the proxy is listed in RELAYPEERS
    };
    const Case cases[] = {
        {"", "; HttpOnly; SameSite=Lax"},
        {"X-Forwarded-Proto: http\r\n", "; HttpOnly; SameSite=Lax"},
        {"X-Forwarded-Proto: https\r\n", "; HttpOnly; SameSite=Lax; Secure"},
        {"X-Forwarded-Proto: http, HTTPS\r\n", "; HttpOnly; SameSite=Lax; Secure"},
    };
    // Unlisted, loopback's words change nothing; then the proxy is listed.
    for (const bool listed : {false, true}) {
        if (listed) {
            m_server->Kill();
            EditIni(*m_server, "ALLOWHTTPCONNECT=1\n",
                    "ALLOWHTTPCONNECT=1\nRELAYPEERS=127.0.0.1\n");
            ASSERT_TRUE(m_server->StartServing()) << m_server->Log();
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.headers) + (listed ? " listed" : " unlisted"));
            const std::string flags = listed ? c.flags : "; HttpOnly; SameSite=Lax";
            // A new session, and the company of the path.
            const Response first = Fetch(m_server->GetPort(), "/acme/zq.exe", c.headers);
            for (const std::string& name : {m_cookie, company}) {
                const auto cookie = first.Cookie(name);
                ASSERT_TRUE(cookie) << name << first;
                EXPECT_EQ(cookie->second, flags) << name;
            }
            // The remembered login of a sign-in, and its new session.
            m_headers =
                "Cookie: " + m_cookie + "=" + first.Cookie(m_cookie)->first + "\r\n" + c.headers;
            const Response in = Send("module=login&userid=olga&userpass=Secret-3&SavePass=on");
            for (const std::string& name : {m_cookie, login}) {
                const auto cookie = in.Cookie(name);
                ASSERT_TRUE(cookie) << name << in;
                EXPECT_TRUE(cookie->second.ends_with(flags)) << name << " " << cookie->second;
            }
        }
    }
}

TEST_P(E2eAnswers, EngineAndDatabaseMessagesStayInTheLogUnderAReference) {
    SignInAsAdministrator();
    const std::string groupName(60, 'g');
    const std::string leave = AddTimeOffType();
    struct Case {
        const char* what;
        std::string form;
        std::string logged;   // the message in the log line of the reference
        std::string internal; // what the page must not show
        const char* status;
    };
    std::vector<Case> cases = {
        {"a row that is gone",
         "module=updateusersvacation&timeoffTypeId=" + leave +
             "&usersvacation.dirtyrow1=1&usersvacation.userid1=999&usersvacation.hoursallowed1=5"
             "&errorpage=admin/usersvacation",
         "VSQLDatabase::Update: row does not exist", "row does not exist", "200 OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Response answer = Send(c.form);
        EXPECT_EQ(answer.status, "HTTP/1.1 " + std::string(c.status)) << answer;
        const std::string reference = ReferenceIn(answer.body);
        ASSERT_FALSE(reference.empty()) << answer;
        EXPECT_TRUE(Has(answer.body,
                        "The server could not complete the request. Reference " + reference + "."))
            << answer;
        EXPECT_FALSE(Has(answer.body, c.internal)) << answer;
        const std::string line = LoggedUnder(reference);
        EXPECT_TRUE(Has(line, c.logged)) << m_server->Log();
        EXPECT_FALSE(Has(line, "Statement follows")) << line;
        EXPECT_FALSE(Has(line, groupName)) << line;
    }
    // A posted value that does not parse is the client's to correct: the user's text, no
    // reference, and nothing of the engine's message in the page or the log.
    const Response unread = Send("module=updateuserutilization&year=2024&userutilization."
                                 "dirtyrow1=1&userutilization.userid1=abc");
    EXPECT_EQ(unread.status, "HTTP/1.1 400 Bad Request") << unread;
    EXPECT_TRUE(ReferenceIn(unread.body).empty()) << unread;
    EXPECT_TRUE(Has(unread.body, "Invalid entry in field or numeric value is too large."))
        << unread;
    EXPECT_FALSE(Has(unread.body, "VSQLDatum")) << unread;
    EXPECT_FALSE(Has(m_server->Log(), "cannot parse string [abc]")) << m_server->Log();
    // A name longer than its column never reaches the database (whose message it would
    // otherwise be on one product only): the user reads which field to shorten.
    const Response tooLong =
        Send("module=usergroups&module:function=update&module:usergroupset.dirty=1"
             "&module:usergroupset.name=" +
             groupName + "&module:usergroupset.enabled=1&errorpage=admin/usergroups");
    EXPECT_TRUE(ReferenceIn(tooLong.body).empty()) << tooLong;
    EXPECT_TRUE(Has(tooLong.body, "at most 50 characters")) << tooLong;
    // What the users must read still shows as it is: a business object's refusal.
    const Response refused =
        Send("module=usergroups&module:function=update&module:usergroupset.dirty=1"
             "&module:usergroupset.name=&module:usergroupset.enabled=1"
             "&errorpage=admin/usergroups");
    EXPECT_TRUE(ReferenceIn(refused.body).empty()) << refused;
}

TEST_P(E2eAnswers, PostedPasswordsNeverBecomePageVariables) {
    WriteEchoPage("[#userpass#][#Password#][#UserLogin.Password#][#CurrentPassword#]"
                  "[#RetypePassword#][#AdminPassword#][#User.Password0#][#Project.Name#][#plain#]");
    SignInAsAdministrator();
    const std::string passwords =
        "userpass=pw-1&Password=pw-2&%24%2AUserLogin.Password=pw-3&%24%2ACurrentPassword=pw-4"
        "&%24RetypePassword=pw-5&%2AAdminPassword=pw-6&User.Password0=pw-7";
    // Straight into the page, and echoed by a module that shows its form again after an error
    // (the allowance of a user that does not exist).
    for (const std::string& form :
         {"nextpage=credits&plain=seen&Project.Name=Acme&" + passwords,
          "module=updateusersvacation&timeoffTypeId=" + AddTimeOffType() +
              "&usersvacation.dirtyrow1=1&usersvacation.userid1=999"
              "&usersvacation.hoursallowed1=5&errorpage=credits&plain=seen&Project.Name=Acme&" +
              passwords}) {
        SCOPED_TRACE(form.substr(0, 30));
        const Response answer = Send(form);
        EXPECT_TRUE(Has(answer.body, "[Acme][seen]")) << answer;
        EXPECT_FALSE(Has(answer.body, "pw-")) << answer;
    }
}

INSTANTIATE_TEST_SUITE_P(Products, E2eAnswers,
                         testing::Values(Product::SQLite, Product::PostgreSQL), ProductName);
