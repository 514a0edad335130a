// The server program's request side end to end: static files and their headers, paths that try
// to leave the page folders, the choice of the company database, sessions and their cookies,
// posted forms, input over the limits, the relay protocol and a server that takes no plain HTTP.
#include "E2eServerSupport.h"

#include "base/TempFolder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

using namespace e2e;
using namespace std::chrono_literals;

namespace {

const std::string kBanner = "Vantrel Orvane 3.0\n";

// A relayed request: the banner, then the lines, each ended by a line feed.
Response Relay(int port, const std::vector<std::string>& lines) {
    std::string text = kBanner;
    for (const std::string& line : lines)
        text += line + "\n";
    return Exchange(port, text);
}

// Sets the file's modification time to the UTC moment.
void SetModified(const fs::path& path, int year, int month, int day, int hour, int minute,
                 int second) {
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    timeval times[2] = {{::timegm(&utc), 0}, {::timegm(&utc), 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0) << path;
}

// Every byte value, so that no line-end or zero byte is changed on the way.
std::string BinaryBytes() {
    std::string bytes = "GIF89a";
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    bytes += "\r\n\n\r";
    return bytes;
}

// The folders of the static-file tests: html with an images folder, customhtml, and a secret
// beside the program that no path may reach.
class StaticFiles : public ::testing::Test {
protected:
    StaticFiles() : server(UniqueServiceName(), "", "[FOLDERS]\nCUSTOMHTML=customhtml\n") {}

    void SetUp() override {
        const fs::path& folder = server.GetFolder();
        WriteBytes(folder / "html" / "images" / "logo.gif", gif);
        WriteBytes(folder / "html" / "style.css", css);
        WriteBytes(folder / "html" / "notes.txt", text);
        WriteBytes(folder / "html" / "favicon.ico", icon);
        WriteBytes(folder / "customhtml" / "brand.css", custom);
        WriteBytes(folder / "secret.txt", "top secret\n");
        for (const char* name : {"html/images/logo.gif", "html/style.css", "html/notes.txt",
                                 "html/favicon.ico", "customhtml/brand.css"})
            SetModified(folder / name, 2021, 3, 4, 5, 6, 7);
        ASSERT_TRUE(server.StartServing()) << server.Log();
    }

    ServerProcess server;
    const std::string gif = BinaryBytes();
    const std::string css = "body { color: #123456; }\r\n";
    const std::string text = "plain notes\n";
    const std::string icon = std::string("\0\0\1\0icon", 8);
    const std::string custom = ".brand { font-weight: bold; }\n";
    const std::string lastModified = "Thu, 04 Mar 2021 05:06:07 GMT";
};

} // namespace

TEST_F(StaticFiles, ServedWithTheirHeadersAndExactBytes) {
    struct Case {
        std::string target;
        std::string contentType;
        const std::string& bytes;
    };
    const Case cases[] = {
        {"/html/images/logo.gif", "image/gif", gif},
        {"/html/style.css", "text/css", css},
        {"/html/notes.txt", "text/plain", text},
        {"/HTML/notes.txt?v=2", "text/plain", text},
        {"/favicon.ico", "image/x-icon", icon},
        {"/customhtml/brand.css", "text/css", custom},
        // A company's path segment in front of a page folder.
        {"/acme/html/notes.txt", "text/plain", text},
        // The one climbing form that is let through: the folder right after a leading "..".
        {"/../html/notes.txt", "text/plain", text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Response answer = Fetch(server.GetPort(), c.target);
        EXPECT_EQ(answer.status, "HTTP/1.1 200 OK") << answer;
        EXPECT_EQ(answer.Header("Server"), "VantrelOrvane/6.7");
        EXPECT_EQ(answer.Header("Last-Modified"), lastModified);
        EXPECT_EQ(answer.Header("Content-type"), c.contentType);
        EXPECT_EQ(answer.Header("Content-length"), std::to_string(c.bytes.size()));
        EXPECT_EQ(answer.Header("Connection"), "close");
        EXPECT_EQ(answer.body, c.bytes);
        // "Thu, 01 Jan 2026 12:34:56 GMT": the Expires line is the end of the same day.
        std::string date = answer.Header("Date").value_or("");
        ASSERT_EQ(date.size(), 29u) << date;
        EXPECT_EQ(date.substr(25), " GMT");
        EXPECT_EQ(answer.Header("Expires"), date.substr(0, 17) + "23:59:59 GMT");
    }

    // HEAD: the same header block, and the connection ends after it.
    Response get = Fetch(server.GetPort(), "/html/images/logo.gif");
    Response head = Fetch(server.GetPort(), "/html/images/logo.gif", "", "HEAD");
    EXPECT_EQ(head.status, "HTTP/1.1 200 OK") << head;
    EXPECT_TRUE(head.complete);
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(head.Header("Content-type"), "image/gif");
    EXPECT_EQ(head.Header("Content-length"), std::to_string(gif.size()));
    EXPECT_EQ(head.Header("Last-Modified"), lastModified);
    ASSERT_EQ(head.headers.size(), get.headers.size()) << head;
    for (size_t i = 0; i < head.headers.size(); ++i) {
        if (head.headers[i].first != "Date" && head.headers[i].first != "Expires") {
            EXPECT_EQ(head.headers[i], get.headers[i]);
        }
    }
}

TEST_F(StaticFiles, IfModifiedSinceAnswersNotModifiedOnlyForTheExactTime) {
    struct Case {
        const char* since;
        const char* status;
    };
    const Case cases[] = {
        {"Thu, 04 Mar 2021 05:06:07 GMT", "HTTP/1.1 304 Not Modified"},
        {"thu, 04 MAR 2021 05:06:07 GMT", "HTTP/1.1 304 Not Modified"},
        {"Thu, 04 Mar 2021 05:06:08 GMT", "HTTP/1.1 200 OK"},
        {"Thu, 04 Mar 2021 05:06:06 GMT", "HTTP/1.1 200 OK"},
        {"Thu, 04 Apr 2021 05:06:07 GMT", "HTTP/1.1 200 OK"},
        {"Thu, 04 Mar 2022 05:06:07 GMT", "HTTP/1.1 200 OK"},
        {"yesterday", "HTTP/1.1 200 OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.since);
        Response answer = Fetch(server.GetPort(), "/html/style.css",
                                std::string("If-Modified-Since: ") + c.since + "\r\n");
        EXPECT_EQ(answer.status, c.status) << answer;
        if (answer.status == "HTTP/1.1 304 Not Modified") {
            EXPECT_EQ(answer.Header("Content-length"), "0");
            EXPECT_TRUE(answer.Header("Expires"));
            EXPECT_EQ(answer.body, "");
        } else {
            EXPECT_EQ(answer.body, css);
        }
    }
}

TEST_F(StaticFiles, MissingFilesFoldersAndClimbingPaths) {
    struct Case {
        std::string target;
        std::string status;
        std::string bodyOrLocation;
    };
    const Case cases[] = {
        {"/html/missing.txt", "404 Not found", "/html/missing.txt not found on this server."},
        {"/customhtml/missing.css", "404 Not found",
         "/customhtml/missing.css not found on this server."},
        // "htmlx" is no page folder but a company's segment, which the path loses.
        {"/htmlx/notes.txt", "404 Not found", "/notes.txt not found on this server."},
        // A folder without its slash is sent to the folder; with it there is no file to serve.
        {"/html/images", "301 Moved Permanently", "/html/images/"},
        {"/html/images?x=1", "301 Moved Permanently", "/html/images/?x=1"},
        {"/html/images/", "404 Not found", "/html/images/ not found on this server."},
        // Climbing out of the folders, plainly and escaped: the answer names the decoded path.
        {"/html/../../etc/passwd", "404 Not found",
         "/html/../../etc/passwd not found on this server."},
        {"/html/..%2f..%2fetc/passwd", "404 Not found",
         "/html/../../etc/passwd not found on this server."},
        {"/html/%2e%2e/%2e%2e/x", "404 Not found", "/html/../../x not found on this server."},
        {"/html/../secret.txt", "404 Not found", "/html/../secret.txt not found on this server."},
        {"/html/%2E%2E/secret.txt", "404 Not found",
         "/html/../secret.txt not found on this server."},
        {"/customhtml/../zqserver.ini", "404 Not found", ""},
        {"/customhtml/..%2fsecret.txt", "404 Not found", ""},
        {"/../secret.txt", "404 Not found", ""},
        // Only a leading "../html" is let through; ".." anywhere else is refused.
        {"/html/../html/notes.txt", "404 Not found",
         "/html/../html/notes.txt not found on this server."},
        // A zero byte must not cut the file name short.
        {"/html/notes.txt%00.gif", "404 Not found",
         "/html/notes.txt%00.gif not found on this server."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Response answer = Fetch(server.GetPort(), c.target);
        EXPECT_EQ(answer.status, "HTTP/1.1 " + c.status) << answer;
        EXPECT_EQ(answer.Header("Server"), "VantrelOrvane/6.7");
        if (c.status.rfind("301", 0) == 0) {
            EXPECT_EQ(answer.Header("Location"), c.bodyOrLocation);
        } else {
            EXPECT_EQ(answer.Header("Content-type"), "text/plain");
            EXPECT_EQ(answer.Header("Content-length"), std::to_string(answer.body.size()));
            if (!c.bodyOrLocation.empty()) {
                EXPECT_EQ(answer.body, c.bodyOrLocation);
            } else {
                EXPECT_NE(answer.body.find(" not found on this server."), std::string::npos);
            }
        }
        for (const char* leak : {"top secret", "[SERVICE]", "root:", "plain notes"})
            EXPECT_EQ(answer.raw.find(leak), std::string::npos) << leak;
    }
}

// A symbolic link in a page folder is followed only as far as the folder reaches: one that
// leads out of it, to the server's own files, to a file or a folder elsewhere, or into the other
// page folder, is answered as a missing file, while one that stays inside is served.
TEST_F(StaticFiles, LinksThatLeadOutOfTheirFolderAreAnsweredAsMissingFiles) {
    const fs::path& folder = server.GetFolder();
    // Beside the program: the ini and key files, the company list database, a secret.
    ASSERT_TRUE(fs::exists(folder / "zqserver.key"));
    ASSERT_TRUE(fs::exists(folder / "list.db"));
    TempFolder elsewhere;
    elsewhere.Write("private.txt", "elsewhere private\n");
    const fs::path outside(elsewhere.Path());
    const struct {
        const char* link; // under the server's folder
        fs::path target;
    } links[] = {
        {"customhtml/ini.txt", "../zqserver.ini"},
        {"customhtml/key.txt", folder / "zqserver.key"},
        {"customhtml/company.txt", "../list.db"},
        {"customhtml/styles.css", "../html/style.css"},
        {"customhtml/html", "../html"},
        {"html/secret.txt", "../secret.txt"},
        {"html/private.txt", outside / "private.txt"},
        {"html/away", outside},
        {"html/home", ".."},
        {"html/etc", "/etc"},
        {"html/chain.txt", "ini.txt"},
        {"html/ini.txt", folder / "zqserver.ini"},
        // Inside: a file and a folder of the same page folder.
        {"html/alias.css", "style.css"},
        {"html/pictures", "images"},
        {"customhtml/again.css", folder / "customhtml" / "brand.css"},
    };
    for (const auto& link : links)
        fs::create_symlink(link.target, folder / link.link);

    const char* missing[] = {"/customhtml/ini.txt",
                             "/customhtml/key.txt",
                             "/customhtml/company.txt",
                             "/customhtml/styles.css",
                             "/customhtml/html/style.css",
                             "/html/secret.txt",
                             "/html/private.txt",
                             "/html/away/private.txt",
                             "/html/away",
                             "/html/away/",
                             "/html/home/zqserver.ini",
                             "/html/home",
                             "/html/etc/passwd",
                             "/html/etc/hostname",
                             "/html/chain.txt",
                             "/html/ini.txt",
                             "/html/ini.txt?x=1"};
    for (const char* target : missing) {
        SCOPED_TRACE(target);
        // Twice: the second answer may not come from a cache either.
        for (int i = 0; i < 2; ++i) {
            Response answer = Fetch(server.GetPort(), target);
            EXPECT_EQ(answer.status, "HTTP/1.1 404 Not found") << answer;
            EXPECT_EQ(answer.body, std::string(target) + " not found on this server.");
            for (const char* leak : {"[SERVICE]", "elsewhere private", "top secret",
                                     "root:", "SQLite format", "#123456"})
                EXPECT_EQ(answer.raw.find(leak), std::string::npos) << leak;
        }
    }

    const struct {
        const char* target;
        const std::string& bytes;
    } served[] = {{"/html/alias.css", css},
                  {"/html/pictures/logo.gif", gif},
                  {"/customhtml/again.css", custom}};
    for (const auto& c : served) {
        SCOPED_TRACE(c.target);
        Response answer = Fetch(server.GetPort(), c.target);
        EXPECT_EQ(answer.status, "HTTP/1.1 200 OK") << answer;
        EXPECT_EQ(answer.body, c.bytes);
    }
    // A linked folder inside is a folder like any other.
    Response folderLink = Fetch(server.GetPort(), "/html/pictures");
    EXPECT_EQ(folderLink.status, "HTTP/1.1 301 Moved Permanently") << folderLink;
    EXPECT_EQ(folderLink.Header("Location"), "/html/pictures/");
}

TEST(E2eRequest, CompanyKeyFromPostedFieldPathCookieThenHost) {
    std::string name = UniqueServiceName();
    ServerProcess server(name);
    for (const char* key : {"acme", "globex", "127.0.0.1"})
        server.AddCompany(key);
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();
    const std::string keyCookie = CookieName(name) + "0D";
    const std::string sessionCookie = CookieName(name) + "0A";

    // The path names the company; the answer remembers it in the database-key cookie.
    Response byPath = Fetch(port, "/acme/zq.exe");
    EXPECT_EQ(byPath.status, "HTTP/1.1 200 OK") << byPath;
    EXPECT_EQ(byPath.Company(), "acme") << byPath;
    auto acmeCookie = byPath.Cookie(keyCookie);
    ASSERT_TRUE(acmeCookie) << byPath;
    EXPECT_TRUE(byPath.Cookie(sessionCookie)) << byPath;

    // The posted field wins over the path; its value is the one remembered.
    Response byField = Post(port, "/acme/zq.exe", "application/x-www-form-urlencoded",
                            "module=x&databasekey=globex");
    EXPECT_EQ(byField.Company(), "globex") << byField;
    auto globexCookie = byField.Cookie(keyCookie);
    ASSERT_TRUE(globexCookie) << byField;

    // Every request below starts a new session: none carries the session cookie.
    struct Case {
        const char* what;
        std::string request;
        const char* company;
    };
    const Case cases[] = {
        {"cookie",
         "GET /zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + keyCookie + "=" +
             acmeCookie->first + "\r\n\r\n",
         "acme"},
        {"other cookie first",
         "GET /zq.exe?module=y HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: x=1; " + keyCookie + "=" +
             globexCookie->first + "\r\n\r\n",
         "globex"},
        {"path over cookie",
         "GET /globex/zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + keyCookie + "=" +
             acmeCookie->first + "\r\n\r\n",
         "globex"},
        {"path and query", "GET /globex/zq.exe?module=x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
         "globex"},
        {"key in a GET query",
         "GET /acme/zq.exe?databasekey=globex HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "globex"},
        {"host without its port",
         "GET /zq.exe HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n",
         "127.0.0.1"},
        {"root", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "127.0.0.1"},
        {"key case", "GET /ACME/zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "acme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Response answer = Exchange(port, c.request);
        EXPECT_EQ(answer.status, "HTTP/1.1 200 OK") << answer;
        EXPECT_EQ(answer.Company(), c.company) << answer;
        EXPECT_TRUE(answer.Cookie(sessionCookie)) << answer;
    }

    // A company's folder without its slash.
    Response folder = Fetch(port, "/acme");
    EXPECT_EQ(folder.status, "HTTP/1.1 301 Moved Permanently") << folder;
    EXPECT_EQ(folder.Header("Location"), "/acme/");
}

TEST(E2eRequest, DisabledAndUnknownCompaniesAreRedirected) {
    ServerProcess server(UniqueServiceName(), "DATABASEDISABLEDPAGE=/html/closed.html\n");
    server.AddCompany("acme");
    server.AddCompany("shut", true);
    server.AddCompany("r&d", true);
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();

    struct Case {
        const char* target;
        std::string location;
    };
    const Case cases[] = {
        {"/shut/zq.exe", "/html/closed.html?companyKey=shut"},
        {"/shut/zq.exe?module=x", "/html/closed.html?companyKey=shut"},
        // The key goes into the location escaped, so it stays one query value.
        {"/r%26d/zq.exe", "/html/closed.html?companyKey=r%26d"},
        // The list database holds no company tables, so there is no default to fall back on.
        {"/nosuch/zq.exe", kDefaultUnavailablePage},
        {"/zq.exe", kDefaultUnavailablePage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Response answer = Fetch(port, c.target);
        EXPECT_EQ(answer.status, "HTTP/1.1 301 Moved Permanently") << answer;
        EXPECT_EQ(answer.Header("Location"), c.location);
        EXPECT_EQ(answer.body, "");
    }
    // An API request is answered even for a disabled company; without a company it gets the
    // API's general failure, in XML.
    const std::string xml = "<?xml version=\"1.0\"?><?zqapi version=\"6.7.4\"?><Request "
                            "actionOnError=\"stop\"/>";
    Response disabledApi = Post(port, "/shut/zq.exe", "text/xml", xml);
    EXPECT_EQ(disabledApi.status, "HTTP/1.1 200 OK") << disabledApi;
    EXPECT_EQ(disabledApi.Header("Content-type"), "text/xml; charset=utf-8");
    EXPECT_NE(disabledApi.body.find("<Response statusCode=\"0\""), std::string::npos)
        << disabledApi;
    Response unknownApi = Post(port, "/nosuch/zq.exe", "text/xml", xml);
    EXPECT_EQ(unknownApi.status, "HTTP/1.1 503 Service Unavailable") << unknownApi;
    EXPECT_EQ(unknownApi.Header("Content-type"), "text/xml; charset=utf-8");
    EXPECT_NE(unknownApi.body.find("<Response statusCode=\"2001\" statusMessage=\"General "
                                   "failure: The database you attempted to access is not "
                                   "currently available.\""),
              std::string::npos)
        << unknownApi;

    // The enabled company is still served.
    EXPECT_EQ(Fetch(port, "/acme/zq.exe").Company(), "acme");
}

TEST(E2eRequest, SessionCookieKeepsTheSessionAndItsCompany) {
    std::string name = UniqueServiceName();
    ServerProcess server(name, "ROOTREQUESTREDIRECTPAGE=/html/welcome.html\n");
    server.AddCompany("acme");
    server.AddCompany("127.0.0.1");
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();
    const std::string sessionCookie = CookieName(name) + "0A";

    Response first = Fetch(port, "/acme/zq.exe");
    EXPECT_EQ(first.Company(), "acme") << first;
    auto cookie = first.Cookie(sessionCookie);
    ASSERT_TRUE(cookie) << first;
    EXPECT_FALSE(cookie->first.empty());
    EXPECT_EQ(cookie->second, "; HttpOnly; SameSite=Lax");

    // The same session: no new cookie, and the company it was bound to, although the host
    // alone would name another one.
    for (int i = 0; i < 2; ++i) {
        Response again =
            Fetch(port, "/zq.exe", "Cookie: " + sessionCookie + "=" + cookie->first + "\r\n");
        EXPECT_EQ(again.status, "HTTP/1.1 200 OK") << again;
        EXPECT_FALSE(again.Cookie(sessionCookie)) << again;
        EXPECT_EQ(again.Company(), "acme") << again;
    }

    // An id the server never gave out starts a new session.
    Response unknown = Fetch(port, "/zq.exe",
                             "Cookie: " + sessionCookie + "=0123456789ABCDEF0123456789ABCDEF\r\n");
    auto fresh = unknown.Cookie(sessionCookie);
    ASSERT_TRUE(fresh) << unknown;
    EXPECT_NE(fresh->first, cookie->first);
    EXPECT_EQ(unknown.Company(), "127.0.0.1") << unknown;

    // The root goes to the configured page.
    Response root = Fetch(port, "/");
    EXPECT_EQ(root.status, "HTTP/1.1 301 Moved Permanently") << root;
    EXPECT_EQ(root.Header("Location"), "/html/welcome.html");
}

TEST(E2eRequest, PostedFormsReachThePageOrTheApi) {
    ServerProcess server(UniqueServiceName());
    for (const char* key : {"acme", "globex", "127.0.0.1"})
        server.AddCompany(key);
    // Uploaded files are written to the temporary folder: the server's own.
    const char* oldTemp = std::getenv("TMPDIR");
    std::string savedTemp = oldTemp ? oldTemp : "";
    ::setenv("TMPDIR", server.GetFolder().c_str(), 1);
    bool started = server.StartServing();
    if (oldTemp)
        ::setenv("TMPDIR", savedTemp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_TRUE(started) << server.Log();
    const int port = server.GetPort();

    const std::string multipart = "--XyZ\r\n"
                                  "Content-Disposition: form-data; name=\"databasekey\"\r\n\r\n"
                                  "globex\r\n"
                                  "--XyZ\r\n"
                                  "Content-Disposition: form-data; name=\"upload\"; "
                                  "filename=\"a.txt\"\r\n"
                                  "Content-Type: text/plain\r\n\r\n"
                                  "file text\r\n"
                                  "--XyZ--\r\n";
    struct Case {
        const char* what;
        std::string contentType;
        std::string body;
        const char* status;
        const char* company; // the page's company; null: no page
    };
    const Case cases[] = {
        {"url-encoded", "application/x-www-form-urlencoded", "a=1&databasekey=acme", "200 OK",
         "acme"},
        {"url-encoded with charset", "application/x-www-form-urlencoded; charset=UTF-8", "a=%41",
         "200 OK", "127.0.0.1"},
        {"multipart", "multipart/form-data; boundary=XyZ", multipart, "200 OK", "globex"},
        {"text/plain", "text/plain", "databasekey=acme", "400 Bad Request", nullptr},
        {"multipart without boundary", "multipart/form-data", multipart, "400 Bad Request",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Response answer = Post(port, "/zq.exe", c.contentType, c.body);
        EXPECT_EQ(answer.status, std::string("HTTP/1.1 ") + c.status) << answer;
        if (c.company) {
            EXPECT_EQ(answer.Header("Content-type"), "text/html; charset=utf-8");
            EXPECT_EQ(answer.Company(), c.company) << answer;
        } else {
            // No page: the reason alone.
            EXPECT_EQ(answer.body, "The request's content type is not supported\r\n") << answer;
        }
    }

    Response api = Post(port, "/zq.exe", "text/xml; charset=utf-8",
                        "<?xml version=\"1.0\"?><?zqapi version=\"6.7.4\"?><Request "
                        "actionOnError=\"stop\"><databasekey>acme</databasekey></Request>");
    EXPECT_EQ(api.status, "HTTP/1.1 200 OK") << api;
    EXPECT_EQ(api.Header("Content-type"), "text/xml; charset=utf-8");
    EXPECT_EQ(api.body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Response", 0), 0u) << api;
    EXPECT_EQ(api.Header("Content-length"), std::to_string(api.body.size()));
}

TEST(E2eRequest, InputOverTheLimitsIsRefusedAndTheServerGoesOn) {
    ServerProcess server(UniqueServiceName());
    server.AddCompany("127.0.0.1");
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();
    const std::string request = "GET /zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\n";

    // Limits are sent exactly: bytes the server never reads would reset the connection before
    // its answer could be read. An over-long line is therefore sent without its final line
    // feed (the server stops reading after 8 KiB and two bytes), too many headers without the
    // blank line, and a body that is too large not at all.
    auto pad = [](size_t length) { return "X-Pad: " + std::string(length - 7, 'a'); };
    std::string hundredHeaders = request;
    std::string tooManyHeaders = request;
    for (int i = 0; i < 99; ++i)
        hundredHeaders += "X-Header-" + std::to_string(i) + ": v\r\n";
    for (int i = 0; i < 100; ++i)
        tooManyHeaders += "X-Header-" + std::to_string(i) + ": v\r\n";
    auto bodyOf = [](const std::string& type, uint64_t length) {
        return "POST /zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
               "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    };
    const uint64_t MiB = 1024 * 1024;
    struct Case {
        const char* what;
        std::string text;
        const char* status;
    };
    const Case cases[] = {
        {"header line of 8 KiB", request + pad(8192) + "\r\n\r\n", "200 OK"},
        {"header line over 8 KiB", request + pad(8193) + "\r",
         "431 Request Header Fields Too Large"},
        {"100 header lines", hundredHeaders + "\r\n", "200 OK"},
        {"101 header lines", tooManyHeaders, "431 Request Header Fields Too Large"},
        {"url-encoded body over 16 MiB", bodyOf("application/x-www-form-urlencoded", 16 * MiB + 1),
         "413 Payload Too Large"},
        {"XML body over 16 MiB", bodyOf("text/xml", 16 * MiB + 1), "413 Payload Too Large"},
        {"multipart body over 128 MiB", bodyOf("multipart/form-data; boundary=b", 128 * MiB + 1),
         "413 Payload Too Large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Response answer = Exchange(port, c.text);
        EXPECT_EQ(answer.status, std::string("HTTP/1.1 ") + c.status) << answer;
        EXPECT_EQ(answer.Header("Server"), "VantrelOrvane/6.7");
    }

    // A request line that does not end within the limit is not served, one of an unknown method
    // is answered that the server has no such method, and the server goes on serving.
    Response longLine = Exchange(port, "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(longLine.status.find(" 200 "), std::string::npos) << longLine;
    EXPECT_EQ(Exchange(port, "BREW /zq.exe HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").status,
              "HTTP/1.1 501 Not Implemented");
    EXPECT_EQ(Fetch(port, "/zq.exe").Company(), "127.0.0.1");
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}

TEST(E2eRequest, RelayedRequestsAreAnsweredWithoutStatusLine) {
    ServerProcess server(UniqueServiceName());
    for (const char* key : {"acme", "globex", "127.0.0.1"})
        server.AddCompany(key);
    ASSERT_TRUE(server.StartServing()) << server.Log();
    const int port = server.GetPort();

    struct Case {
        const char* what;
        std::vector<std::string> lines;
        const char* company;
    };
    const Case cases[] = {
        {"script name",
         {"[CgiName]zq.exe", "[ReqMethod]GET", "[ServerName]127.0.0.1", "[ScriptName]/acme/zq.exe",
          "[QueryLength]0", "[Query]", "[End]"},
         "acme"},
        {"server name",
         {"[CgiName]zq.exe", "[ReqMethod]GET", "[ServerName]127.0.0.1", "[ScriptName]/zq.exe",
          "[Agent]Mozilla/5.0 (X11; Linux)", "[Unknown]ignored", "[End]"},
         "127.0.0.1"},
        // The posted body follows the [Query] line directly; the line after it ends the list.
        {"posted field",
         {"[CgiName]zq.exe", "[ReqMethod]POST", "[ServerName]127.0.0.1",
          "[ContentType]application/x-www-form-urlencoded", "[ScriptName]/acme/zq.exe",
          "[QueryLength]18", "[Query]", "databasekey=globex[End]"},
         "globex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Response answer = Relay(port, c.lines);
        EXPECT_EQ(answer.status, "") << answer;
        EXPECT_EQ(answer.raw.find("HTTP/"), std::string::npos) << answer;
        EXPECT_TRUE(answer.complete) << answer;
        EXPECT_EQ(answer.Header("Content-type"), "text/html; charset=utf-8") << answer;
        EXPECT_EQ(answer.Company(), c.company) << answer << server.Log();
    }

    const std::string request =
        "<?xml version=\"1.0\"?><?zqapi version=\"6.7.4\"?><Request actionOnError=\"stop\"/>";
    Response api =
        Relay(port, {"[CgiName]zq.exe", "[ReqMethod]POST", "[ServerName]127.0.0.1",
                     "[ContentType]text/xml", "[QueryLength]" + std::to_string(request.size()),
                     "[Query]", request + "[End]"});
    EXPECT_EQ(api.raw.find("HTTP/"), std::string::npos) << api;
    EXPECT_EQ(api.Header("Content-type"), "text/xml; charset=utf-8") << api;
    EXPECT_NE(api.body.find("<Response statusCode=\"0\""), std::string::npos) << api;

    // A refused relayed request says its status the way a CGI program does.
    Response noName = Relay(port, {"[ReqMethod]GET", "[ServerName]127.0.0.1", "[End]"});
    EXPECT_EQ(noName.raw.rfind("Status: 500 Internal Server Error\r\n", 0), 0u) << noName;
    EXPECT_EQ(noName.Header("Content-type"), "text/html") << noName;
    EXPECT_EQ(noName.Header("Content-length"), std::to_string(noName.body.size())) << noName;
    EXPECT_NE(noName.body.find("<b>Cgi name is unknown.</b>"), std::string::npos) << noName;

    Response noBoundary = Relay(
        port, {"[CgiName]zq.exe", "[ReqMethod]POST", "[ContentType]multipart/form-data", "[End]"});
    EXPECT_EQ(noBoundary.raw.rfind("Status: 400 Bad Request\r\n", 0), 0u) << noBoundary;
    EXPECT_EQ(noBoundary.Header("X-Frame-Options"), "SAMEORIGIN") << noBoundary;
    EXPECT_EQ(noBoundary.raw.substr(noBoundary.raw.find("Content-type")),
              "Content-type: text/html\r\n\r\nMalformed header - missing boundary");
}

TEST(E2eRequest, PlainHttpIsDroppedWhenNotAllowed) {
    ServerProcess server(UniqueServiceName());
    server.AddCompany("127.0.0.1");
    EditIni(server, "ALLOWHTTPCONNECT=1", "ALLOWHTTPCONNECT=0");
    ASSERT_TRUE(server.StartServing()) << server.Log();

    for (const char* target : {"/zq.exe", "/html/x.txt"}) {
        SCOPED_TRACE(target);
        Response answer = Fetch(server.GetPort(), target);
        EXPECT_EQ(answer.raw, "");
    }
    // The relay is still served.
    Response relayed = Relay(
        server.GetPort(), {"[CgiName]zq.exe", "[ReqMethod]GET", "[ServerName]127.0.0.1", "[End]"});
    EXPECT_EQ(relayed.Company(), "127.0.0.1") << relayed;
}

// A start that finds its port taken moves to another and keeps what the test set in its
// configuration: plain HTTP stays refused there.
TEST(E2eRequest, AStartMovedToAnotherPortKeepsItsConfiguration) {
    ServerProcess server(UniqueServiceName());
    server.AddCompany("127.0.0.1");
    EditIni(server, "ALLOWHTTPCONNECT=1", "ALLOWHTTPCONNECT=0");
    const int taken = server.GetPort();
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(taken));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 4), 0);
    ASSERT_TRUE(server.StartServing()) << server.Log();
    ::close(holder);
    EXPECT_NE(server.GetPort(), taken);
    EXPECT_EQ(Fetch(server.GetPort(), "/zq.exe").raw, "");
}
