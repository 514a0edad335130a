// The request worker: plain HTTP and relayed requests read over loopback connections, their
// kind, company key, cookies and form, and the answers that need no database.
#include "RequestWorkerSupport.h"

#include "base/VException.h"
#include "server/RequestWords.h"
#include "server/UserAgent.h"
#include "server/http/SocketTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Vantrel::NarrowString;
using Vantrel::String;

namespace {

// Copies by length, so a zero byte inside the text would show up in a comparison instead of
// cutting it short.
std::string Narrow(const NarrowString& text) {
    return std::string(text.GetText(), text.GetLength());
}

std::string FieldValue(TestPageWorker& worker, const char16_t* name) {
    const String* value = worker.GetFormData().GetValue(String(name));
    return value ? Utf8(*value) : std::string("<none>");
}

// A cookie value as the server writes it: letters swapped, then escaped.
std::string CookieText(const char16_t* value) {
    return Utf8(String(value).SwapLetters());
}

} // namespace

// Reads each request without processing it, so whatever the client receives was written by
// ReadRequest itself. One worker takes all the rows in turn, which also shows whether anything of
// one request leaks into the next.
TEST(RequestWorker, PlainHttpTargetsGetTheirKindCompanyKeyAndQuery) {
    struct Case {
        std::string request; // request line and headers, without the blank line
        // What ReadRequest returns. Where it is false, the request was refused or redirected and
        // only answerStart is compared.
        bool read;
        int kind;
        std::string pathKey;
        std::string target; // after the company segment is taken off
        std::string module; // the form field "module"
        // Compared as a prefix, so a row can stop after the status line or go on into the headers.
        std::string answerStart;
    };
    const int S = VRequestWorker::REQUEST_STATIC, P = VRequestWorker::REQUEST_PAGE,
              A = VRequestWorker::REQUEST_API;
    // In the first row the leading segment "acme" becomes the company key, "/zq.exe?module=x"
    // stays as the target and the query fills the form. The key is unescaped: "%41cme%20Co" gives
    // "Acme Co". "/acme" without its slash is redirected to "/acme/". Of two equal fields the
    // later one counts, so module=z&module=w reads as "w". For a POST the content type decides:
    // none gives a page with form fields, text/xml an API request, text/plain a 400.
    const std::vector<Case> cases = {
        {"GET /acme/zq.exe?module=x HTTP/1.1", true, P, "acme", "/zq.exe?module=x", "x", ""},
        {"GET /%41cme%20Co/zq.exe HTTP/1.1", true, P, "Acme Co", "/zq.exe", "<none>", ""},
        {"GET /acme/ HTTP/1.1", true, P, "acme", "/", "<none>", ""},
        {"GET /acme/html/logo.gif HTTP/1.1", true, S, "acme", "/html/logo.gif", "<none>", ""},
        {"GET /acme HTTP/1.1", false, 0, "", "", "",
         "HTTP/1.1 301 Moved Permanently\r\nServer: TestServer/1.0\r\nLocation: /acme/\r\n"},
        // A segment that would make the folder redirect leave the host is no company key.
        {"GET //evil.example HTTP/1.1", true, S, "", "//evil.example", "<none>", ""},
        {"GET /\\evil.example HTTP/1.1", true, S, "", "/\\evil.example", "<none>", ""},
        {"GET /%2F%2Fevil.example HTTP/1.1", true, S, "", "/%2F%2Fevil.example", "<none>", ""},
        {"GET /%5Cevil.example HTTP/1.1", true, S, "", "/%5Cevil.example", "<none>", ""},
        {"GET /html/logo.gif HTTP/1.1", true, S, "", "/html/logo.gif", "<none>", ""},
        {"GET /HTML/logo.gif HTTP/1.1", true, S, "", "/HTML/logo.gif", "<none>", ""},
        {"GET /customhtml/a.css HTTP/1.1", true, S, "", "/customhtml/a.css", "<none>", ""},
        {"GET /customhtml HTTP/1.1", true, S, "", "/customhtml", "<none>", ""},
        {"GET /favicon.ico HTTP/1.1", true, S, "", "/favicon.ico", "<none>", ""},
        {"GET /.well-known HTTP/1.1", true, S, "", "/.well-known", "<none>", ""},
        {"GET / HTTP/1.1", true, P, "", "/", "<none>", ""},
        {"GET /?module=y HTTP/1.1", true, P, "", "/?module=y", "y", ""},
        {"GET /zq.exe HTTP/1.1", true, P, "", "/zq.exe", "<none>", ""},
        {"GET /ZQ.EXE?module=z&module=w HTTP/1.1", true, P, "", "/ZQ.EXE?module=z&module=w", "w",
         ""},
        {"GET /zq.exe.bak HTTP/1.1", true, S, "", "/zq.exe.bak", "<none>", ""},
        {"GET /zq.exe/x?module=q HTTP/1.1", true, P, "", "/zq.exe/x?module=q", "q", ""},
        {"HEAD /zq.exe HTTP/1.1", true, P, "", "/zq.exe", "<none>", ""},
        {"HEAD /html/a.css HTTP/1.1", true, S, "", "/html/a.css", "<none>", ""},
        {"POST / HTTP/1.1\r\nContent-Length: 8", true, P, "", "/", "m", ""},
        {"POST /zq.exe HTTP/1.1\r\nContent-Type: text/xml\r\nContent-Length: 8", true, A, "",
         "/zq.exe", "<none>", ""},
        {"POST /zq.exe HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: 8", false, 0, "", "",
         "", "HTTP/1.1 400 Bad Request\r\n"},
        {"PUT /zq.exe HTTP/1.1", false, 0, "", "", "", "HTTP/1.1 501 Not Implemented\r\n"},
        {"GET /" + std::string(9000, 'a') + " HTTP/1.1", false, 0, "", "", "",
         "HTTP/1.1 414 URI Too Long\r\n"},
        {"get /zq.exe HTTP/1.1", false, 0, "", "", "", "HTTP/1.1 501 Not Implemented\r\n"},
        {"GARBAGE / NOPE", false, 0, "", "", "", "HTTP/1.1 400 Bad Request\r\n"},
    };
    // The order of these three matters: the server keeps a reference to the folder and the worker
    // a pointer to the server. Destruction runs backwards, so the worker shuts down while both
    // still exist.
    TempFolder folder;
    WorkerTestServer server(folder);
    TestPageWorker worker(&server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 80));
        // "module=m" is 8 bytes, the Content-Length that the POST rows declare.
        std::string body = c.request.rfind("POST", 0) == 0 ? "module=m" : "";
        // The row's last header line has no line break of its own; the added text ends it, gives a
        // Host and closes the headers with the blank line.
        Exchange done = RunRequest(worker, c.request + "\r\nHost: h\r\n\r\n" + body, false);
        ASSERT_EQ(c.read, done.read);
        if (!c.read) {
            EXPECT_EQ(c.answerStart, done.answer.substr(0, c.answerStart.size()));
            if (c.answerStart.empty()) {
                EXPECT_EQ("", done.answer);
            }
            continue;
        }
        EXPECT_EQ(c.kind, worker.GetRequestKind());
        // Relay mode is 1 for plain HTTP and 0 for a request that came through the relay program.
        EXPECT_EQ(1, worker.GetRelayMode());
        // Over plain HTTP the program name is the same for every row, static files included.
        EXPECT_EQ("zq.exe", Narrow(worker.GetCgiName()));
        EXPECT_EQ(c.pathKey, Utf8(worker.GetPathDatabaseKey()));
        EXPECT_EQ(c.target, Narrow(worker.GetRequest().GetTarget()));
        EXPECT_EQ(c.module, FieldValue(worker, u"module"));
        // An accepted request has produced no output yet; the answer comes only with
        // ProcessRequest.
        EXPECT_EQ("", done.answer);
    }
}

TEST(RequestWorker, TheClientAProxyNamesIsTheLastForwardedEntry) {
    struct Case {
        const char* forwardedFor;
        const char* client;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        // What the client wrote itself comes first; the proxy adds what it saw.
        {"10.9.9.9, 192.0.2.7", "192.0.2.7"},
        {" 10.9.9.9 ,  2001:db8::1 ", "2001:db8::1"},
        // No usable last entry: no client.
        {"192.0.2.7, ", ""},
        {"192.0.2.7, unknown", ""},
        {"192.0.2.7, 10.0.0.1; x", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.client, Vantrel::Http::ForwardedClient(c.forwardedFor)) << c.forwardedFor;
}

// An origin is scheme, host and port: letters become lower case, and path, query and fragment fall
// away. A default port belongs to its scheme, so :443 is dropped from an https address while :80
// stays. An empty result means that the address has no usable origin.
TEST(RequestWorker, TheOriginOfAnAddress) {
    struct Case {
        const char* url;
        const char* origin;
    } cases[] = {
        {"http://Example.COM:8080/zq.exe?nextpage=main", "http://example.com:8080"},
        {"http://example.com", "http://example.com"},
        // The scheme's own port is no port; an empty one is the default.
        {"http://example.com:80/", "http://example.com"},
        {"https://example.com:443?x", "https://example.com"},
        {"https://example.com:80", "https://example.com:80"},
        {"http://example.com:#top", "http://example.com"},
        {"HTTPS://[::1]:8443/zq.exe", "https://[::1]:8443"},
        // No origin: an opaque one, another scheme, a relative address, user information, a
        // port that is no number, no host.
        {"null", ""},
        {"ftp://example.com/", ""},
        {"/zq.exe", ""},
        {"http://admin@example.com/", ""},
        {"http://example.com:8o/", ""},
        {"http:///zq.exe", ""},
        {"http://[::1/", ""},
        {"http://exa mple.com/", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.origin, Vantrel::Http::UrlOrigin(c.url)) << c.url;
    // The helper for comma-separated headers also trims the entry: the space after "https" is
    // gone.
    EXPECT_EQ("https", Vantrel::Http::LastListEntry("http, https "));
}

// IsSentFromOwnPage compares the origin of the Origin header, or of the Referer when there is no
// Origin, with the origin under which the browser reached the server. That one comes from Host, or
// from the forwarded headers when the peer is a listed proxy. As with other such headers, the last
// entry of X-Forwarded-Host counts.
TEST(RequestWorker, ThePageThatSentARequestIsTheServersWhenItsOriginNamesTheServer) {
    TempFolder folder;
    // The proxy in front of the server is on loopback, and listed.
    WorkerTestServer server(folder, "RELAYPEERS=127.0.0.1\n");
    TestPageWorker worker(&server);
    struct Case {
        const char* headers;
        // True where the request counts as sent from a page of this server.
        bool own;
    } cases[] = {
        // The browser names no page.
        {"Host: 127.0.0.1:8080\r\n", true},
        {"Host: 127.0.0.1:8080\r\nOrigin: http://127.0.0.1:8080\r\n", true},
        {"Host: Example.com\r\nOrigin: http://example.com:80\r\n", true},
        {"Host: 127.0.0.1:8080\r\nOrigin: http://127.0.0.1:8081\r\n", false},
        {"Host: 127.0.0.1:8080\r\nOrigin: https://127.0.0.1:8080\r\n", false},
        {"Host: 127.0.0.1:8080\r\nOrigin: null\r\n", false},
        {"Host: 127.0.0.1:8080\r\nReferer: http://127.0.0.1:8080/zq.exe?nextpage=main\r\n", true},
        {"Host: 127.0.0.1:8080\r\nReferer: http://127.0.0.1.evil.example/\r\n", false},
        // The Origin is the one that counts.
        {"Host: 127.0.0.1:8080\r\nOrigin: http://evil.example\r\nReferer: "
         "http://127.0.0.1:8080/\r\n",
         false},
        // No Host: no page is the server's.
        {"Origin: http://127.0.0.1\r\n", false},
        // A listed proxy says how the browser reached it.
        {"Host: 127.0.0.1:9000\r\nX-Forwarded-Proto: https\r\nX-Forwarded-Host: "
         "orvane.example\r\nOrigin: https://orvane.example\r\n",
         true},
        {"Host: 127.0.0.1:9000\r\nX-Forwarded-Proto: https\r\nX-Forwarded-Host: "
         "orvane.example\r\nOrigin: http://127.0.0.1:9000\r\n",
         false},
        {"Host: 127.0.0.1:9000\r\nX-Forwarded-Host: evil.example, orvane.example:8443\r\n"
         "Origin: http://orvane.example:8443\r\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        ASSERT_TRUE(RunRequest(worker,
                               std::string("POST /zq.exe HTTP/1.1\r\n") + c.headers +
                                   "Content-Type: application/x-www-form-urlencoded\r\n"
                                   "Content-Length: 8\r\n\r\nmodule=m",
                               false)
                        .read);
        // Asked after reading alone: the answer rests on the request's headers and peer, and no
        // session has been bound.
        EXPECT_EQ(c.own, worker.IsSentFromOwnPage());
    }
    // An unlisted peer's forwarded headers are the client's own words, loopback's too.
    TempFolder unlistedFolder;
    // Each server writes a zqserver.ini and a server.log, so two servers alive together need two
    // folders.
    WorkerTestServer unlisted(unlistedFolder);
    TestPageWorker unlistedWorker(&unlisted);
    // The same forwarded headers with two origins: the one they claim is foreign here, and the one
    // built from Host is the server's own.
    for (const auto& [origin, own] :
         {std::pair{"http://orvane.example", false}, std::pair{"http://127.0.0.1:9000", true}}) {
        SCOPED_TRACE(origin);
        ASSERT_TRUE(RunRequest(unlistedWorker,
                               std::string("GET /zq.exe HTTP/1.1\r\nHost: 127.0.0.1:9000\r\n"
                                           "X-Forwarded-Proto: https\r\n"
                                           "X-Forwarded-Host: orvane.example\r\nOrigin: ") +
                                   origin + "\r\n\r\n",
                               false)
                        .read);
        EXPECT_EQ(own, unlistedWorker.IsSentFromOwnPage());
        // The forwarded scheme and host had no effect, so the origin is plain http with the name
        // and port from Host.
        EXPECT_EQ("http://127.0.0.1:9000", unlistedWorker.GetRequestOrigin());
    }
    // A relayed request carries no such header.
    ASSERT_TRUE(RunRequest(worker, "Relay Banner 1.0\r\n[CgiName]zq.dll\r\n[End]\r\n", false).read);
    // With neither an Origin nor a Referer the request counts as the server's own, as in the first
    // row above.
    EXPECT_TRUE(worker.IsSentFromOwnPage());
}

// A form token belongs to a session id and is checked against the id in the request's cookie, not
// against the session that ends up bound. The two differ when the cookie's session no longer
// exists and BindSession makes a new one. The three parts below take a live session, a vanished
// one and no cookie at all.
TEST(RequestWorker, AFormTokenIsThatOfTheSessionTheCookieNamed) {
    TempFolder folder;
    WorkerTestServer server(folder);
    TestPageWorker worker(&server);
    VSessionManager* manager = server.GetSessionManager();
    String id;
    String otherId;
    // CreateSession fills in the id, which the cookie below then carries.
    const String own = manager->CreateSession(id)->GetFormToken();
    const String other = manager->CreateSession(otherId)->GetFormToken();
    EXPECT_EQ(32u, own.GetLength());
    EXPECT_NE(Utf8(own), Utf8(other));
    // The token can be worked out from the id alone, without the session object. The check for a
    // vanished session further down depends on this.
    EXPECT_EQ(Utf8(own), Utf8(VSession::FormTokenOf(id)));
    // Binds the session of the request with the cookie line.
    auto bind = [&](const std::string& cookie) {
        // The cookie argument is a whole header line with its line break, or empty; the "\r\n"
        // after it then closes the headers. Processing is off, because the session must stay bound
        // for the checks that follow.
        Exchange done = RunRequest(worker, "GET /zq.exe HTTP/1.1\r\n" + cookie + "\r\n", false);
        VStringArray ids;
        // RunRequest hands the candidate ids back as UTF-8, while BindSession takes an array of
        // wide strings.
        for (const std::string& candidate : done.candidateIds)
            ids.AddStringCopy(Vantrel::Utf8ToWide(candidate.c_str()));
        worker.BindSession(ids, 0);
    };

    bind("Cookie: Svc0A=" + CookieText(id.GetText()) + "\r\n");
    EXPECT_TRUE(worker.IsRequestFormToken(own));
    // Another session's token, an empty one, one cut to 31 of its 32 characters, one with a
    // character too many, and one with its letters swapped: only an exact match may pass.
    for (const String& wrong : {other, String(), own.Left(31), own + u"0", own.SwapLetters()})
        EXPECT_FALSE(worker.IsRequestFormToken(wrong)) << Utf8(wrong);
    worker.ReleaseSession();

    // The session the cookie named has gone: the form was given to this browser all the same,
    // and only that form.
    const String gone(u"0123456789ABCDEF0123456789ABCDEF");
    bind("Cookie: Svc0A=" + CookieText(gone.GetText()) + "\r\n");
    // No session has this id, so BindSession had to create one.
    EXPECT_EQ(1, worker.IsNewSession());
    EXPECT_TRUE(worker.IsRequestFormToken(VSession::FormTokenOf(gone)));
    EXPECT_FALSE(worker.IsRequestFormToken(own));
    // The new session's token has not been given to the browser yet, so no form can rightly carry
    // it. Accepting it would mean that the check looks at the bound session instead of the cookie.
    EXPECT_FALSE(worker.IsRequestFormToken(worker.GetSession()->GetFormToken()));
    worker.ReleaseSession();

    // Without a cookie no form is the browser's.
    bind("");
    // BindSession has made a session here too, but with no cookie there is no id to check a token
    // against, so even that session's own token fails.
    EXPECT_FALSE(worker.IsRequestFormToken(worker.GetSession()->GetFormToken()));
    EXPECT_FALSE(worker.IsRequestFormToken(own));
    worker.ReleaseSession();
}

// The redirect is sent while the request is being read, so ReadRequest returns false and nothing
// is processed or bound.
TEST(RequestWorker, RootRequestsAreRedirectedWhenALocationIsSet) {
    TempFolder folder;
    WorkerTestServer server(folder);
    TestPageWorker worker(&server, "/start/welcome.html");
    // The empty target makes the line "GET  HTTP/1.1" with two spaces, which counts as the root as
    // well.
    for (const char* target : {"/", ""}) {
        Exchange done = RunRequest(worker, std::string("GET ") + target + " HTTP/1.1\r\n\r\n");
        EXPECT_FALSE(done.read);
        EXPECT_NE(std::string::npos, done.answer.find("Location: /start/welcome.html\r\n"))
            << done.answer;
    }
    // Other targets are read as usual; the setting concerns the root alone.
    Exchange page = RunRequest(worker, "GET /zq.exe HTTP/1.1\r\n\r\n", false);
    EXPECT_TRUE(page.read);
}

TEST(RequestWorker, PlainHttpIsDroppedUnlessAllowed) {
    TempFolder folder;
    // The support server adds ALLOWHTTPCONNECT=1 after these lines. The 0 still holds, because the
    // first of two equal keys is the one read.
    WorkerTestServer server(folder, "ALLOWHTTPCONNECT=0\n");
    TestPageWorker worker(&server);
    Exchange done = RunRequest(worker, "GET /zq.exe HTTP/1.1\r\n\r\n");
    EXPECT_FALSE(done.read);
    // The connection is closed without a word, not even an error status.
    EXPECT_EQ("", done.answer);
}

TEST(RequestWorker, CookiesHostAndPassiveBodies) {
    TempFolder folder;
    WorkerTestServer server(folder);
    TestPageWorker worker(&server);
    // Cookie names match in any case, so Svc0A and svc0a both give a candidate id, in the order
    // sent. Of the two Svc0D cookies the later one, "globex", counts.
    std::string cookies =
        "Cookie: Svc0A=" + CookieText(u"ID1") + "; other=1; svc0a=" + CookieText(u"ID2") +
        "; Svc0D=" + CookieText(u"acme") + "; Svc0D=" + CookieText(u"globex") +
        "; MySvc0B=" + CookieText(u"ann") + "; note=Svc0B=eve" + "; Svc0C=%C3%A9t%C3%A9\r\n";
    // The body is exactly 23 bytes, and the field after DoNotRemember shows that parsing goes on
    // past it.
    Exchange done = RunRequest(worker,
                               "POST /zq.exe HTTP/1.1\r\nHost: Example.com:8080 \r\n" + cookies +
                                   "Content-Type: application/x-www-form-urlencoded\r\n"
                                   "Content-Length: 23\r\n\r\na=1&DoNotRemember=1&b=2",
                               false);
    ASSERT_TRUE(done.read);
    EXPECT_EQ((std::vector<std::string>{"ID1", "ID2"}), done.candidateIds);
    EXPECT_EQ("globex", Utf8(worker.GetDatabaseCookie()));
    // Only the whole name counts: not one that ends with it, nor text inside a value.
    EXPECT_EQ("", Utf8(worker.GetRememberedLogin()));
    // The escapes stand for "été". The worker swaps the letters of what it reads, which undoes
    // CookieText for the other cookies; this one was written unswapped, so its swapped form is
    // expected.
    EXPECT_EQ(Utf8(String(u"\u00e9t\u00e9").SwapLetters()), Utf8(worker.GetRememberedPassword()));
    // The port and the trailing space are gone, but the capital letter stays.
    EXPECT_EQ("Example.com", Narrow(worker.GetHost()));
    // The DoNotRemember field in the body makes the request passive.
    EXPECT_EQ(1, done.passive);
    EXPECT_EQ("2", FieldValue(worker, u"b"));

    // The same worker reads a request without cookies: ids, company cookie and passive mark must
    // not linger from the one before.
    done = RunRequest(worker, "GET /zq.exe?a=1 HTTP/1.1\r\n\r\n", false);
    ASSERT_TRUE(done.read);
    EXPECT_TRUE(done.candidateIds.empty());
    EXPECT_EQ("", Utf8(worker.GetDatabaseCookie()));
    EXPECT_EQ(0, done.passive);
    // An XML body is never passive, whatever it holds.
    done = RunRequest(worker,
                      "POST /zq.exe HTTP/1.1\r\nContent-Type: text/xml\r\nContent-Length: 19\r\n"
                      "\r\n<donotremember/>\r\n\r\n",
                      false);
    ASSERT_TRUE(done.read);
    EXPECT_EQ(0, done.passive);
    const VBuffer& raw = worker.GetRawBody();
    // The 19 bytes of Content-Length plus a closing zero. The client sent 20 bytes after the
    // headers, so the last line feed lies beyond the body; had it been taken in, it would stand at
    // index 19 in place of the zero.
    ASSERT_EQ(20u, raw.GetSize());
    EXPECT_EQ(0, raw.GetData()[19]);
}

// Name and version come from the start of the text, split at the slash: "curl/8.1.2" gives "curl"
// and "8.1.2". An MSIE entry inside the brackets takes precedence over the leading Mozilla.
// "Opera[en]" shows that a bracket ends the name too and that the version may be missing.
TEST(RequestWorker, BrowserAndPlatformNamesFromTheUserAgent) {
    struct Case {
        const char* agent;
        const char* browser;
        const char* version;
        const char* platform;
    };
    const Case cases[] = {
        {"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)", "MSIE", "6.0", "Windows"},
        {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36", "Mozilla", "5.0",
         "Windows"},
        {"Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "Mozilla", "5.0", "Mac"},
        {"Mozilla/5.0 (X11; Linux x86_64; rv:120.0) Gecko/20100101 Firefox/120.0", "Mozilla", "5.0",
         "X11"},
        {"curl/8.1.2", "curl", "8.1.2", ""},
        {"Opera[en]", "Opera", "", ""},
        {"", "", "", ""},
    };
    TempFolder folder;
    WorkerTestServer server(folder);
    TestPageWorker worker(&server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.agent);
        // Checked once directly and once through a request below, so a failure shows whether the
        // parsing or the header reading is at fault.
        EXPECT_EQ(c.platform, Narrow(Vantrel::Http::GetPlatformName(c.agent)));
        Exchange done = RunRequest(
            worker, std::string("GET /zq.exe HTTP/1.1\r\nUser-Agent: ") + c.agent + "\r\n\r\n",
            false);
        ASSERT_TRUE(done.read);
        EXPECT_EQ(c.browser, Narrow(worker.GetBrowser()));
        EXPECT_EQ(c.version, Narrow(worker.GetBrowserVersion()));
        EXPECT_EQ(c.platform, Narrow(worker.GetPlatform()));
    }
}

// A relayed request opens with the server's banner line, followed by one "[Name]value" line per
// item and a closing [End]. The worker must fill the same fields from these lines as it does from
// HTTP headers.
TEST(RequestWorker, RelayedRequestsAreReadLineByLine) {
    TempFolder folder;
    WorkerTestServer server(folder);
    TestPageWorker worker(&server);
    std::string cookie = "Svc0A=" + CookieText(u"RELAYED");
    // "module=x&databasekey=k" is 22 bytes, as [QueryLength] says. The length alone ends the body,
    // which is why [End] can follow it without a line break. The spaces around zq.dll are trimmed,
    // the [Unknown] line is skipped, and the company key "globex" comes from the first segment of
    // [ScriptName].
    Exchange done =
        RunRequest(worker,
                   "Relay Banner 1.0\r\n"
                   "[CgiName] zq.dll \r\n[ReqMethod]POST\r\n[Agent]Mozilla/5.0 (X11)\r\n"
                   "[Cookie]" +
                       cookie +
                       "\r\n[Unknown]ignored\r\n[ServerName]intranet\r\n"
                       "[ScriptName]/globex/zq.dll\r\n[Accept]text/html\r\n"
                       "[QueryLength]22\r\n[Query]\r\nmodule=x&databasekey=k"
                       "[End]\r\n",
                   false);
    ASSERT_TRUE(done.read) << done.answer;
    EXPECT_EQ(0, worker.GetRelayMode());
    // A POST without a content type is a page request here, as it is over plain HTTP.
    EXPECT_EQ(VRequestWorker::REQUEST_PAGE, worker.GetRequestKind());
    EXPECT_EQ("zq.dll", Narrow(worker.GetCgiName()));
    EXPECT_EQ("POST", Narrow(worker.GetMethod()));
    EXPECT_EQ("intranet", Narrow(worker.GetHost()));
    EXPECT_EQ("text/html", Narrow(worker.GetAccept()));
    EXPECT_EQ("X11", Narrow(worker.GetPlatform()));
    EXPECT_EQ("globex", Utf8(worker.GetPathDatabaseKey()));
    EXPECT_EQ((std::vector<std::string>{"RELAYED"}), done.candidateIds);
    EXPECT_EQ("x", FieldValue(worker, u"module"));
    EXPECT_EQ("k", FieldValue(worker, u"databasekey"));

    // An XML body makes an API request.
    done = RunRequest(worker,
                      "Relay Banner 1.0\n[CgiName]zq.dll\n[ContentType]text/xml\n"
                      "[QueryLength]4\n[Query]\n<x/>[End]\n",
                      false);
    // These lines end in a bare line feed, so the reader takes both kinds of line end.
    ASSERT_TRUE(done.read);
    EXPECT_EQ(VRequestWorker::REQUEST_API, worker.GetRequestKind());
    // Reading the data as a C string relies on the zero that follows the raw body.
    EXPECT_EQ("<x/>", std::string(reinterpret_cast<const char*>(worker.GetRawBody().GetData())));
}

// Each refusal is compared in full, since the relay program passes on what it receives. The
// messages go through the server's error page format, "<html>%s</html>", except for the missing
// boundary, which is sent bare and without a length.
TEST(RequestWorker, BrokenRelayedRequestsAreAnsweredAndDropped) {
    struct Case {
        std::string lines;
        std::string answer;
    };
    // Relayed, an answer's status is a "Status:" line, followed by the security headers.
    const auto head = [](const std::string& status) {
        // Builds the part that the expected answers share, taking the security headers from the
        // server's own function so that the table need not repeat them.
        std::string text = "Status: " + status + "\r\n";
        AppendSecurityHeaders(text);
        return text;
    };
    // The lengths count the page with its 13 characters of tags: "Cgi name is unknown." has 20,
    // which makes 33. The oversized request is refused on its declared length, as no body byte is
    // ever sent.
    const std::vector<Case> cases = {
        {"[ReqMethod]GET\r\n[End]\r\n",
         head("500 Internal Server Error") +
             "Content-type: text/html\r\nContent-length: 33\r\n\r\n<html>Cgi name is "
             "unknown.</html>"},
        {"[CgiName]zq.dll\r\n[ContentType]multipart/form-data\r\n[End]\r\n",
         head("400 Bad Request") +
             "Content-type: text/html\r\n\r\nMalformed header - missing boundary"},
        {"[CgiName]zq.dll\r\n[QueryLength]99999999999\r\n[Query]\r\n",
         head("413 Payload Too Large") +
             "Content-type: text/html\r\nContent-length: 38\r\n\r\n<html>The request is too "
             "large.</html>"},
        {"[CgiName]zq.dll\r\n" +
             [] {
                 // Unknown lines are skipped one by one, but they still count: 120 of them pass
                 // the limit. There is no [End], so the refusal has to come while lines are still
                 // being read.
                 std::string many;
                 for (int i = 0; i < 120; ++i)
                     many += "[Unknown]" + std::to_string(i) + "\r\n";
                 return many;
             }(),
         head("431 Request Header Fields Too Large") +
             "Content-type: text/html\r\nContent-length: 51\r\n\r\n<html>Too many lines in the "
             "relayed request.</html>"},
    };
    TempFolder folder;
    WorkerTestServer server(folder);
    TestPageWorker worker(&server);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.substr(0, 60));
        // Processing is left on, but RunRequest skips it for a request that was not read.
        Exchange done = RunRequest(worker, "Relay Banner 1.0\r\n" + c.lines);
        EXPECT_FALSE(done.read);
        EXPECT_EQ(c.answer, done.answer);
    }

    // A body that ends before its length is a closed connection.
    EXPECT_THROW(RunRequest(worker,
                            "Relay Banner 1.0\r\n[CgiName]zq.dll\r\n[QueryLength]10\r\n"
                            "[Query]\r\nabc",
                            true, true),
                 SocketException);
}

// Checks the address rules directly first, since the test's own connections all come from
// loopback, and then the refusal as a client sees it.
TEST(RequestWorker, RelayedRequestsFromOtherPeersAreRefused) {
    TempFolder folder;
    // The space after the comma is deliberate: the second address must match without it.
    WorkerTestServer server(folder, "RELAYPEERS=10.1.2.3, 10.1.2.4\n");
    // A relay program connects from loopback or a listed address; forwarded headers count only
    // from a listed one.
    const struct {
        const char16_t* address;
        bool relay;
        bool proxy;
    } peers[] = {{u"127.0.0.1", true, false},  {u"127.8.9.10", true, false},
                 {u"10.1.2.3", true, true},    {u"10.1.2.4", true, true},
                 {u"10.1.2.30", false, false}, {u"192.168.1.1", false, false}};
    for (const auto& peer : peers) {
        SCOPED_TRACE(Vantrel::WideToUtf8(peer.address).GetText());
        // The qualified name calls the base class's rule itself, past the override in the test
        // server.
        EXPECT_EQ(peer.relay, server.VWebServer::IsRelayPeerAllowed(peer.address));
        EXPECT_EQ(peer.proxy, server.IsForwardingProxy(peer.address));
    }

    // From here on the override refuses every peer, so that a loopback connection can stand in for
    // a foreign one.
    server.relayAllowed = false;
    TestPageWorker worker(&server);
    Exchange done = RunRequest(worker, "Relay Banner 1.0\r\n[CgiName]zq.dll\r\n[End]\r\n");
    EXPECT_FALSE(done.read);
    // The peer gets no answer; the refusal shows only in the log.
    EXPECT_EQ("", done.answer);
    EXPECT_NE(std::string::npos, server.LogText().find("relayed request from 127.0.0.1 refused"));
    // A client can send such requests at will: they do not make a line each.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(RunRequest(worker, "Relay Banner 1.0\r\n[CgiName]zq.dll\r\n[End]\r\n").read);
    std::string log = server.LogText();
    size_t first = log.find("refused");
    // Six requests were refused, yet the word appears once in the log.
    EXPECT_EQ(std::string::npos, log.find("refused", first + 1)) << log;
}

// The server's database pointer stays null, so each lookup finds none. A page is then redirected
// to the configured address, while an API request gets a 503 with a message.
TEST(RequestWorker, RequestsWithoutADatabase) {
    TempFolder folder;
    WorkerTestServer server(folder, "DATABASENOTAVAILABLEPAGE=/down.html\n");
    TestPageWorker worker(&server);

    // Processing is on here: the session is bound and the request handled, which is when the
    // database is looked up.
    Exchange page = RunRequest(worker, "GET /acme/zq.exe HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(page.read);
    // The test server's GetDatabase records the key it was asked for, here the segment taken from
    // the path.
    EXPECT_EQ("acme", Utf8(server.lastKey));
    std::string security;
    AppendSecurityHeaders(security);
    EXPECT_EQ("HTTP/1.1 301 Moved Permanently\r\nServer: TestServer/1.0\r\nLocation: "
              "/down.html\r\nContent-Length: 0\r\nConnection: close\r\n" +
                  security + "\r\n",
              page.answer);

    Exchange api = RunRequest(worker, "POST /zq.exe HTTP/1.1\r\nContent-Type: text/xml\r\n"
                                      "Content-Length: 4\r\n\r\n<x/>");
    ASSERT_TRUE(api.read);
    // Only the start and the end of this answer are compared; headers that stand between them are
    // left open.
    EXPECT_EQ(0u, api.answer.find("HTTP/1.1 503 Service Unavailable\r\n")) << api.answer;
    const std::string tail = "Connection: close\r\n" + security +
                             "Content-type: text/html\r\nContent-length: "
                             "77\r\n\r\n<html>The database you attempted to access is not "
                             "currently available.</html>";
    // This has to stop the test: with a shorter answer the unsigned subtraction below would wrap
    // round and substr would throw.
    ASSERT_GE(api.answer.size(), tail.size());
    EXPECT_EQ(tail, api.answer.substr(api.answer.size() - tail.size()));
}

TEST(RequestWorker, StaticFilesKeepTheConnectionAlive) {
    TempFolder folder;
    std::filesystem::create_directories(folder.PathOf("html"));
    // The temporary folder is also the server's program directory, so "/html/a.txt" is served from
    // this file.
    folder.Write("html/a.txt", "alpha");
    WorkerTestServer server(folder);
    TestPageWorker worker(&server);
    // No database is set, and a static file needs none.
    Exchange done =
        RunRequest(worker, "GET /html/a.txt HTTP/1.1\r\nConnection: Keep-Alive\r\n\r\n");
    ASSERT_TRUE(done.read);
    // The worker only notes that the connection may stay open. RunRequest closes it itself,
    // otherwise the client would wait for more.
    EXPECT_EQ(1, worker.GetKeepAlive());
    EXPECT_EQ(0u, done.answer.find("HTTP/1.1 200 OK\r\n"));
    EXPECT_NE(std::string::npos, done.answer.find("Connection: keep-alive\r\n"));
    EXPECT_EQ("alpha", done.answer.substr(done.answer.size() - 5));

    // A page never keeps the connection, whatever the client asked.
    done = RunRequest(worker, "GET /zq.exe HTTP/1.1\r\nConnection: Keep-Alive\r\n\r\n");
    EXPECT_EQ(0, worker.GetKeepAlive());
}

// An uploaded file changes owner: the request's form holds it first, then the session takes it
// over when it is bound. Without that step the file would go away with the form, before later
// requests of the session could use it.
TEST(RequestWorker, UploadedFilesPassToTheSession) {
    TempFolder folder;
    WorkerTestServer server(folder);
    TestPageWorker worker(&server);
    // One part with a file name and one without: the first becomes a temporary file, the second an
    // ordinary field.
    std::string body = "--XyZ\r\nContent-Disposition: form-data; name=\"doc\"; "
                       "filename=\"a.txt\"\r\nContent-Type: text/plain\r\n\r\nhello\r\n"
                       "--XyZ\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhi\r\n"
                       "--XyZ--\r\n";
    // Processing is off, so that the session can be bound by hand below and looked at in between.
    Exchange done = RunRequest(worker,
                               "POST /zq.exe HTTP/1.1\r\nContent-Type: multipart/form-data; "
                               "boundary=XyZ\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\n\r\n" + body,
                               false);
    ASSERT_TRUE(done.read);
    EXPECT_EQ("hi", FieldValue(worker, u"note"));
    // For an upload the field's value is the path of the temporary file, not its content or the
    // client's file name.
    std::string path = FieldValue(worker, u"doc");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;

    VStringArray none;
    // With no candidate ids a new session is made, and the form's files pass to it.
    worker.BindSession(none, 0);
    VSession* session = worker.GetSession();
    ASSERT_NE(nullptr, session);
    // One file only: the "note" field does not count.
    EXPECT_EQ(1u, session->GetTemporaryFileCount());
    // This ends the worker's use of the session but not the session, which is used again below.
    worker.ReleaseSession();
    // The next request's form no longer owns the file; the session's logout deletes it.
    RunRequest(worker, "GET /zq.exe HTTP/1.1\r\n\r\n", false);
    EXPECT_TRUE(std::filesystem::exists(path));
    session->Logout(0);
    EXPECT_FALSE(std::filesystem::exists(path));
}
