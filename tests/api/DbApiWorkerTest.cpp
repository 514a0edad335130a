// The XML API through the page worker on both products, as a client reaches it: XML posted to
// the program's name, answered whole with its length, the session's cookie renewed at a login,
// SOAP faults with their status; and the page module apirequest, which runs a request built
// from a form of a signed-in session's own pages.
#include "app/PageRoadSupport.h"

#include "base/Md5.h"
#include "business/configuration/VBLSecretBox.h"
#include "business/people/VBLPassword.h"

using Vantrel::String;

namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Returns the text between the first open and the next close after it. In "<Banner>ab</Banner>"
// the open tag is at 0, so from is 8, the close tag is at 10 and substr(8, 2) gives "ab". Without
// open the result is empty; without close the count becomes huge and substr returns the rest of
// the text.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    const size_t start = text.find(open);
    if (start == std::string::npos)
        return std::string();
    const size_t from = start + open.size();
    return text.substr(from, text.find(close, from) - from);
}

} // namespace

class ApiWorkerTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        // Any bytes after the first four are zero by array initialization.
        static const unsigned char key[VBLSecretBox::KeySize] = {2, 7, 1, 8};
        VBLSecretBox::InstallKey(key);
        const String stored = MakeStoredPassword(String(u"Admin-pass-1"));
        // User 2 gets a known password, stored in the form MakeStoredPassword builds, so the tests
        // can sign in with the plain text Admin-pass-1.
        database->Exec(u"UPDATE Login SET Password = '" + std::u16string(stored.GetView()) +
                       u"' WHERE UserId = 2");
        // The page shows seven values parted by bars, in the order the module test compares them:
        // two of the request, then the response's status, its commands and three values inside
        // them.
        pages.Write("result.vhtml", "[#APIRequest-actionOnError#]|[#APIRequest+#]|"
                                    "[#APIResponse-statusCode#]|[#APIResponse+#]|"
                                    "[#APIResponse.SessionQueryRs-statusCode#]|"
                                    "[#APIResponse.SessionQueryRs.Session.UserId#]|"
                                    "[#APIResponse.HostQueryRs.Host.SupportedZQAPIVersion:5#]");
        // Fills server and context, both needed below: the worker takes the raw server pointer,
        // and the module test binds its session to context.
        ASSERT_TRUE(ServeCompany(pages.Path(), database->ConnectionString(), server, context));
        worker = std::make_unique<TestUserStatus>(server.get());
        worker->AddPage(u"result", PageGate::Need::SignedIn);
    }
    // The worker goes before the server because it was built on the server's raw pointer.
    // Resetting an empty unique_ptr does nothing, so this order also holds after a skipped SetUp.
    void TearDown() override {
        worker.reset();
        server.reset();
        VBLSecretBox::RemoveKey();
        ContextTest::TearDown();
    }

    std::string CookieName() { return server->GetSessionCookieName().GetText(); }
    // The session id the answer's cookie names; empty without one.
    std::string CookieOf(const std::string& answer) {
        return Between(answer, "Set-Cookie: " + CookieName() + "=", ";");
    }
    // Content-Length is the body's size in bytes, computed here so that callers can pass a body of
    // any length. An empty cookie sends no Cookie header at all, which is how a client without a
    // session begins.
    std::string PostXml(const std::string& body, const std::string& cookie = std::string(),
                        const std::string& target = "/zq.exe") {
        std::string headers = "Content-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n";
        if (!cookie.empty())
            headers += "Cookie: " + CookieName() + "=" + cookie + "\r\n";
        return RunPage(*worker, "POST " + target + " HTTP/1.1\r\n" + headers + "\r\n" + body);
    }
    // Wraps the commands in one request with the zqapi marker. The SOAP test posts its envelope
    // without this helper and so without the marker.
    static std::string Api(const std::string& commands) {
        return "<?xml version=\"1.0\"?><?zqapi version=\"6.7.4\"?><Request actionOnError="
               "\"continue\">" +
               commands + "</Request>";
    }

    TempFolder pages;
    std::unique_ptr<PageTestServer> server;
    std::unique_ptr<TestUserStatus> worker;
};

TEST_P(ApiWorkerTest, AClientLogsInOverHttpAndGetsANewSessionId) {
    if (IsSkipped())
        return;
    // Sent without a cookie: the application introduces itself, registers its password s3cret and
    // has user 2 authorize it, all in one request. The login further down depends on this
    // registration.
    std::string answer = PostXml(Api("<HelloAction><ApplicationName>Acme</ApplicationName>"
                                     "</HelloAction><RegisterApplicationAction><Password>s3cret"
                                     "</Password></RegisterApplicationAction>"
                                     "<AuthorizeApplicationAction><UserRef><Id>2</Id></UserRef>"
                                     "<Password>Admin-pass-1</Password>"
                                     "</AuthorizeApplicationAction>"));
    // rfind with position 0 can match only at the start, so this checks that the answer begins
    // with the status line.
    ASSERT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer;
    EXPECT_TRUE(Has(answer, "Content-type: text/xml; charset=utf-8")) << answer;
    const std::string body = BodyOf(answer);
    EXPECT_TRUE(Has(answer, "Content-length: " + std::to_string(body.size()))) << answer;
    EXPECT_TRUE(Has(body, "<AuthorizeApplicationActionRs statusCode=\"0\"")) << body;
    const std::string first = CookieOf(answer);
    ASSERT_FALSE(first.empty());

    // Saying hello again on the first session fetches the banner that the login's digest is built
    // from.
    answer =
        PostXml(Api("<HelloAction><ApplicationName>Acme</ApplicationName></HelloAction>"), first);
    const std::string banner = Between(answer, "<Banner>", "</Banner>");
    // The application proves it knows s3cret without sending it: the digest is the lower-case MD5
    // hex of the banner followed directly by the password. The user's own password goes as plain
    // text in the login.
    const std::string password =
        Vantrel::ComputeMD5Hex((banner + "s3cret").c_str()).ToLower().GetText();
    // The query runs in the same request as the login, so its answer shows that user 2 is signed
    // in before the request ends.
    answer = PostXml(Api("<LoginAction><ApplicationPassword>" + password +
                         "</ApplicationPassword><UserRef><LoginName>admin</LoginName></UserRef>"
                         "<Password>Admin-pass-1</Password></LoginAction><SessionQuery "
                         "DetailedInformation=\"0\"/>"),
                     first);
    EXPECT_TRUE(Has(answer, "<LoginActionRs statusCode=\"0\"")) << answer;
    EXPECT_TRUE(Has(answer, "<Session><UserId>2</UserId></Session>")) << answer;
    const std::string second = CookieOf(answer);
    ASSERT_FALSE(second.empty()) << answer;
    EXPECT_NE(second, first);
    // The new id is the signed-in session; the one it had before is not.
    EXPECT_TRUE(Has(PostXml(Api("<SessionQuery/>"), second), "<SessionQueryRs statusCode=\"0\""));
    EXPECT_TRUE(Has(PostXml(Api("<SessionQuery/>"), first), "<SessionQueryRs statusCode=\"2007\""));

    // A body too large to gather in memory is read from the file it was kept in.
    const std::string large = Api("<!--" + std::string(1536 * 1024, 'x') +
                                  "--><SessionQuery DetailedInformation=\"0\"/>");
    EXPECT_TRUE(Has(PostXml(large, second), "<Session><UserId>2</UserId></Session>"));

    // A disabled account is signed out before its next request.
    database->Exec(u"UPDATE UserInfo SET Disabled = 1 WHERE Id = 2");
    EXPECT_TRUE(
        Has(PostXml(Api("<SessionQuery/>"), second), "<SessionQueryRs statusCode=\"2007\""));
}

TEST_P(ApiWorkerTest, SoapFaultsGoWithTheServerErrorStatus) {
    if (IsSkipped())
        return;
    // The envelope is well-formed, so the fault comes from the service name in the target's query,
    // Billing, and not from the XML.
    const std::string envelope =
        "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
        "envelope/\"><soap:Body><GetBill/></soap:Body></soap:Envelope>";
    std::string answer = PostXml(envelope, std::string(), "/zq.exe?Billing");
    EXPECT_EQ(answer.rfind("HTTP/1.1 500 Internal Server Error", 0), 0u) << answer;
    EXPECT_TRUE(Has(BodyOf(answer), "<faultstring>Billing is an unknown service</faultstring>"));
    // Not well-formed, without the marker: SOAP's fault too.
    answer = PostXml("<soap:Envelope", std::string(), "/zq.exe?Billing");
    EXPECT_TRUE(Has(answer, "<faultstring>Malformed XML</faultstring>")) << answer;
}

TEST_P(ApiWorkerTest, TheApiRequestModuleRunsARequestOfTheSignedInSession) {
    if (IsSkipped())
        return;
    String id;
    // The session is signed in by hand, without a login request: database first, then the user id,
    // then the user's data loaded for that id, and last the logged-in flag.
    VSession* session = server->GetSessionManager()->CreateSession(id);
    auto* user = dynamic_cast<VUserContext*>(session);
    user->BindDatabase(context.get(), 0);
    user->SetUserId(2);
    ASSERT_TRUE(user->LoadUserInfo(0));
    session->SetLoggedIn(1);
    server->GetSessionManager()->TouchSession(session);
    // The cookie carries the id with its letters swapped, not the id CreateSession returned.
    const std::string cookie = "Cookie: " + CookieName() + "=" + Utf8(id.SwapLetters()) + "\r\n";
    // The field names spell the request: a dash leads to an attribute, a dot to a child element.
    // HostQuery has an empty value and still becomes a command, as the expected page shows.
    const std::string form = "module=apirequest&nextpage=result&APIRequest-actionOnError=continue"
                             "&APIRequest.SessionQuery-DetailedInformation=0"
                             "&APIRequest.HostQuery=";
    // The headers argument must end with its own line break, since the blank line that closes the
    // headers is added right after it.
    auto post = [&](const std::string& body, const std::string& headers) {
        return RunPage(*worker, "POST /zq.exe HTTP/1.1\r\nContent-Type: "
                                "application/x-www-form-urlencoded\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n" + headers + "\r\n" + body);
    };
    std::string answer = post(form + "&formtoken=" + Utf8(session->GetFormToken()), cookie);
    // The values follow result.vhtml slot by slot: continue, the two commands, status 0, the two
    // responses, the query's status 0, user 2 and version 6.7.4.
    EXPECT_EQ(BodyOf(answer),
              "[continue]|[SessionQuery,HostQuery]|[0]|[SessionQueryRs,HostQueryRs]|"
              "[0]|[2]|[6.7.4]")
        << answer;
    // Only a form of the session's own pages runs it.
    answer = post(form, cookie);
    EXPECT_FALSE(Has(BodyOf(answer), "SessionQueryRs")) << answer;
}

INSTANTIATE_PRODUCTS(ApiWorkerTest);
